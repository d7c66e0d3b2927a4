// Lines, rectangles, ellipses, pixels and gradients.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Pixel.h"
#include "Raster.h"
#include "Stock.h"

using namespace jux::gdi;

namespace {

// A filled shape given as one horizontal span per row (target coordinates,
// x1 exclusive), filled with the brush and outlined with a one-pixel pen.
struct Spans {
    // Target row of rows[0]; rows[i] lies at top + i.
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};

// Each row is filled with the brush first and the pen's pixels go over it, so the fill cannot
// cover the outline.
void PaintSpans(DeviceContext& dc, const Spans& shape) {
    const Brush& brush = *dc.State().brush;
    const Pen& pen = *dc.State().pen;
    int n = static_cast<int>(shape.rows.size());
    for (int i = 0; i < n; ++i) {
        auto [a, b] = shape.rows[i];
        // A span that is empty or reversed paints nothing, not even an outline.
        if (a >= b) continue;
        int y = shape.top + i;
        FillWithBrush(dc, {a, y, b, y + 1}, brush);
        if (pen.style == PS_NULL) continue;
        uint32_t pixel = ToPixel(pen.color);
        // The first and last rows are outline along their whole length. Handling them here also
        // keeps the reads of rows[i - 1] and rows[i + 1] below inside the vector.
        if (i == 0 || i == n - 1) {
            FillSolid(dc, {a, y, b, y + 1}, pixel);
            continue;
        }
        // Outline: where this row reaches beyond its neighbours.
        auto [pa, pb] = shape.rows[i - 1];
        auto [na, nb] = shape.rows[i + 1];
        int leftEnd = std::max(a + 1, std::min(pa, na));
        int rightStart = std::min(b - 1, std::max(pb, nb));
        FillSolid(dc, {a, y, leftEnd, y + 1}, pixel);
        FillSolid(dc, {rightStart, y, b, y + 1}, pixel);
    }
}

// Rows of an ellipse inscribed in [l, r) x [t, b).
Spans EllipseSpans(int l, int t, int r, int b) {
    Spans s;
    s.top = t;
    // Centre and radii are kept as doubles because an odd size has its centre in the middle of a
    // pixel: l = 0 and r = 5 give 2.5.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    for (int y = t; y < b; ++y) {
        // Measures the ellipse at the row's pixel centre. In a 4 x 4 box at the origin, row 0 has
        // dy = -0.75 and half = 1.32, which rounds to the span [1, 3), while row 1 gets the full
        // [0, 4).
        double dy = (y + 0.5 - cy) / ry;
        double half = dy * dy < 1 ? rx * std::sqrt(1 - dy * dy) : 0;
        int a = static_cast<int>(std::lround(cx - half)), e = static_cast<int>(std::lround(cx + half));
        // A row that rounds to nothing still gets one pixel at the centre: cx = 1 and half = 0.4
        // round to 1 and 1, which becomes [1, 2).
        if (e <= a) a = static_cast<int>(cx), e = a + 1;
        s.rows.emplace_back(a, e);
    }
    return s;
}

DeviceContext* Dc(HDC h) { return FindDc(h); }

// Filled shapes are built row by row; larger ones than any screen are refused.
constexpr int kMaxShape = 1 << 15;
// A side of exactly 32768 still passes. The limit bounds the number of rows that are built or
// scanned; Rectangle does not need it, since it paints whole rectangles and lines.
bool Drawable(const RECT& r) { return r.right - r.left <= kMaxShape && r.bottom - r.top <= kMaxShape; }

}  // namespace

