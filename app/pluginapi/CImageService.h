// The image service: one table of pictures addressed by an image index,
// shared by the program and the protocol plug-ins. Plug-ins fetch it with
// CServicesManager::GetClient(AppearanceGuid) and call these operations.
//
// The order of the virtual operations is a binary interface shared with the
// plug-ins: never reorder them and never add a virtual destructor ahead of
// them. The service is owned by the program; it is never deleted through
// this interface.
//
// Threads: every operation may be called from any thread.
#pragma once

#include <windows.h>

#include "CJuxString.h"
#include "JUX_GUID.h"

class CImageService {
public:
    // Draws picture `index` into the rectangle: stretched and blended with
    // its own alpha (times `alpha`) when alphaBlend, else tiled from the
    // DC's brush origin. 0 for an index beyond the table (-1 is "none"),
    // else 1, also when the picture file could not be read.
    virtual int DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                          BYTE alpha) = 0;
    // Registers a picture file of a protocol plug-in's folder: its index (69
    // and up), the same index with one more reference when registered
    // before, or -1 when no plug-in has that GUID.
    virtual int AddImage(JUX_GUID protocol, const CJuxString& fileName) = 0;
    // Drops one registration of a plug-in picture, or frees a loaded skin
    // picture; it loads again on the next draw.
    virtual void ReleaseImage(unsigned index) = 0;
    // Index 0: the skin's tiled background brush, owned by the service;
    // other indices: the stock null brush.
    virtual HBRUSH GetBackgroundBrush(int index) = 0;
    // Index 0: a new bitmap of the window's client size filled with the
    // background, tiles aligned to the screen; the caller deletes it.
    // Other indices: null.
    virtual HBITMAP CreateBackgroundBitmap(int index, HWND wnd) = 0;

protected:
    CImageService() = default;
    ~CImageService() = default;
};
