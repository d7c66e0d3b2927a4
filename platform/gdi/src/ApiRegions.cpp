// Regions (lists of rectangles) and the clip of a DC.
#include <cstring>

#include "DeviceContext.h"
#include "Raster.h"
#include "Stock.h"

using namespace jux::gdi;

namespace {
// Callers here take the GDI lock before this lookup and test the result for null before they touch
// the area.
Region* FindRgn(HRGN r) { return Find<Region>(r, ObjectKind::Region); }
// Accepts corners in either order: (10, 8, 2, 3) becomes {2, 3, 10, 8}.
RECT Ordered(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

// The DC's clip in device coordinates, made explicit when it has none: then
// it starts out as the whole plane, so it stays right when the DC's bitmap or
// surface geometry changes later.
RectList& OwnClip(DeviceContext& dc) {
    // The caller edits the list through the returned reference after Invalidate has run, so
    // nothing may ask the DC for its clip between the two.
    auto& clip = dc.State().clip;
    // The plane's sides are 2^30 long, so its width and height still fit a 32-bit LONG.
    constexpr LONG kFar = 1 << 29;
    if (!clip) clip = RectList(RECT{-kFar, -kFar, kFar, kFar});
    dc.Invalidate();
    return *clip;
}
// Adds only the viewport origin, because the stored clip is in device coordinates: with a viewport
// of (10, 20), {0, 0, 5, 5} becomes {10, 20, 15, 25}.
RECT LogicalToDevice(DeviceContext& dc, const RECT& r) {
    POINT v = dc.State().viewport;
    return {r.left + v.x, r.top + v.y, r.right + v.x, r.bottom + v.y};
}
int ClipComplexity(DeviceContext& dc) { return dc.Clip().Complexity(); }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // The area is set before AddAs makes a handle, so nobody can look up a half-built region.
    auto region = std::make_shared<Region>();
    region->area = RectList(Ordered(left, top, right, bottom));
    return AddAs<HRGN>(region);
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    if (!region) return FALSE;
    region->area = RectList(Ordered(left, top, right, bottom));
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    GdiGuard guard(GdiLock());
    Region* d = FindRgn(dest);
    Region* a = FindRgn(src1);
    // RGN_COPY has no use for the second source, so its handle is not looked up and may be null.
    Region* b = mode == RGN_COPY ? nullptr : FindRgn(src2);
    if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
    // Works on a copy, so dest may also be one of the sources, and an unknown mode leaves dest
    // unchanged.
    RectList result = a->area;
    switch (mode) {
    case RGN_AND: result.Intersect(b->area); break;
    case RGN_OR: result.Unite(b->area); break;
    case RGN_XOR: result.Xor(b->area); break;
    case RGN_DIFF: result.Subtract(b->area); break;
    case RGN_COPY: break;
    default: return ERROR;
    }
    d->area = std::move(result);
    return d->area.Complexity();
}

int OffsetRgn(HRGN handle, int dx, int dy) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    if (!region) return ERROR;
    region->area.Offset(dx, dy);
    return region->area.Complexity();
}

BOOL PtInRegion(HRGN handle, int x, int y) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    return region && region->area.Contains(x, y);
}

BOOL RectInRegion(HRGN handle, const RECT* r) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    // The null tests come first, since the corners are read from r only when the call to Ordered
    // is reached.
    return region && r && region->area.Overlaps(Ordered(r->left, r->top, r->right, r->bottom));
}

int GetRgnBox(HRGN handle, LPRECT box) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    if (!region || !box) return ERROR;
    *box = region->area.Bounds();
    return region->area.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiGuard guard(GdiLock());
    Region* ra = FindRgn(a);
    Region* rb = FindRgn(b);
    // Two handles that cannot be found do not count as equal, even when they are the same value.
    return ra && rb && ra->area.SameArea(rb->area);
}

// A null region removes the clip, while a handle that cannot be found is an error and leaves the
// clip as it was.
int SelectClipRgn(HDC handle, HRGN region) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return ERROR;
    if (!region) {
        dc->State().clip.reset();
    } else {
        Region* r = FindRgn(region);
        if (!r) return ERROR;
        // The area is copied, so the region can be changed or deleted later without affecting the
        // DC. Its coordinates are taken as device coordinates and the viewport is not added.
        dc->State().clip = r->area;
    }
    dc->Invalidate();
    return ClipComplexity(*dc);
}

