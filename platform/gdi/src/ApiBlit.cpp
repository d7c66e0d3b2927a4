// Block transfers: raster operations, stretching, alpha blending, colour keys.
#include <algorithm>
#include <cstring>

#include "Blitter.h"
#include "Pixel.h"

using namespace jux::gdi;

namespace {

// Combines source, brush and destination pixels for the block transfer calls. Most calls end in
// Transfer, which looks up both DCs, maps the rectangles and gives Blit a functor (RopOp, Blend or
// a lambda) that receives a source pixel, a reference to the destination pixel and its position.
// Raster operations that ignore the source go to PatternOnly instead and need no source DC.
// StretchDIBits bypasses Transfer because its source is a temporary bitmap built from the caller's
// bits. Entry points lock and then call others that lock again, so the GDI lock has to be
// re-entrant.
bool UsesSource(DWORD rop) { return ((rop >> 2) ^ rop) & 0x330000; }
// Compares truth table entries 4..7 (pattern bit set) with entries 0..3 (pattern bit clear); any
// difference means the pattern affects the result. Code 0xF0 differs (F against 0), while 0x55 has
// equal halves and needs no brush.
bool UsesPattern(DWORD rop) { return ((rop >> 4) ^ rop) & 0x0F0000; }

// Applies a ternary raster operation from its truth table (bits 16..23).
uint32_t Ternary(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    // The code is a truth table indexed by pattern * 4 + source * 2 + destination. With code 0xE2,
    // pattern 1, source 0 and destination 1 select entry 5, which is 1.
    uint32_t code = (rop >> 16) & 0xFF;
    // The listed codes are shortcuts that give the same low 24 bits as the loop under default. The
    // top byte differs from case to case, so callers must mask it off and set their own.
    switch (code) {
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xC0: return p & s;
    default: {
        uint32_t out = 0;
        for (int bit = 0; bit < 24; ++bit) {
            int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
            out |= ((code >> index) & 1u) << bit;
        }
        return out;
    }
    }
}

struct RopOp {
    DWORD rop;
    const BrushSampler* brush;
    void operator()(uint32_t s, uint32_t& d, int x, int y) const {
        // A plain copy keeps the source's top byte, whereas the other operations force the result
        // opaque. It is also the one case where StretchBlt passes no brush.
        if (rop == SRCCOPY) {
            d = s;
            return;
        }
        uint32_t p = brush ? brush->At(x, y) : 0;
        d = (Ternary(rop, p, s, d) & 0xFFFFFFu) | kOpaque;
    }
};

// Source-over blending. Per-pixel mode expects colours already multiplied by their alpha: the
// source is added as it is, scaled only by the constant, and just the destination is weighted by
// the inverse alpha.
struct Blend {
    uint32_t constant;
    bool perPixel;
    void operator()(uint32_t s, uint32_t& d, int, int) const {
        uint32_t out = 0;
        // Without per-pixel alpha the source's own alpha byte is no weight; it is mixed by the
        // constant like the colour bytes.
        if (!perPixel) {
            uint32_t inv = 255 - constant;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t v = Mul255((s >> shift) & 0xFF, constant) + Mul255((d >> shift) & 0xFF, inv);
                // Clamping keeps a sum that rounds above 255 from carrying into the next channel.
                out |= std::min(v, 255u) << shift;
            }
        } else {
            uint32_t sa = Mul255(s >> 24, constant);
            // A transparent black pixel adds nothing, so the destination stays untouched. The
            // colour test matters: a pixel with zero alpha but non-zero colour still adds light
            // and must go through the loop.
            if (sa == 0 && constant == 255 && (s & 0xFFFFFF) == 0) return;
            uint32_t inv = 255 - sa;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sc = shift == 24 ? sa : Mul255((s >> shift) & 0xFF, constant);
                uint32_t v = sc + Mul255((d >> shift) & 0xFF, inv);
                out |= std::min(v, 255u) << shift;
            }
        }
        d = out;
    }
};

struct Context {
    DeviceContext* dest = nullptr;
    DeviceContext* src = nullptr;
};

// A null source handle gives a null source, which Transfer turns into FALSE.
Context Find2(HDC dest, HDC src) { return {FindDc(dest), src ? FindDc(src) : nullptr}; }

