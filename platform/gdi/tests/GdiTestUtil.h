// A 32-bit top-down DIB selected into a memory DC, for pixel checks.
#pragma once

#include <cstdint>

#include <windows.h>

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    // The raw pixel (0xAARRGGBB).
    uint32_t At(int x, int y) const { return m_bits[y * m_width + x]; }
    uint32_t& Raw(int x, int y) { return m_bits[y * m_width + x]; }
    COLORREF Color(int x, int y) const;
    // Pixels of colour `c` inside [l, r) x [t, b).
    int Count(COLORREF c, int l, int t, int r, int b) const;
    int Count(COLORREF c) const { return Count(c, 0, 0, m_width, m_height); }
    // Bounding box of the pixels that differ from `background` (empty when none).
    RECT InkBox(COLORREF background) const;

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    uint32_t* m_bits = nullptr;
};

HBITMAP MakeDib32(int width, int height, bool bottomUp, uint32_t** bits);
