#include "Raster.h"

#include <algorithm>

#include "Pixel.h"

namespace jux::gdi {

namespace {
int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}
}  // namespace

BrushSampler::BrushSampler(DeviceContext& dc, const Brush& brush) : m_brush(brush) {
    POINT offset = dc.DeviceToTargetOffset();
    m_orgX = dc.State().brushOrigin.x + offset.x;
    m_orgY = dc.State().brushOrigin.y + offset.y;
}

uint32_t BrushSampler::At(int x, int y) const {
    if (m_brush.style != BS_PATTERN) return m_brush.pixel;
    int px = Mod(x - m_orgX, m_brush.patternWidth);
    int py = Mod(y - m_orgY, m_brush.patternHeight);
    return m_brush.pattern[static_cast<size_t>(py) * m_brush.patternWidth + px];
}

void FillSolid(DeviceContext& dc, const RECT& r, uint32_t pixel) {
    ForSpans(dc, r, [&](uint32_t* row, int, int x0, int x1) { std::fill(row + x0, row + x1, pixel); });
}

void FillWithBrush(DeviceContext& dc, const RECT& r, const Brush& brush) {
    if (brush.style == BS_NULL) return;
    if (brush.style != BS_PATTERN) {
        FillSolid(dc, r, brush.pixel);
        return;
    }
    POINT offset = dc.DeviceToTargetOffset();
    int orgX = dc.State().brushOrigin.x + offset.x;
    int orgY = dc.State().brushOrigin.y + offset.y;
    int w = brush.patternWidth;
    ForSpans(dc, r, [&](uint32_t* row, int y, int x0, int x1) {
        const uint32_t* prow = &brush.pattern[static_cast<size_t>(Mod(y - orgY, brush.patternHeight)) * w];
        int px = Mod(x0 - orgX, w);
        for (int x = x0; x < x1; ++x) {
            row[x] = prow[px];
            if (++px == w) px = 0;
        }
    });
}

void InvertArea(DeviceContext& dc, const RECT& r) {
    ForSpans(dc, r, [&](uint32_t* row, int, int x0, int x1) {
        for (int x = x0; x < x1; ++x) row[x] = (row[x] ^ 0xFFFFFFu) | kOpaque;
    });
}

bool IsVisible(DeviceContext& dc, int x, int y) { return dc.GetTarget().width && dc.Clip().Contains(x, y); }

void PutPixel(DeviceContext& dc, int x, int y, uint32_t pixel) {
    if (IsVisible(dc, x, y)) dc.GetTarget().At(x, y) = pixel;
}

void DrawLine(DeviceContext& dc, int x0, int y0, int x1, int y1, const Pen& pen) {
    if (pen.style == PS_NULL) return;
    uint32_t pixel = ToPixel(pen.color);
    int width = std::max(1, pen.width);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    for (int step = 0; !(x == x1 && y == y1); ++step) {
        bool on = pen.style == PS_DASH ? step % 9 < 6 : pen.style == 2 /* PS_DOT */ ? step % 2 == 0 : true;
        if (on) {
            if (width == 1) {
                PutPixel(dc, x, y, pixel);
            } else {
                int h = (width - 1) / 2;
                FillSolid(dc, {x - h, y - h, x - h + width, y - h + width}, pixel);
            }
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DrawGlyph(DeviceContext& dc, const Glyph& glyph, int x, int baseline, uint32_t pixel, const RECT* extraClip) {
    if (glyph.width == 0 || glyph.height == 0) return;
    int gx = x + glyph.left;
    int gy = baseline - glyph.top;
    RECT box{gx, gy, gx + glyph.width, gy + glyph.height};
    if (extraClip) box = RectAnd(box, *extraClip);
    ForSpans(dc, box, [&](uint32_t* row, int y, int x0, int x1) {
        const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width - gx;
        for (int px = x0; px < x1; ++px) {
            uint32_t a = cov[px];
            if (a == 255) row[px] = pixel;
            else if (a) row[px] = Mix(row[px], pixel, a);
        }
    });
}

}  // namespace jux::gdi
