// Objects: stock objects, selection, deletion, description, brushes, pens, fonts.
#include <algorithm>
#include <cstring>

#include "DeviceContext.h"
#include "Pixel.h"
#include "Stock.h"

using namespace jux::gdi;

// Creates, selects, describes and deletes drawing objects. New objects are shared pointers
// registered under a handle that FindObject resolves later. A DC's state holds its own shared
// reference, so an object deleted while selected lives on until it is replaced there. SelectObject
// chooses the slot by the object's kind, and regions go through SelectClipRgn, declared here for
// that purpose. The creation functions bring unusual input into range or copy it before
// registering the result.
int SelectClipRgn(HDC dc, HRGN region);

namespace jux::gdi {
// The bitmap a new memory DC holds: 1 x 1 monochrome, never drawn into.
std::shared_ptr<Bitmap> DefaultBitmap() {
    // Built once, on first use, and shared by the DCs that have no bitmap of their own.
    static std::shared_ptr<Bitmap> bitmap = [] {
        auto b = Bitmap::Make(1, 1, 1, false, false, 2);
        // The stock mark makes DeleteObject report success without removing the bitmap.
        b->MarkStock();
        AddObject(b);
        return b;
    }();
    return bitmap;
}
}  // namespace jux::gdi

HGDIOBJ GetStockObject(int index) { return StockObject(index).get(); }

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    // Holds a shared reference, so the object cannot vanish while it is being selected.
    auto found = FindObject(object);
    if (!dc || !found) return nullptr;
    DcState& s = dc->State();
    switch (found->Kind()) {
    case ObjectKind::Pen: {
        // Keeps the previous pen alive across the assignment, so its address can still be
        // returned. Brushes, fonts and bitmaps follow the same pattern.
        auto old = s.pen;
        s.pen = std::static_pointer_cast<Pen>(found);
        return old.get();
    }
    case ObjectKind::Brush: {
        auto old = s.brush;
        s.brush = std::static_pointer_cast<Brush>(found);
        return old.get();
    }
    case ObjectKind::Font: {
        auto old = s.font;
        s.font = std::static_pointer_cast<Font>(found);
        return old.get();
    }
    case ObjectKind::Bitmap: {
        // A surface DC is tied to its own pixels and accepts no other bitmap.
        if (dc->IsSurface()) return nullptr;
        // With no bitmap set, the default one is reported, so the caller still gets a handle to
        // select back later.
        auto old = s.bitmap ? s.bitmap : DefaultBitmap();
        dc->SetBitmap(std::static_pointer_cast<Bitmap>(found));
        return old.get();
    }
    case ObjectKind::Region:
        // For regions the result is SelectClipRgn's integer code cast to a handle, not the
        // previous region, so it must not be selected again.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(handle, static_cast<HRGN>(object))));
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiGuard guard(GdiLock());
    auto found = FindObject(object);
    // DCs and icons are refused because they are removed by DeleteDC and DestroyIcon.
    if (!found || found->Kind() == ObjectKind::Dc || found->Kind() == ObjectKind::Icon) return FALSE;
    if (found->IsStock()) return TRUE;
    return RemoveObject(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    auto found = FindObject(object);
    if (!found) return 0;
    switch (found->Kind()) {
    case ObjectKind::Pen: return OBJ_PEN;
    case ObjectKind::Brush: return OBJ_BRUSH;
    case ObjectKind::Font: return OBJ_FONT;
    case ObjectKind::Bitmap: return OBJ_BITMAP;
    case ObjectKind::Region: return OBJ_REGION;
    case ObjectKind::Dc: return static_cast<DeviceContext*>(found.get())->IsSurface() ? OBJ_DC : OBJ_MEMDC;
    default: return 0;
    }
}

template <class T>
static int CopyOut(const T& value, int size, LPVOID out) {
    // A null buffer asks for the size needed, and nothing is copied.
    if (!out) return sizeof(T);
    // A short buffer receives only the first bytes of the structure, and the returned count says
    // how many. Zero or negative sizes give 0.
    int n = std::min<int>(size, sizeof(T));
    if (n <= 0) return 0;
    std::memcpy(out, &value, n);
    return n;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
    GdiGuard guard(GdiLock());
    auto found = FindObject(object);
    if (!found) return 0;
    switch (found->Kind()) {
    case ObjectKind::Bitmap: {
        auto* b = static_cast<Bitmap*>(found.get());
        BITMAP bm{0, b->Width(), b->Height(), b->StrideBytes(), 1, static_cast<WORD>(b->BitsPerPixel()),
                  b->IsDib() ? b->Bits() : nullptr};
        // A DIB is described by the larger DIBSECTION if the buffer has room or only the size is
        // asked for. With a smaller buffer it falls through to the plain BITMAP, which still
        // carries the bits pointer.
        if (b->IsDib() && (!out || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->Header();
            return CopyOut(ds, size, out);
        }
        // A BITMAP is returned whole or not at all, whereas fonts, brushes and pens may be cut
        // short.
        if (out && size < static_cast<int>(sizeof(BITMAP))) return 0;
        return CopyOut(bm, size, out);
    }
    case ObjectKind::Font: return CopyOut(static_cast<Font*>(found.get())->Effective(), size, out);
    case ObjectKind::Brush: {
        auto* b = static_cast<Brush*>(found.get());
        LOGBRUSH lb{b->style, b->color, 0};
        return CopyOut(lb, size, out);
    }
    case ObjectKind::Pen: {
        auto* p = static_cast<Pen*>(found.get());
        // The pen width travels in the x member of a point; y is always zero.
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return CopyOut(lp, size, out);
    }
    default: return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddAs<HBRUSH>(MakeSolidBrush(color)); }

HBRUSH CreatePatternBrush(HBITMAP handle) {
    GdiGuard guard(GdiLock());
    Bitmap* bitmap = Find<Bitmap>(handle, ObjectKind::Bitmap);
    if (!bitmap) return nullptr;
    auto brush = std::make_shared<Brush>();
    brush->style = BS_PATTERN;
    brush->patternWidth = bitmap->Width();
    brush->patternHeight = bitmap->Height();
    // The brush takes its own copy of the pixels, so later changes to the bitmap, or its deletion,
    // do not affect it. Zero and one are read as opaque black and white.
    brush->pattern.resize(static_cast<size_t>(bitmap->Width()) * bitmap->Height());
    for (int y = 0; y < bitmap->Height(); ++y)
        bitmap->ReadRow(y, 0, bitmap->Width(), &brush->pattern[static_cast<size_t>(y) * bitmap->Width()], kOpaque,
                        0xFFFFFFFFu);
    return AddAs<HBRUSH>(brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // For pattern brushes the hatch field carries the bitmap handle. Styles other than the three
    // handled here yield null.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Styles outside PS_SOLID..PS_NULL become solid instead of failing.
    if (style < PS_SOLID || style > PS_NULL) style = PS_SOLID;
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    // Width 0 becomes 1, so a pen is never thinner than a pixel, and anything above 256 is cut to
    // 256.
    pen->width = std::clamp(width, 1, 256);
    pen->color = color & 0xFFFFFF;
    return AddAs<HPEN>(pen);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) return nullptr;
    LOGFONTW copy = *lf;
    // The caller's face name may fill the whole array without a terminator, so the copy's last
    // character is forced to zero.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return AddAs<HFONT>(std::make_shared<Font>(copy));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // This flag and the fields below keep only the low byte, so 256 would turn into 0.
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator. A
    // null face leaves the name empty.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}