// A copy of the source area when source and destination are one DC, so that
// overlapping copies (scrolling) read the pixels as they were.
std::shared_ptr<Bitmap> Snapshot(DeviceContext& dc, BlitSource& source, RECT& src) {
    // Only the part inside the source bitmap is copied, so rows are never read beyond its edges.
    RECT area = RectAnd(src, {0, 0, source.Width(), source.Height()});
    if (RectEmpty(area)) return nullptr;
    auto copy = Bitmap::Make(area.right - area.left, area.bottom - area.top, 32, false, false);
    if (!copy) return nullptr;
    for (int y = area.top; y < area.bottom; ++y) source.Read(y, area.left, copy->Width(), copy->Row32(y - area.top));
    // The caller's rectangle is moved to the copy's origin but keeps its full size, so the stretch
    // ratio does not change. For a source 100 wide, 90..110 copies the 10 columns 90..99 and
    // becomes 0..20.
    src = {src.left - area.left, src.top - area.top, src.right - area.left, src.bottom - area.top};
    (void)dc;
    return copy;
}

template <class Op>
BOOL Transfer(HDC destHandle, int x, int y, int w, int h, HDC srcHandle, int xs, int ys, int ws, int hs, Op&& op) {
    GdiGuard guard(GdiLock());
    Context c = Find2(destHandle, srcHandle);
    if (!c.dest || !c.src) return FALSE;
    // Both colours come from the destination DC, not the source, and are passed to the reader as
    // its pixels for zero and one.
    uint32_t zero = ToPixel(c.dest->State().textColor), one = ToPixel(c.dest->State().bkColor);
    BlitSource source(*c.src, zero, one);
    // The far edges are summed in 64 bits, so a large x + w cannot overflow before it is mapped.
    RECT dest{c.dest->Tx(x), c.dest->Ty(y), c.dest->Tx(int64_t{x} + w), c.dest->Ty(int64_t{y} + h)};
    RECT src{source.Sx(xs), source.Sy(ys), source.Sx(int64_t{xs} + ws), source.Sy(int64_t{ys} + hs)};
    // Mirrored or empty extents are refused here, unlike in PatternOnly, which accepts negative
    // sizes.
    if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return FALSE;
    if (c.src == c.dest) {
        auto copy = Snapshot(*c.dest, source, src);
        // An empty overlap with the source leaves nothing to copy and counts as success.
        if (!copy) return TRUE;
        BlitSource snap(*copy, zero, one);
        return Blit(*c.dest, dest, snap, src, op) ? TRUE : FALSE;
    }
    return Blit(*c.dest, dest, source, src, op) ? TRUE : FALSE;
}

BOOL PatternOnly(DeviceContext& dc, int x, int y, int w, int h, DWORD rop) {
    int64_t x0 = x, y0 = y, x1 = x0 + w, y1 = y0 + h;
    // Negative sizes extend to the left or upwards: x 10 with w -4 covers 6..10.
    RECT r{dc.Tx(std::min(x0, x1)), dc.Ty(std::min(y0, y1)), dc.Tx(std::max(x0, x1)), dc.Ty(std::max(y0, y1))};
    const Brush& brush = *dc.State().brush;
    if (rop == PATCOPY) {
        FillWithBrush(dc, r, brush);
        return TRUE;
    }
    BrushSampler sampler(dc, brush);
    bool pattern = UsesPattern(rop);
    // A null brush paints nothing, yet the call succeeds. Operations without a pattern, such as
    // inverting the destination, still run.
    if (pattern && sampler.Null()) return TRUE;
    ForSpans(dc, r, [&](uint32_t* row, int py, int x0, int x1) {
        for (int px = x0; px < x1; ++px)
            row[px] = (Ternary(rop, pattern ? sampler.At(px, py) : 0, 0, row[px]) & 0xFFFFFFu) | kOpaque;
    });
    return TRUE;
}

}  // namespace

