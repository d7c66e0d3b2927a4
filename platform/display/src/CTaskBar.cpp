/*
 * Paints the task bar straight into a pixel surface and works out where its parts lie. There is no
 * stored state: positions come from the bar rectangle, the dpi and an icon index, so a hit test
 * agrees with the picture only when the caller passes the same bar, dpi and icons to both. Paint
 * fills the whole bar, so PaintLed has to follow it or the dot is covered. Shift works last, on
 * pixels already painted.
 */
#include "CTaskBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "wingdi.h"

namespace jux::display {

namespace {
constexpr COLORREF kBarColor = RGB(16, 40, 96);
constexpr COLORREF kTextColor = RGB(255, 255, 255);
constexpr COLORREF kLedColor = RGB(40, 230, 60);
// Shift writes this value without going through GDI, so change it together with kBarColor. Red,
// green and blue 16, 40, 96 are 0x10, 0x28, 0x60, with red highest here, while a COLORREF keeps
// red in its lowest byte.
constexpr uint32_t kBarPixel = 0xFF102860;  // kBarColor as a surface pixel

// Turns a size meant for 96 dpi into pixels. Adding 48, half the divisor, rounds to the nearest
// pixel: 16 at 131 dpi gives 2144 / 96 = 22.
int Scale(int dpi, int size) { return (dpi * size + 48) / 96; }
}  // namespace

RECT CTaskBar::IconRect(const RECT& bar, int dpi, size_t index) {
    // Icons sit left of the clock, the first one nearest to it.
    int clockWidth = Scale(dpi, 40);
    int size = Scale(dpi, 16);
    int gap = Scale(dpi, 4);
    // At 96 dpi with bar.right 240, icon 0 spans 180 to 196 and icon 1 spans 160 to 176. An index
    // equal to the icon count is valid too and gives the first free slot, which Paint and PaintLed
    // rely on.
    int right = bar.right - clockWidth - gap - static_cast<int>(index) * (size + gap);
    int top = bar.top + (bar.bottom - bar.top - size) / 2;
    return RECT{right - size, top, right, top + size};
}

int CTaskBar::IconAt(const RECT& bar, int dpi, size_t iconCount, POINT point) {
    for (size_t i = 0; i < iconCount; ++i) {
        RECT r = IconRect(bar, dpi, i);
        // The full bar height counts as a hit, not just the icon's own square, but the gaps
        // between icons belong to none.
        if (point.x >= r.left && point.x < r.right && point.y >= bar.top && point.y < bar.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

RECT CTaskBar::ClockRect(const RECT& bar, int dpi) {
    return RECT{bar.right - Scale(dpi, 40), bar.top, bar.right - Scale(dpi, 4), bar.bottom};
}

void CTaskBar::Paint(Surface* surface, const RECT& bar, int dpi, const std::u16string& title,
                     const std::vector<TrayIcon>& icons, int hour, int minute, bool okButton) {
    HDC dc = CreateSurfaceDC(surface, POINT{0, 0}, bar);
    if (!dc) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(kBarColor);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);

    LOGFONTW lf{};
    // A negative height asks GDI for the character height rather than the taller cell height.
    lf.lfHeight = -Scale(dpi, 12);
    lf.lfWeight = 700;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColor);

    int pad = Scale(dpi, 4);
    RECT clock = ClockRect(bar, dpi);
    if (okButton) {
        RECT ok = clock;
        InflateRect(&ok, 0, -Scale(dpi, 3));
        HBRUSH face = CreateSolidBrush(RGB(60, 90, 160));
        HGDIOBJ oldBrush = SelectObject(dc, face);
        HPEN edge = CreatePen(PS_SOLID, 1, kTextColor);
        HGDIOBJ oldPen = SelectObject(dc, edge);
        RoundRect(dc, ok.left, ok.top, ok.right, ok.bottom, Scale(dpi, 6), Scale(dpi, 6));
        // GDI objects must be out of the DC before they are deleted, so the old pen and brush go
        // back first.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(edge);
        DeleteObject(face);
        DrawTextW(dc, u"ok", 2, &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        char buf[8];
        // The hour has no leading zero but the minute has: 9 and 5 give "9:05".
        std::snprintf(buf, sizeof buf, "%d:%02d", hour, minute);
        std::u16string time(buf, buf + std::char_traits<char>::length(buf));
        DrawTextW(dc, time.c_str(), static_cast<int>(time.size()), &clock, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }

    for (size_t i = 0; i < icons.size(); ++i) {
        RECT r = IconRect(bar, dpi, i);
        if (icons[i].icon) {
            DrawIconEx(dc, r.left, r.top, icons[i].icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
        } else {
            // An entry without an icon still gets a grey square, so its slot stays visible and
            // matches IconAt.
            HBRUSH mark = CreateSolidBrush(RGB(200, 200, 200));
            FillRect(dc, &r, mark);
            DeleteObject(mark);
        }
    }

    // The title ends one pad before the slot after the last icon. At 96 dpi, with bar.right 240
    // and two icons, that is 156 - 4 = 152.
    RECT text{bar.left + pad, bar.top, IconRect(bar, dpi, icons.size()).right - pad, bar.bottom};
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
}

void CTaskBar::PaintLed(Surface* surface, const RECT& bar, int dpi, size_t iconCount) {
    HDC dc = CreateSurfaceDC(surface, POINT{0, 0}, bar);
    if (!dc) {
        return;
    }
    RECT slot = IconRect(bar, dpi, iconCount);
    int size = Scale(dpi, 8);
    int left = slot.left + (slot.right - slot.left - size) / 2;
    int top = slot.top + (slot.bottom - slot.top - size) / 2;
    HBRUSH brush = CreateSolidBrush(kLedColor);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // With the null pen GDI draws the shape one pixel smaller on the right and bottom, hence the
    // extra 1.
    Ellipse(dc, left, top, left + size + 1, top + size + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DeleteDC(dc);
}

// Pixels pushed over the edge are lost, so shifting back does not restore the bar; it has to be
// painted again.
void CTaskBar::Shift(Surface* surface, const RECT& bar, int offset) {
    int width = std::min<int>(bar.right, surface->width) - std::max<int>(bar.left, 0);
    int top = std::max<int>(bar.top, 0);
    int bottom = std::min<int>(bar.bottom, surface->height);
    // Also catches a bar that lies outside the surface, where width is zero or negative.
    if (offset == 0 || width <= std::abs(offset)) {
        return;
    }
    int moved = width - std::abs(offset);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = surface->pixels + static_cast<size_t>(y) * surface->stride + std::max<int>(bar.left, 0);
        if (offset > 0) {
            // Source and target overlap, so this must be memmove. With width 240 and offset 3, 237
            // pixels move right and the first 3 take the bar color.
            std::memmove(row + offset, row, sizeof(uint32_t) * moved);
            std::fill_n(row, offset, kBarPixel);
        } else {
            // The offset is negative here, so row - offset points to the right of row: -3 reads
            // from row + 3.
            std::memmove(row, row - offset, sizeof(uint32_t) * moved);
            std::fill_n(row + moved, -offset, kBarPixel);
        }
    }
}

}  // namespace jux::display
