// A PNG picture held as a 32-bit bottom-up DIB section with premultiplied
// alpha (blue, green, red, alpha per pixel). A file that cannot be read or
// decoded gives an empty picture, which draws nothing.
#pragma once

#include <cstdint>

#include "CImage.h"
#include "CJuxString.h"

struct PngPixels;

class CPngImage : public CImage {
public:
    // maxPixels: a larger picture is refused (an empty picture).
    explicit CPngImage(const CJuxString& path, uint64_t maxPixels = UINT64_MAX);
    // From decoded pixels (empty pixels give an empty picture).
    explicit CPngImage(const PngPixels& pixels);
    ~CPngImage() override;
    CPngImage(const CPngImage&) = delete;
    CPngImage& operator=(const CPngImage&) = delete;

    void Draw(HDC& dc, int left, int top, int right, int bottom, bool alphaBlend, BYTE alpha) override;

    bool IsEmpty() const { return m_bitmap == nullptr; }
    HBITMAP GetBitmap() const { return m_bitmap; }

private:
    void CreateFrom(const PngPixels& pixels);

    HBITMAP m_bitmap = nullptr;
};