BOOL PatBlt(HDC handle, int x, int y, int w, int h, DWORD rop) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || UsesSource(rop)) return FALSE;
    return PatternOnly(*dc, x, y, w, h, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
    // Checked before the source handle is used, so a fill such as BLACKNESS works with a null
    // source.
    if (!UsesSource(rop)) return PatBlt(dest, x, y, w, h, rop);
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(dest);
    if (!dc) return FALSE;
    if (rop == SRCCOPY) return Transfer(dest, x, y, w, h, src, xs, ys, ws, hs, RopOp{rop, nullptr});
    // RopOp keeps only a pointer to this sampler, so it must live until Transfer returns. The
    // guard taken above stays held meanwhile, so the lookup and the transfer happen under one
    // lock.
    BrushSampler brush(*dc, *dc->State().brush);
    return Transfer(dest, x, y, w, h, src, xs, ys, ws, hs, RopOp{rop, &brush});
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
    return StretchBlt(dest, x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend) {
    if (blend.BlendOp != AC_SRC_OVER) return FALSE;
    return Transfer(dest, x, y, w, h, src, xs, ys, ws, hs,
                    Blend{blend.SourceConstantAlpha, (blend.AlphaFormat & AC_SRC_ALPHA) != 0});
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT key) {
    // Only the 24 colour bits are compared, so the source's alpha byte cannot stop a pixel from
    // matching the key.
    uint32_t keyPixel = ToPixel(key) & 0xFFFFFFu;
    return Transfer(dest, x, y, w, h, src, xs, ys, ws, hs, [keyPixel](uint32_t s, uint32_t& d, int, int) {
        if ((s & 0xFFFFFFu) != keyPixel) d = s | kOpaque;
    });
}

BOOL TransparentImage(HDC dest, int x, int y, int w, int h, HANDLE src, int xs, int ys, int ws, int hs, COLORREF key) {
    GdiGuard guard(GdiLock());
    if (Bitmap* bitmap = Find<Bitmap>(src, ObjectKind::Bitmap)) {
        // The source handle may be a bitmap or a DC. A bitmap is selected into a temporary DC, and
        // the DC's former bitmap is put back before the DC is deleted.
        HDC temp = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(temp, static_cast<HBITMAP>(src));
        BOOL ok = TransparentBlt(dest, x, y, w, h, temp, xs, ys, ws, hs, key);
        SelectObject(temp, old);
        DeleteDC(temp);
        (void)bitmap;
        return ok;
    }
    return TransparentBlt(dest, x, y, w, h, static_cast<HDC>(src), xs, ys, ws, hs, key);
}

// ---- DIB bits drawn straight to a DC ------------------------------------------

namespace jux::gdi {
std::shared_ptr<Bitmap> BitmapFromInfo(const BITMAPINFO* info, UINT usage, bool& ok);
}

int StretchDIBits(HDC handle, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!bits || !info) return 0;
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    bool ok = false;
    auto bitmap = BitmapFromInfo(info, usage, ok);
    if (!dc || !bitmap) return 0;
    // Copies the whole picture whatever part is drawn, so the caller's buffer must hold all rows
    // at the bitmap's own stride.
    std::memcpy(bitmap->Bits(), bits, static_cast<size_t>(bitmap->StrideBytes()) * bitmap->Height());
    BlitSource source(*bitmap, ToPixel(dc->State().textColor), ToPixel(dc->State().bkColor));
    RECT dest{dc->Tx(x), dc->Ty(y), dc->Tx(int64_t{x} + w), dc->Ty(int64_t{y} + h)};
    // For bottom-up bits the source origin is the picture's lower-left corner.
    int64_t top = bitmap->IsBottomUp() ? int64_t{bitmap->Height()} - ys - hs : ys;
    // For a bottom-up picture of 100 rows, ys 10 and hs 20 give a top of 70, so rows 70..89
    // counted from the top are drawn.
    RECT src{DeviceContext::Saturate(xs), DeviceContext::Saturate(top), DeviceContext::Saturate(int64_t{xs} + ws),
             DeviceContext::Saturate(top + hs)};
    BrushSampler brush(*dc, *dc->State().brush);
    Blit(*dc, dest, source, src, RopOp{rop, &brush});
    return h;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT scanLines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    // Only a complete picture is accepted, starting at scan 0 and with at least biHeight lines,
    // because StretchDIBits copies every row.
    if (!info || startScan != 0) return 0;
    LONG height = std::abs(info->bmiHeader.biHeight);
    if (scanLines < static_cast<UINT>(height)) return 0;
    // Only whether the result is zero matters here; success is reported as the caller's scan line
    // count.
    int done = StretchDIBits(dc, x, y, static_cast<int>(w), static_cast<int>(h), xs, ys, static_cast<int>(w),
                             static_cast<int>(h), bits, info, usage, SRCCOPY);
    return done ? static_cast<int>(scanLines) : 0;
}
