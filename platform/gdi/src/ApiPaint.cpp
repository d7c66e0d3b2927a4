// Rectangle painting helpers: fill, frame, invert, 3D edges, focus rectangles.
#include <algorithm>

#include "Pixel.h"
#include "Raster.h"
#include "Stock.h"

using namespace jux::gdi;

// Paints filled, framed, inverted and edged rectangles. The caller's rectangle is first converted
// to target coordinates with ToTarget, and the geometry is then worked out in target pixels, so
// lines stay one pixel wide. Filling is left to FillWithBrush and FillSolid, while DrawFocusRect
// writes pixels itself and must check their visibility. DrawEdge builds its border from nested
// EdgeRing calls, shrinking the rectangle between them.
int FillRect(HDC handle, const RECT* r, HBRUSH brushHandle) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    auto brush = ResolveBrush(brushHandle);
    if (!dc || !r || !brush) return 0;
    FillWithBrush(*dc, dc->ToTarget(*r), *brush);
    return 1;
}

int FrameRect(HDC handle, const RECT* r, HBRUSH brushHandle) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    auto brush = ResolveBrush(brushHandle);
    if (!dc || !r || !brush) return 0;
    RECT t = dc->ToTarget(*r);
    // An empty rectangle counts as success with nothing to draw.
    if (RectEmpty(t)) return 1;
    FillWithBrush(*dc, {t.left, t.top, t.right, t.top + 1}, *brush);
    FillWithBrush(*dc, {t.left, t.bottom - 1, t.right, t.bottom}, *brush);
    // The sides leave out the top and bottom rows already painted. For a rectangle of 10 by 5, the
    // rows 0 and 4 are full and the sides cover rows 1..3.
    FillWithBrush(*dc, {t.left, t.top + 1, t.left + 1, t.bottom - 1}, *brush);
    FillWithBrush(*dc, {t.right - 1, t.top + 1, t.right, t.bottom - 1}, *brush);
    return 1;
}

BOOL InvertRect(HDC handle, const RECT* r) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !r) return FALSE;
    InvertArea(*dc, dc->ToTarget(*r));
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* r) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !r) return FALSE;
    RECT t = dc->ToTarget(*r);
    if (RectEmpty(t)) return TRUE;
    // A dotted frame drawn by inverting every other pixel, so a second call erases it.
    auto dot = [&](int x, int y) {
        // Which pixels are dotted depends on their target position, not on the rectangle, so a
        // repeated call hits the same ones. The pixels are written directly, which is why clipping
        // is tested for each.
        if (((x + y) & 1) == 0 && IsVisible(*dc, x, y)) {
            uint32_t& p = dc->GetTarget().At(x, y);
            p = (p ^ 0xFFFFFFu) | kOpaque;
        }
    };
    for (int x = t.left; x < t.right; ++x) {
        dot(x, t.top);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // erase the dots. The test for the right column below serves the same end.
        if (t.bottom - 1 > t.top) dot(x, t.bottom - 1);
    }
    for (int y = t.top + 1; y < t.bottom - 1; ++y) {
        dot(t.left, y);
        if (t.right - 1 > t.left) dot(t.right - 1, y);
    }
    return TRUE;
}

namespace {
// One ring of an edge: top and left in `light`, bottom and right in `dark`
// (the bottom-right colour owns the bottom-left and top-right corners).
void EdgeRing(DeviceContext& dc, const RECT& r, UINT flags, uint32_t light, uint32_t dark) {
    if (RectEmpty(r)) return;
    if (flags & BF_TOP) FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, light);
    if (flags & BF_LEFT) FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, light);
    // The dark sides must be filled after the light ones, since the later fill wins the shared
    // corners.
    if (flags & BF_BOTTOM) FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
    if (flags & BF_RIGHT) FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, dark);
}
uint32_t Sys(int index) { return ToPixel(GetSysColor(index)); }
}  // namespace

BOOL DrawEdge(HDC handle, LPRECT rect, UINT edge, UINT flags) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !rect) return FALSE;
    RECT t = dc->ToTarget(*rect);
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    // Moves in only the sides that are drawn, so the interior reaches the border on the others.
    auto shrink = [&](RECT& r) {
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    };
    // Flat and mono edges use one colour per ring instead of a light and a dark one. If both flags
    // are set, mono decides the colours.
    if (flags & (BF_FLAT | BF_MONO)) {
        uint32_t c = (flags & BF_MONO) ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_3DSHADOW);
        if (outer) {
            EdgeRing(*dc, t, flags, c, c);
            shrink(t);
        }
        // The inner ring uses the rectangle already shrunk by the outer one; if there is no outer
        // ring it lies on the original border.
        if (inner) {
            uint32_t face = (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE);
            EdgeRing(*dc, t, flags, face, face);
            shrink(t);
        }
    } else {
        if (outer == BDR_RAISEDOUTER) EdgeRing(*dc, t, flags, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
        else if (outer == BDR_SUNKENOUTER) EdgeRing(*dc, t, flags, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHILIGHT));
        if (outer) shrink(t);
        if (inner == BDR_RAISEDINNER) EdgeRing(*dc, t, flags, Sys(COLOR_3DHILIGHT), Sys(COLOR_3DSHADOW));
        else if (inner == BDR_SUNKENINNER) EdgeRing(*dc, t, flags, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
        if (inner) shrink(t);
    }
    // By now the rectangle has lost its rings, so the fill cannot cover them.
    if (flags & BF_MIDDLE) FillSolid(*dc, t, Sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST) {
        // Tx(0) and Ty(0) are where the caller's origin lands on the target. Subtracting them
        // converts back: with an origin at 20, a left edge of 22 is returned as 2.
        int dx = dc->Tx(0), dy = dc->Ty(0);
        *rect = {t.left - dx, t.top - dy, t.right - dx, t.bottom - dy};
    }
    return TRUE;
}
