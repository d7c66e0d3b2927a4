/*
 * Makes the stock objects and the system colour brushes on first request and keeps them in static
 * arrays. Each is marked as stock and entered in the handle table, so it can be found by handle
 * like other objects. SetSysColors changes an existing system brush in place, so handles already
 * given out show the new colour. ResolveBrush accepts both table handles and small system colour
 * numbers.
 */
#include "Stock.h"

#include <array>
#include <cstring>
#include <string>

#include "Pixel.h"

namespace jux::gdi {

namespace {

constexpr int kSysColorCount = 31;

// An entry's position is its COLOR_x index, so the order must not change. SetSysColors overwrites
// entries here, and later lookups see the new values.
std::array<COLORREF, kSysColorCount>& SysColors() {
    static std::array<COLORREF, kSysColorCount> colors = {
        RGB(200, 200, 200),  // scroll bar
        RGB(58, 110, 165),   // background
        RGB(0, 84, 227),     // active caption
        RGB(122, 150, 223),  // inactive caption
        RGB(255, 255, 255),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(212, 208, 200),  // active border
        RGB(212, 208, 200),  // inactive border
        RGB(128, 128, 128),  // app workspace
        RGB(49, 106, 197),   // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(212, 208, 200),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // grey text
        RGB(0, 0, 0),        // button text
        RGB(216, 228, 248),  // inactive caption text
        RGB(255, 255, 255),  // button highlight
        RGB(64, 64, 64),     // 3D dark shadow
        RGB(236, 233, 216),  // 3D light
        RGB(0, 0, 0),        // info text
        RGB(255, 255, 225),  // info background
        RGB(255, 255, 255),  // static
        RGB(0, 0, 0),        // static text
        RGB(0, 0, 0),        RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0),
    };
    return colors;
}

// A slot stays null until GetSysColorBrush first fills it.
std::array<std::shared_ptr<Brush>, kSysColorCount>& SysBrushes() {
    static std::array<std::shared_ptr<Brush>, kSysColorCount> brushes;
    return brushes;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
    auto pen = [](int style, COLORREF color) {
        auto p = std::make_shared<Pen>();
        p->style = style;
        p->color = color;
        return p;
    };
    switch (index) {
    case WHITE_BRUSH: return MakeSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeSolidBrush(RGB(0, 0, 0));
    // Only the style matters here: FillWithBrush returns at once for BS_NULL and never reads a
    // colour.
    case NULL_BRUSH: {
        auto b = std::make_shared<Brush>();
        b->style = BS_NULL;
        return b;
    }
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        // The seven font indices share two faces, one fixed and one proportional, but each index
        // still gets its own Font object.
        bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        const char16_t* face = fixed ? u"Courier New" : u"Tahoma";
        LOGFONTW lf{};
        // A negative height asks for the height of the characters, not of the whole line cell.
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
        // The + 1 copies the terminating null too; the longer name takes 12 units, which fits the
        // 32 of lfFaceName.
        std::memcpy(lf.lfFaceName, face, sizeof(char16_t) * (std::char_traits<char16_t>::length(face) + 1));
        auto font = std::make_shared<Font>(lf);
        font->ScaleWithScreen();
        return font;
    }
    default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<Brush> MakeSolidBrush(COLORREF color) {
    auto brush = std::make_shared<Brush>();
    brush->style = BS_SOLID;
    // The top byte of a COLORREF carries no colour and is dropped. `pixel` holds the same colour
    // with red and blue swapped and alpha set: RGB(58, 110, 165) is 0xA56E3A here and 0xFF3A6EA5
    // as a pixel.
    brush->color = color & 0xFFFFFF;
    brush->pixel = ToPixel(color);
    return brush;
}

std::shared_ptr<GdiObject> StockObject(int index) {
    static std::array<std::shared_ptr<GdiObject>, 20> stock;
    if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
    // AddObject takes this lock again below, which works because it is recursive.
    GdiGuard guard(GdiLock());
    if (!stock[index]) {
        // An index in range that MakeStock doesn't know gives null, which is neither marked nor
        // registered. For the others this array holds its own reference beside the table's, so the
        // object outlives a removed handle.
        stock[index] = MakeStock(index);
        if (stock[index]) {
            stock[index]->MarkStock();
            AddObject(stock[index]);
        }
    }
    return stock[index];
}

std::shared_ptr<Brush> ResolveBrush(HBRUSH handle) {
    auto value = reinterpret_cast<uintptr_t>(handle);
    // Values 1 to 31 are a system colour index plus one, so 6 means index 5, the window colour.
    // Zero falls through to the table lookup, which gives null.
    if (value > 0 && value <= kSysColorCount) {
        // Called to fill the slot that the next line reads; the returned handle isn't needed.
        GetSysColorBrush(static_cast<int>(value - 1));
        return SysBrushes()[value - 1];
    }
    return FindShared<Brush>(handle, ObjectKind::Brush);
}

}  // namespace jux::gdi

using namespace jux::gdi;

DWORD GetSysColor(int index) {
    GdiGuard guard(GdiLock());
    // An unknown index gives 0, which a caller can't tell from black.
    if (index < 0 || index >= kSysColorCount) return 0;
    return SysColors()[index];
}

HBRUSH GetSysColorBrush(int index) {
    GdiGuard guard(GdiLock());
    if (index < 0 || index >= kSysColorCount) return nullptr;
    auto& brush = SysBrushes()[index];
    if (!brush) {
        brush = MakeSolidBrush(SysColors()[index]);
        brush->MarkStock();
        AddObject(brush);
    }
    return reinterpret_cast<HBRUSH>(brush.get());
}

BOOL SetSysColors(int count, const INT* indices, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indices || !colors))) return FALSE;
    GdiGuard guard(GdiLock());
    for (int i = 0; i < count; ++i) {
        int index = indices[i];
        // Unknown indices are skipped; the rest still take effect and the call succeeds.
        if (index < 0 || index >= kSysColorCount) continue;
        SysColors()[index] = colors[i] & 0xFFFFFF;
        // A brush not made yet needs no update, since it takes the current colour when first
        // requested.
        if (auto& brush = SysBrushes()[index]) {
            brush->color = colors[i] & 0xFFFFFF;
            brush->pixel = ToPixel(colors[i]);
        }
    }
    return TRUE;
}
