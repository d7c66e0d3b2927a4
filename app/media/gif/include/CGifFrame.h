// One image of a GIF file as stored: 8-bit palette indices, rows top-down,
// and a device-independent-bitmap header followed by its palette, ready to
// be drawn. Frames are not composited.
#pragma once

#include <cstddef>

#include "wingdi.h"
#include "wintypes.h"

class CGifFrame {
public:
    // Largest frame accepted, in pixels after clipping to the screen.
    static constexpr long long kMaxPixels = 4096LL * 4096;

    CGifFrame() = default;
    ~CGifFrame();
    CGifFrame(const CGifFrame&) = delete;
    CGifFrame& operator=(const CGifFrame&) = delete;

    // Frees any previous buffers, then allocates the header block (room for
    // 256 palette entries, unused ones zero) and zeroed pixels; false for a
    // zero or oversized frame or bits outside 1 to 8.
    bool Init(int frameWidth, int frameHeight, int frameBits);
    void Free();

    // The header block as BITMAPINFO, for drawing.
    const BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(header); }
    int GetPaletteSize() const { return 1 << bits; }

    int width = 0;
    int height = 0;
    int bits = 0;
    BYTE* pixels = nullptr;
    RGBQUAD* palette = nullptr;
    int stride = 0;
    int transparent = -1;
    int left = 0;
    int top = 0;
    int delay = 0;     // milliseconds
    int disposal = 0;  // 0 to 7
    BYTE* header = nullptr;
    COLORREF keyColor = 0;  // what the transparent index shows as
};
