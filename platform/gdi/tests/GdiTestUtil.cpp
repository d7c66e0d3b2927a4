/*
 * Creates 32-bit DIBs and wraps one in a memory DC, so tests can draw through GDI and read the
 * result straight from memory. The canvas is filled once on construction, and its pixel reads then
 * go through the pointer that MakeDib32 handed out, which is valid while the bitmap exists. Colour
 * comparisons ignore the alpha byte.
 */
#include "GdiTestUtil.h"

HBITMAP MakeDib32(int width, int height, bool bottomUp, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, which the canvas relies on when it finds a pixel
    // at y * width + x.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    *bits = static_cast<uint32_t*>(raw);
    return bitmap;
}

TestCanvas::TestCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height) {
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = MakeDib32(width, height, false, &m_bits);
    m_old = SelectObject(m_dc, m_bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
}

TestCanvas::~TestCanvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

COLORREF TestCanvas::Color(int x, int y) const {
    uint32_t p = At(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int TestCanvas::Count(COLORREF c, int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (Color(x, y) == c) ++n;
    return n;
}

RECT TestCanvas::InkBox(COLORREF background) const {
    // The box starts inside out, so the first differing pixel sets all four sides.
    RECT box{m_width, m_height, 0, 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (Color(x, y) != background) {
                if (x < box.left) box.left = x;
                if (y < box.top) box.top = y;
                if (x + 1 > box.right) box.right = x + 1;
                if (y + 1 > box.bottom) box.bottom = y + 1;
            }
    // Right edges are stored as x + 1, so 0 can only mean that no pixel differed.
    if (box.right == 0) return RECT{0, 0, 0, 0};
    return box;
}
