// STATIC: text (left, centred, right), icon and bitmap pictures.
#include "ControlCommon.h"

namespace jux::controls {
namespace {

// Paints a label or a picture and, if its style asks for it, tells the parent about taps.
// StaticProc stores the font and image handles that messages bring and invalidates the window;
// OnPaint later reads them back and chooses between DrawImage and text by the style's type bits.
// Neither handle is freed here, so the program must keep both alive while the control uses them.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;  // HICON or HBITMAP, not owned
};

StaticState* S(HWND hwnd) { return StateOf<StaticState>(hwnd); }
// The type is a number, not a set of flags: SS_ICON is 3, the bits of SS_CENTER and SS_RIGHT
// together. It has to be compared with ==, not tested with &.
UINT Type(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

void DrawImage(HWND hwnd, HDC dc, const RECT& rc) {
    if (!S(hwnd)->image) {
        return;
    }
    // The style, not the handle, decides whether the image is treated as an icon or a bitmap.
    if (Type(hwnd) == SS_ICON) {
        ICONINFO info{};
        int w = 0;
        int h = 0;
        if (GetIconInfo(static_cast<HICON>(S(hwnd)->image), &info)) {
            BITMAP bm{};
            // A monochrome icon has no colour bitmap, so the handle can be null.
            if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
                w = bm.bmWidth;
                h = bm.bmHeight;
            }
            // GetIconInfo hands out new bitmaps that belong to the caller; without these calls
            // each paint would leak them.
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        const bool centre = StyleOf(hwnd) & SS_CENTERIMAGE;
        // A 32 pixel icon in a 100 pixel wide control starts at (100 - 32) / 2 = 34.
        const int x = centre ? (rc.right - w) / 2 : 0;
        const int y = centre ? (rc.bottom - h) / 2 : 0;
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
        DrawIconEx(dc, x, y, static_cast<HICON>(S(hwnd)->image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    BITMAP bm{};
    if (!GetObjectW(S(hwnd)->image, sizeof bm, &bm)) {
        return;
    }
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, S(hwnd)->image);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it is taken out again before the DC goes
    // and stays usable by its owner.
    SelectObject(mem, old);
    DeleteDC(mem);
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A WM_CTLCOLORSTATIC handler may set text colours in this DC, so it is asked before the text
    // is drawn.
    HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, brush);
    const UINT type = Type(hwnd);
    if (type == SS_ICON || type == SS_BITMAP) {
        DrawImage(hwnd, dc, rc);
    } else {
        HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
        // Keeps the text from painting a background box over the filled area.
        SetBkMode(dc, TRANSPARENT);
        const std::u16string text = TextOf(hwnd);
        UINT flags = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        flags |= type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK;
        if (StyleOf(hwnd) & SS_NOPREFIX) {
            flags |= DT_NOPREFIX;
        }
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetImage(HWND hwnd, HANDLE image) {
    // The previous handle goes back to the caller, who can then free or reuse it.
    HANDLE old = S(hwnd)->image;
    S(hwnd)->image = image;
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnClick(HWND hwnd, int code) {
    // Checked here too, since a mouse message sent straight to the window skips the hit test.
    if (StyleOf(hwnd) & SS_NOTIFY) {
        NotifyParent(hwnd, code);
    }
    return 0;
}

LRESULT OnNcHitTest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A static without SS_NOTIFY lets taps through to the window under it.
    return (StyleOf(hwnd) & SS_NOTIFY) ? DefWindowProcW(hwnd, msg, wParam, lParam) : HTTRANSPARENT;
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: return OnPaint(hwnd);
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST: return OnNcHitTest(hwnd, msg, wParam, lParam);
        case WM_LBUTTONUP: return OnClick(hwnd, STN_CLICKED);
        case WM_LBUTTONDBLCLK: return OnClick(hwnd, STN_DBLCLK);
        case WM_GETDLGCODE: return DLGC_STATIC;
        // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam; both fill the same
        // slot.
        case STM_SETICON: return OnSetImage(hwnd, reinterpret_cast<HANDLE>(wParam));
        case STM_GETICON: return reinterpret_cast<LRESULT>(S(hwnd)->image);
        case STM_SETIMAGE: return OnSetImage(hwnd, reinterpret_cast<HANDLE>(lParam));
        case STM_GETIMAGE: return reinterpret_cast<LRESULT>(S(hwnd)->image);
        case WM_SETFONT:
            S(hwnd)->font = reinterpret_cast<HFONT>(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(S(hwnd)->font);
        case WM_SETTEXT: {
            // The default procedure stores the new text first, so the repaint that follows picks
            // it up.
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass(u"STATIC", ControlProc<StaticState, StaticProc>); }

}  // namespace jux::controls
