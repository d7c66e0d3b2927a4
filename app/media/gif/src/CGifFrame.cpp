/*
 * Allocates and frees a frame's two buffers, the pixels and a header block that also contains the
 * palette, so the palette pointer is never freed on its own.
 */
#include "CGifFrame.h"

#include <cstdlib>
#include <cstring>

CGifFrame::~CGifFrame() { Free(); }

void CGifFrame::Free() {
    std::free(pixels);
    std::free(header);
    pixels = nullptr;
    header = nullptr;
    palette = nullptr;
}

bool CGifFrame::Init(int frameWidth, int frameHeight, int frameBits) {
    Free();
    if (frameWidth <= 0 || frameHeight <= 0 || frameBits < 1 || frameBits > 8 ||
        static_cast<long long>(frameWidth) * frameHeight > kMaxPixels) {
        return false;
    }
    width = frameWidth;
    height = frameHeight;
    bits = frameBits;
    // Bitmap rows are padded to a multiple of 4 bytes: width 5 gives (5 + 3) & ~3 = 8.
    stride = (width + 3) & ~3;
    transparent = -1;
    left = top = delay = disposal = 0;
    keyColor = 0;
    header = static_cast<BYTE*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
    pixels = static_cast<BYTE*>(std::calloc(static_cast<size_t>(stride) * height, 1));
    if (!header || !pixels) {
        Free();
        return false;
    }
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = width;
    // A negative height marks the rows as top-down.
    info.biHeight = -height;
    info.biPlanes = 1;
    // Pixels take one byte each even when the palette has fewer than 8 bits.
    info.biBitCount = 8;
    info.biCompression = BI_RGB;
    info.biXPelsPerMeter = 11811;
    info.biYPelsPerMeter = 11811;
    std::memcpy(header, &info, sizeof info);
    palette = reinterpret_cast<RGBQUAD*>(header + sizeof(BITMAPINFOHEADER));
    return true;
}
