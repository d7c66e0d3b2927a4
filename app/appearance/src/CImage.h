// A picture that draws itself into a rectangle of a device context.
#pragma once

#include <windows.h>

class CImage {
public:
    virtual ~CImage();
    // Without alphaBlend: tiles the picture over the rectangle from the DC's
    // brush origin, unscaled. With alphaBlend: stretches the whole picture
    // into the rectangle, blended with its own alpha times `alpha` / 255.
    virtual void Draw(HDC& dc, int left, int top, int right, int bottom, bool alphaBlend, BYTE alpha) = 0;
};