// Returns 1 when the clip was copied into the region, 0 when the DC has no explicit clip, in which
// case the region keeps its old area, and -1 for a bad handle.
int GetClipRgn(HDC handle, HRGN region) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Region* r = FindRgn(region);
    if (!dc || !r) return -1;
    if (!dc->State().clip) return 0;
    r->area = *dc->State().clip;
    return 1;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return ERROR;
    // The rectangle is logical, so it is moved to device coordinates before it meets the stored
    // clip.
    OwnClip(*dc).Intersect(LogicalToDevice(*dc, Ordered(left, top, right, bottom)));
    return ClipComplexity(*dc);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return ERROR;
    // On a DC without a clip this cuts the rectangle out of the whole plane, which leaves
    // everything else paintable.
    OwnClip(*dc).Subtract(LogicalToDevice(*dc, Ordered(left, top, right, bottom)));
    return ClipComplexity(*dc);
}

int GetClipBox(HDC handle, LPRECT box) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !box) return ERROR;
    const RectList& clip = dc->Clip();
    RECT b = clip.Bounds();
    // Tx(0) and Ty(0) are where the logical origin lies in the target, so subtracting them turns
    // the box back into logical coordinates. If Tx(0) is 30, a target edge at 50 is reported as
    // 20. An empty clip gives all zeros instead of shifted values.
    int dx = dc->Tx(0), dy = dc->Ty(0);
    *box = clip.Empty() ? RECT{0, 0, 0, 0} : RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
    return clip.Complexity();
}

BOOL PtVisible(HDC handle, int x, int y) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    return dc && IsVisible(*dc, dc->Tx(x), dc->Ty(y));
}

BOOL RectVisible(HDC handle, const RECT* r) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    // Dc->Clip() is in target coordinates, so the rectangle goes through ToTarget before the
    // overlap test.
    return dc && r && dc->Clip().Overlaps(dc->ToTarget(Ordered(r->left, r->top, r->right, r->bottom)));
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Region* r = FindRgn(region);
    auto b = ResolveBrush(brush);
    if (!dc || !r || !b) return FALSE;
    // Here the region is in logical coordinates and each rectangle is converted, unlike in
    // SelectClipRgn, which takes its region as device coordinates.
    for (const RECT& rect : r->area.Rects()) FillWithBrush(*dc, dc->ToTarget(rect), *b);
    return TRUE;
}

BOOL FrameRgn(HDC handle, HRGN region, HBRUSH brush, int width, int height) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Region* r = FindRgn(region);
    auto b = ResolveBrush(brush);
    if (!dc || !r || !b || width < 1 || height < 1) return FALSE;
    // The frame is the region minus the region shrunk by the frame's size.
    RectList inner = r->area;
    // Finds the ground just outside each rectangle, grows it by the frame's size and cuts that
    // from inner. For a region {0, 0, 10, 10} and a width of 2, the strip from x = -2 to 0 grows
    // to -4 to 2, so inner begins at x = 2.
    for (const RECT& rect : r->area.Rects()) {
        RectList outside(RECT{rect.left - width, rect.top - height, rect.right + width, rect.bottom + height});
        // The whole region is subtracted, not just this rectangle, so an edge shared by two
        // rectangles of the region gets no frame.
        outside.Subtract(r->area);
        for (const RECT& o : outside.Rects())
            inner.Subtract(RECT{o.left - width, o.top - height, o.right + width, o.bottom + height});
    }
    RectList frame = r->area;
    frame.Subtract(inner);
    for (const RECT& rect : frame.Rects()) FillWithBrush(*dc, dc->ToTarget(rect), *b);
    return TRUE;
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data) {
    GdiGuard guard(GdiLock());
    Region* region = FindRgn(handle);
    if (!region) return 0;
    const auto& rects = region->area.Rects();
    DWORD bytes = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // Without a buffer, or with one too small, nothing is written and the needed size is returned.
    // Three rectangles need 32 + 3 * 16 = 80 bytes.
    if (!data || size < bytes) return bytes;
    data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                 static_cast<DWORD>(rects.size() * sizeof(RECT)), region->area.Bounds()};
    std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return bytes;
}

int ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
    // Goes first because a null region is allowed in this mode, where it removes the clip. The
    // other modes need a region.
    if (mode == RGN_COPY) return SelectClipRgn(handle, region);
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Region* r = FindRgn(region);
    if (!dc || !r) return ERROR;
    // Without an explicit clip the modes combine with the whole plane, so RGN_DIFF leaves all but
    // the region.
    RectList& clip = OwnClip(*dc);
    switch (mode) {
    case RGN_AND: clip.Intersect(r->area); break;
    case RGN_OR: clip.Unite(r->area); break;
    case RGN_XOR: clip.Xor(r->area); break;
    case RGN_DIFF: clip.Subtract(r->area); break;
    default: return ERROR;
    }
    return ClipComplexity(*dc);
}

int OffsetClipRgn(HDC handle, int dx, int dy) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc) return ERROR;
    // A DC without a clip stays without one, as there is no edge to move.
    if (dc->State().clip) {
        dc->State().clip->Offset(dx, dy);
        dc->Invalidate();
    }
    return ClipComplexity(*dc);
}
