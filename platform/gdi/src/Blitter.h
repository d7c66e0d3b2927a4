// Copies pixels from a source (a DC's bitmap or surface, or bare DIB bits)
// to a DC's target through a per-pixel operation, stretching by nearest
// neighbour when the sizes differ. Source pixels outside the source are
// skipped. Used only under GdiLock().
#pragma once

#include <vector>

#include "Raster.h"

namespace jux::gdi {

class BlitSource {
public:
    // The pixels of `src` in its own target coordinates; zero/one colour
    // monochrome bitmaps (the destination's text and background colours).
    BlitSource(DeviceContext& src, uint32_t zero, uint32_t one);
    BlitSource(Bitmap& bitmap, uint32_t zero, uint32_t one);

    bool Valid() const { return m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Target offset of the source DC (logical -> source pixel).
    int Sx(int64_t x) const { return DeviceContext::Saturate(x + m_dx); }
    int Sy(int64_t y) const { return DeviceContext::Saturate(y + m_dy); }
    void Read(int y, int x, int n, uint32_t* out);

private:
    Bitmap* m_bitmap = nullptr;
    Target m_surface;
    int m_width = 0;
    int m_height = 0;
    int m_dx = 0;
    int m_dy = 0;
    uint32_t m_zero;
    uint32_t m_one;
};

// Runs op(sourcePixel, destPixel&, x, y) over dest (target coordinates) fed
// from src (source coordinates). Returns false for empty or inverted sizes.
template <class Op>
bool Blit(DeviceContext& dc, const RECT& dest, BlitSource& source, const RECT& src, Op&& op) {
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !source.Valid()) return false;
    const Target& t = dc.GetTarget();
    if (!t.width) return true;
    // Only the visible columns are mapped, however large the destination.
    RECT visible = RectAnd(dest, dc.Clip().Bounds());
    if (RectEmpty(visible)) return true;
    // Source column of every visible destination column (-1: outside the source).
    int first = visible.left, count = visible.right - visible.left;
    std::vector<int> columns(count);
    int minX = source.Width(), maxX = -1;
    for (int i = 0; i < count; ++i) {
        int64_t dx = first + i - int64_t{dest.left};
        int sx = src.left + static_cast<int>((2 * dx + 1) * sw / (2 * int64_t{dw}));
        columns[i] = sx >= 0 && sx < source.Width() ? sx : -1;
        if (columns[i] >= 0) minX = std::min(minX, sx), maxX = std::max(maxX, sx);
    }
    if (maxX < 0) return true;
    std::vector<uint32_t> row(maxX - minX + 1);
    int loadedY = -1;
    for (const RECT& c : dc.Clip().Rects()) {
        RECT area = RectAnd(c, dest);
        if (RectEmpty(area)) continue;
        for (int y = area.top; y < area.bottom; ++y) {
            int sy = src.top + static_cast<int>((2 * (int64_t{y} - dest.top) + 1) * sh / (2 * int64_t{dw ? dh : 1}));
            if (sy < 0 || sy >= source.Height()) continue;
            if (sy != loadedY) {
                source.Read(sy, minX, maxX - minX + 1, row.data());
                loadedY = sy;
            }
            uint32_t* out = t.Row(y);
            for (int x = area.left; x < area.right; ++x) {
                int sx = columns[x - first];
                if (sx >= 0) op(row[sx - minX], out[x], x, y);
            }
        }
    }
    return true;
}

}  // namespace jux::gdi
