/*
 * Paints fills, patterns, lines and glyphs into a DC's target pixels. Area work goes through
 * ForSpans, which hands over row pieces already cut to the clip, so the lambdas write without
 * further tests; thin lines go pixel by pixel through PutPixel, which tests the clip itself.
 * Pattern brushes are anchored to the brush origin moved into target coordinates, so separate
 * fills continue the same tiling.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

#include "Pixel.h"

namespace jux::gdi {

namespace {
// The result is 0 to m - 1 for a positive m, so pixels left of or above the origin still index the
// pattern: Mod(-3, 8) is 5, where % gives -3.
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
        // The column is reduced once per span and then wrapped by hand, which saves a division per
        // pixel.
        int px = Mod(x0 - orgX, w);
        for (int x = x0; x < x1; ++x) {
            row[x] = prow[px];
            if (++px == w) px = 0;
        }
    });
}

void InvertArea(DeviceContext& dc, const RECT& r) {
    ForSpans(dc, r, [&](uint32_t* row, int, int x0, int x1) {
        // The XOR flips only the colour channels, so inverting twice restores the colour.
        for (int x = x0; x < x1; ++x) row[x] = (row[x] ^ 0xFFFFFFu) | kOpaque;
    });
}

bool IsVisible(DeviceContext& dc, int x, int y) { return dc.GetTarget().width && dc.Clip().Contains(x, y); }

void PutPixel(DeviceContext& dc, int x, int y, uint32_t pixel) {
    if (IsVisible(dc, x, y)) dc.GetTarget().At(x, y) = pixel;
}

namespace {
// Cuts a long line to `box` (parametric clipping); false when nothing is left.
bool ClipLine(double& x0, double& y0, double& x1, double& y1, const RECT& box) {
    // Each edge gives the condition t * p <= q along the line, with t from 0 to 1. A negative p
    // raises the entry t0 and a positive p lowers the exit t1. For x from 0 to 100 and a box from
    // 10 to 50, t0 becomes 0.1 and t1 0.5.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The line is parallel to this edge: it lies wholly on one side, and dividing by p is not
        // possible.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // All four values come from the old x0 and y0, so they are worked out before either is
    // overwritten.
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    return true;
}
}  // namespace

void DrawLine(DeviceContext& dc, int x0, int y0, int x1, int y1, const Pen& pen) {
    if (pen.style == PS_NULL || !dc.GetTarget().width) return;
    uint32_t pixel = ToPixel(pen.color);
    int width = std::max(1, pen.width);
    if (std::max(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0)) > 4096) {
        // Long lines are cut to the visible area first (the last point stays excluded).
        RECT box = dc.Clip().Bounds();
        // The box grows by more than the pen's width, so the square drawn at a cut end stays out
        // of view.
        box = {box.left - width - 1, box.top - width - 1, box.right + width + 1, box.bottom + width + 1};
        double ax = x0, ay = y0, bx = x1, by = y1;
        if (!ClipLine(ax, ay, bx, by, box)) return;
        x0 = static_cast<int>(std::lround(ax)), y0 = static_cast<int>(std::lround(ay));
        x1 = static_cast<int>(std::lround(bx)), y1 = static_cast<int>(std::lround(by));
    }
    // Bresenham with dy held negative, so one loop serves every slope. From (0,0) to (3,1) err
    // starts at 2 and the loop draws (0,0), (1,0) and (2,1), then stops at the end point. The
    // 64-bit type keeps large differences from overflowing.
    int64_t dx = std::abs(int64_t{x1} - x0), dy = -std::abs(int64_t{y1} - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int x = x0, y = y0;
    for (int64_t step = 0; !(x == x1 && y == y1); ++step) {
        bool on = pen.style == PS_DASH ? step % 9 < 6 : pen.style == 2 /* PS_DOT */ ? step % 2 == 0 : true;
        if (on) {
            if (width == 1) {
                PutPixel(dc, x, y, pixel);
            } else {
                // A wide pen stamps a square at each step; width 4 gives h = 1 and covers x - 1 to
                // x + 2.
                int h = (width - 1) / 2;
                FillSolid(dc, {x - h, y - h, x - h + width, y - h + width}, pixel);
            }
        }
        int64_t e2 = 2 * err;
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
        // Moved back by gx so that the target column indexes the coverage directly; the box never
        // starts left of gx.
        const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width - gx;
        for (int px = x0; px < x1; ++px) {
            uint32_t a = cov[px];
            if (a == 255) row[px] = pixel;
            else if (a) row[px] = Mix(row[px], pixel, a);
        }
    });
}

}  // namespace jux::gdi