BOOL LineTo(HDC handle, int x, int y) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return FALSE;
    // A reference into the DC's state, so the old position must be used for the line before it is
    // overwritten below.
    POINT& cur = dc->State().current;
    DrawLine(*dc, dc->Tx(cur.x), dc->Ty(cur.y), dc->Tx(x), dc->Ty(y), *dc->State().pen);
    // Stored in logical coordinates, so the next line start is converted with whatever viewport is
    // set by then.
    cur = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    // Two points are the least that make a line. The current position is neither used nor moved.
    if (!dc || !points || count < 2) return FALSE;
    for (int i = 1; i < count; ++i)
        DrawLine(*dc, dc->Tx(points[i - 1].x), dc->Ty(points[i - 1].y), dc->Tx(points[i].x), dc->Ty(points[i].y),
                 *dc->State().pen);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc || !points || count < 2) return FALSE;
    // Even-odd scanline fill through pixel centres, then the outline.
    int top = points[0].y, bottom = points[0].y;
    int left = points[0].x, right = points[0].x;
    for (int i = 0; i < count; ++i) {
        top = std::min<int>(top, points[i].y), bottom = std::max<int>(bottom, points[i].y);
        left = std::min<int>(left, points[i].x), right = std::max<int>(right, points[i].x);
    }
    // Checked before the fill, because the scan below does work for every row between top and
    // bottom.
    if (!Drawable(RECT{left, top, right, bottom})) return FALSE;
    const Brush& brush = *dc->State().brush;
    std::vector<double> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        double cy = y + 0.5;
        for (int i = 0; i < count; ++i) {
            POINT p = points[i], q = points[(i + 1) % count];
            // An edge counts when its ends lie on different sides of the scanline. Points have
            // whole coordinates and cy ends in .5, so no vertex lies on the line, and horizontal
            // edges drop out here, which keeps the divisor below from being zero.
            if ((p.y <= cy) == (q.y <= cy)) continue;
            // The edge from (0, 0) to (4, 8) meets cy = 2.5 at x = 0 + 2.5 * 4 / 8 = 1.25.
            xs.push_back(p.x + (cy - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
        }
        // Crossings come in edge order; the even-odd pairs below need them from left to right.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Picks the pixels whose centres lie between the crossings: 1.25 to 3.6 gives a = 1
            // and b = 4, so pixels 1 to 3. With b exclusive, polygons that share an edge do not
            // both fill its pixels.
            int a = static_cast<int>(std::ceil(xs[i] - 0.5)), b = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            FillWithBrush(*dc, {dc->Tx(a), dc->Ty(y), dc->Tx(b), dc->Ty(y + 1)}, brush);
        }
    }
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last point to the first, so callers need not repeat the starting
        // point.
        POINT p = points[i], q = points[(i + 1) % count];
        DrawLine(*dc, dc->Tx(p.x), dc->Ty(p.y), dc->Tx(q.x), dc->Ty(q.y), *dc->State().pen);
    }
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return FALSE;
    RECT r = dc->ToTarget({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    const Pen& pen = *dc->State().pen;
    if (pen.style == PS_NULL) {
        // Without a pen the shape is one pixel smaller, as the outline would cover it.
        FillWithBrush(*dc, {r.left, r.top, r.right - 1, r.bottom - 1}, *dc->State().brush);
        return TRUE;
    }
    // A pen width of 0 still draws one pixel.
    int w = std::max(1, pen.width);
    // The fill stops where the pen's band starts. For a target of {0, 0, 10, 10} and w = 2 it
    // covers {2, 2, 8, 8}.
    FillWithBrush(*dc, {r.left + w, r.top + w, r.right - w, r.bottom - w}, *dc->State().brush);
    if (pen.style == PS_SOLID) {
        uint32_t p = ToPixel(pen.color);
        // A solid pen is four bars inside the rectangle. The side bars leave out the top and
        // bottom w rows, which the first two bars already cover.
        FillSolid(*dc, {r.left, r.top, r.right, r.top + w}, p);
        FillSolid(*dc, {r.left, r.bottom - w, r.right, r.bottom}, p);
        FillSolid(*dc, {r.left, r.top + w, r.left + w, r.bottom - w}, p);
        FillSolid(*dc, {r.right - w, r.top + w, r.right, r.bottom - w}, p);
    } else {
        // Right and bottom are exclusive, so the lines run along the last column and row inside
        // the rectangle.
        int x0 = r.left, y0 = r.top, x1 = r.right - 1, y1 = r.bottom - 1;
        DrawLine(*dc, x0, y0, x1, y0, pen);
        DrawLine(*dc, x1, y0, x1, y1, pen);
        DrawLine(*dc, x1, y1, x0, y1, pen);
        DrawLine(*dc, x0, y1, x0, y0, pen);
    }
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return FALSE;
    RECT r = dc->ToTarget({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    // An empty box counts as success with nothing drawn. Leaving here also means EllipseSpans gets
    // a box with at least one row and column.
    if (RectEmpty(r)) return TRUE;
    if (!Drawable(r)) return FALSE;
    PaintSpans(*dc, EllipseSpans(r.left, r.top, r.right, r.bottom));
    return TRUE;
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int ew, int eh) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return FALSE;
    RECT r = dc->ToTarget({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    if (RectEmpty(r)) return TRUE;
    if (!Drawable(r)) return FALSE;
    // The corner ellipse cannot be larger than the rectangle, and negative sizes become 0, which
    // gives square corners.
    ew = std::clamp(ew, 0, static_cast<int>(r.right - r.left));
    eh = std::clamp(eh, 0, static_cast<int>(r.bottom - r.top));
    Spans corners = EllipseSpans(0, 0, std::max(ew, 1), std::max(eh, 1));
    Spans s;
    s.top = r.top;
    int half = eh / 2;
    for (int y = r.top; y < r.bottom; ++y) {
        int i = y - r.top;
        // Maps a row to a row of the corner ellipse, or to -1 for the straight middle. With top 0,
        // bottom 20 and eh = 6, rows 0 to 2 use ellipse rows 0 to 2, rows 17 to 19 use 3 to 5, and
        // the rest run the full width.
        int k = i < half ? i : (r.bottom - 1 - y < half ? eh - (r.bottom - y) : -1);
        if (k < 0 || ew == 0 || eh == 0) {
            s.rows.emplace_back(r.left, r.right);
        } else {
            auto [a, b] = corners.rows[k];
            int inset = a;  // the ellipse's left edge is the corner's inset on both sides
            (void)b;
            s.rows.emplace_back(r.left + inset, r.right - inset);
        }
    }
    PaintSpans(*dc, s);
    return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return CLR_INVALID;
    int tx = dc->Tx(x), ty = dc->Ty(y);
    // Must come before the target is touched, as the pixel is then written directly and not
    // through a clipping fill.
    if (!IsVisible(*dc, tx, ty)) return CLR_INVALID;
    dc->GetTarget().At(tx, ty) = ToPixel(color);
    // Returns the requested colour without its top byte; the stored pixel is not read back.
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC handle, int x, int y) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return CLR_INVALID;
    int tx = dc->Tx(x), ty = dc->Ty(y);
    if (!IsVisible(*dc, tx, ty)) return CLR_INVALID;
    return ToColorRef(dc->GetTarget().At(tx, ty));
}

BOOL GradientFill(HDC handle, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
    if (!v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) return FALSE;
    GdiGuard guard(GdiLock());
    DeviceContext* dc = Dc(handle);
    if (!dc) return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < nm; ++m) {
        // Indices are checked one rectangle at a time, so rectangles before a bad one have already
        // been painted when this returns FALSE.
        if (rects[m].UpperLeft >= nv || rects[m].LowerRight >= nv) return FALSE;
        // Copies, so that ordering the edges below does not change the caller's vertices.
        TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
        if (a.x > b.x) std::swap(a.x, b.x);
        if (a.y > b.y) std::swap(a.y, b.y);
        RECT r = dc->ToTarget({a.x, a.y, b.x, b.y});
        bool horizontal = mode == GRADIENT_FILL_RECT_H;
        int steps = horizontal ? r.right - r.left : r.bottom - r.top;
        // Both end colours are reached exactly: the first and last row or column.
        auto colour = [&](int i) {
            auto mix = [&](COLOR16 c0, COLOR16 c1) {
                int v0 = c0 >> 8, v1 = c1 >> 8;
                // Dividing by steps - 1 makes the last step land on the end colour: from 0 to 255
                // in 5 steps, i = 1 gives 64 and i = 4 gives 255. A single step would divide by
                // zero, so it takes the first colour.
                return steps <= 1 ? v0 : v0 + static_cast<int>(std::lround(double(v1 - v0) * i / (steps - 1)));
            };
            return kOpaque | (mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) | mix(a.Blue, b.Blue);
        };
        // Only the visible rows or columns are filled.
        RECT clip = dc->Clip().Bounds();
        // The index still counts from the gradient's own edge, so clipping does not shift the
        // colours: with r.left = 10 and clip.left = 25 the loop starts at 15.
        int from = std::max(0, horizontal ? clip.left - r.left : clip.top - r.top);
        int to = std::min(steps, horizontal ? clip.right - r.left : clip.bottom - r.top);
        for (int i = from; i < to; ++i) {
            RECT line = horizontal ? RECT{r.left + i, r.top, r.left + i + 1, r.bottom}
                                   : RECT{r.left, r.top + i, r.right, r.top + i + 1};
            FillSolid(*dc, line, static_cast<uint32_t>(colour(i)));
        }
    }
    return TRUE;
}
