/*
 * Turns decoded PNG pixels into a GDI bitmap and paints it, either repeated as a brush or
 * stretched with per-pixel alpha. Both constructors end in CreateFrom, which sets m_bitmap only
 * after the pixels are copied, so an earlier failure leaves the null handle that Draw tests for.
 * The object owns the bitmap until its destructor deletes it.
 */
#include "CPngImage.h"

#include <cstdio>
#include <cstring>

#include "AppearancePaths.h"
#include "PngDecoder.h"

CPngImage::CPngImage(const CJuxString& path, uint64_t maxPixels)
{
    std::FILE* file = std::fopen(AppearancePaths::ToFsPath(path).c_str(), "rb");
    if (!file)
        return;
    PngPixels pixels;
    bool decoded = DecodePngFile(file, pixels, maxPixels);
    std::fclose(file);
    if (decoded)
        CreateFrom(pixels);
}

CPngImage::CPngImage(const PngPixels& pixels)
{
    CreateFrom(pixels);
}

CPngImage::~CPngImage()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

void CPngImage::CreateFrom(const PngPixels& pixels)
{
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 4;
    // The copy below relies on this exact size: a picture 2 wide and 3 high must hold 24 bytes.
    if (pixels.width == 0 || pixels.height == 0 || pixels.bgra.size() != rowBytes * pixels.height)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(pixels.width);
    info.bmiHeader.biHeight = static_cast<LONG>(pixels.height);  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * pixels.height);
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return;
    }
    // PNG row i (from the top) is DIB row height - 1 - i, so the picture stands upright.
    auto* out = static_cast<uint8_t*>(bits);
    for (uint32_t i = 0; i < pixels.height; ++i)
        std::memcpy(out + rowBytes * (pixels.height - 1 - i), pixels.bgra.data() + rowBytes * i, rowBytes);
    m_bitmap = bitmap;
}

void CPngImage::Draw(HDC& dc, int left, int top, int right, int bottom, bool alphaBlend, BYTE alpha)
{
    if (!m_bitmap || !dc || right <= left || bottom <= top)
        return;
    if (!alphaBlend) {
        // A pattern brush repeats the picture at its own size; the alpha argument plays no part on
        // this path.
        HBRUSH brush = CreatePatternBrush(m_bitmap);
        if (!brush)
            return;
        RECT rect = {left, top, right, bottom};
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        return;
    }
    int width = 0;
    int height = 0;
    DIBSECTION section{};
    // GetObjectW returns the bytes it filled in, so a full DIBSECTION tells a DIB section from a
    // plain bitmap.
    if (GetObjectW(m_bitmap, sizeof(section), &section) == sizeof(section)) {
        width = section.dsBmih.biWidth;
        height = section.dsBmih.biHeight < 0 ? -section.dsBmih.biHeight : section.dsBmih.biHeight;
    } else {
        BITMAP plain{};
        if (!GetObjectW(m_bitmap, sizeof(plain), &plain))
            return;
        width = plain.bmWidth;
        height = plain.bmHeight < 0 ? -plain.bmHeight : plain.bmHeight;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    // AC_SRC_ALPHA expects colours already multiplied by their alpha, as the decoder delivers
    // them; the alpha argument then fades the picture as a whole.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    AlphaBlend(dc, left, top, right - left, bottom - top, memory, 0, 0, width, height, blend);
    // Selecting the old bitmap back frees m_bitmap from the memory DC, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
}
