// SCROLLBAR: a stand-alone bar that reports to its parent with WM_VSCROLL
// or WM_HSCROLL, the bar's handle in lParam.
#include "ControlCommon.h"

namespace jux::controls {
namespace {

// Draws a bar with a thumb and turns taps, drags and arrow or page keys into scroll codes for the
// parent window. Input does not move the thumb by itself: the handlers send a code, and the stored
// position changes when the parent answers with SBM_SETPOS, SBM_SETRANGE or SBM_SETSCROLLINFO,
// which end in SetPos for clamping. Thumb turns the stored values into pixels for painting and hit
// testing, and OnMouseMove applies the inverse while a drag holds the capture.
struct BarState {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    bool dragging = false;
    int grab = 0;  // stylus offset inside the thumb
};

BarState* S(HWND hwnd) { return StateOf<BarState>(hwnd); }
bool Vertical(HWND hwnd) { return StyleOf(hwnd) & SBS_VERT; }

int Length(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return Vertical(hwnd) ? rc.bottom : rc.right;
}

int Thickness(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return Vertical(hwnd) ? rc.right : rc.bottom;
}

int Range(HWND hwnd) {
    const BarState* s = S(hwnd);
    // How far the position can move above min with the last page still in view: 0 to 99 with a
    // page of 10 gives 99 - 0 + 1 - 10 = 90. A page larger than the range gives 0, so callers test
    // the result before dividing by it.
    return std::max(0, s->max - s->min + 1 - std::max(s->page, 0));
}

// Thumb start and size in pixels along the bar.
void Thumb(HWND hwnd, int* start, int* size) {
    // In a 400 by 40 bar with 0 to 99 and a page of 10, the size is 400 * 10 / 100 = 40, and
    // position 45 starts the thumb at 360 * 45 / 90 = 180. The bar's thickness is the smallest
    // thumb, unless the bar is shorter than that.
    const BarState* s = S(hwnd);
    const int length = Length(hwnd);
    const int span = std::max(1, s->max - s->min + 1);
    *size = s->page > 0 ? std::max(Thickness(hwnd), length * s->page / span) : Thickness(hwnd);
    *size = std::min(*size, length);
    const int range = Range(hwnd);
    *start = range > 0 ? (length - *size) * (s->pos - s->min) / range : 0;
}

void Notify(HWND hwnd, int code, int pos) {
    HWND parent = GetParent(hwnd);
    // The send is synchronous, so the parent may already have set a new position when Notify
    // returns.
    if (parent) {
        SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

int SetPos(HWND hwnd, int pos, bool redraw) {
    BarState* s = S(hwnd);
    const int old = s->pos;
    // Range is at least 0, which keeps the upper bound from falling below the lower one, as
    // std::clamp requires.
    s->pos = std::clamp(pos, s->min, s->min + Range(hwnd));
    if (redraw) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return old;
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, ControlBrush(hwnd, dc, WM_CTLCOLORSCROLLBAR));
    int start = 0;
    int size = 0;
    Thumb(hwnd, &start, &size);
    RECT thumb = Vertical(hwnd) ? RECT{0, start, rc.right, start + size} : RECT{start, 0, start + size, rc.bottom};
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
    EndPaint(hwnd, &ps);
    return 0;
}

int Along(HWND hwnd, LPARAM lParam) { return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
    int start = 0;
    int size = 0;
    Thumb(hwnd, &start, &size);
    const int at = Along(hwnd, lParam);
    // The thumb covers start up to but not including start + size; a press elsewhere asks for one
    // page towards the stylus.
    if (at >= start && at < start + size) {
        S(hwnd)->dragging = true;
        S(hwnd)->grab = at - start;
        // Capture keeps the moves and the release coming here when the stylus slides off the bar.
        SetCapture(hwnd);
        return 0;
    }
    Notify(hwnd, at < start ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (!S(hwnd)->dragging) {
        return 0;
    }
    int start = 0;
    int size = 0;
    Thumb(hwnd, &start, &size);
    const int room = Length(hwnd) - size;
    // Inverse of Thumb: with 360 pixels of room and a range of 90, a thumb start of 200 gives 200
    // * 90 / 360 = 50. Subtracting the grab offset stops the thumb from jumping to the stylus. A
    // thumb that fills the bar leaves no room and reports min.
    const int pos = room > 0 ? S(hwnd)->min + (Along(hwnd, lParam) - S(hwnd)->grab) * Range(hwnd) / room : S(hwnd)->min;
    Notify(hwnd, SB_THUMBTRACK, std::clamp(pos, S(hwnd)->min, S(hwnd)->min + Range(hwnd)));
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
    if (S(hwnd)->dragging) {
        // Cleared before the capture goes and the parent is called, so messages arriving meanwhile
        // are not taken for a drag.
        S(hwnd)->dragging = false;
        ReleaseCapture();
        Notify(hwnd, SB_THUMBPOSITION, S(hwnd)->pos);
    }
    Notify(hwnd, SB_ENDSCROLL, 0);
    (void)lParam;
    return 0;
}

LRESULT OnSetInfo(HWND hwnd, WPARAM redraw, LPARAM lParam) {
    const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
    if (!si) {
        return S(hwnd)->pos;
    }
    if (si->fMask & SIF_RANGE) {
        S(hwnd)->min = si->nMin;
        // A maximum below the minimum collapses to the minimum, so max never falls below min.
        S(hwnd)->max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) {
        S(hwnd)->page = static_cast<int>(si->nPage);
    }
    // Comes after range and page so that the clamp uses the new limits. Without SIF_POS the
    // current position is clamped again, as it may now lie outside them.
    SetPos(hwnd, (si->fMask & SIF_POS) ? si->nPos : S(hwnd)->pos, redraw != 0);
    return S(hwnd)->pos;
}

LRESULT OnGetInfo(HWND hwnd, LPARAM lParam) {
    auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
    if (!si) {
        return FALSE;
    }
    si->nMin = S(hwnd)->min;
    si->nMax = S(hwnd)->max;
    si->nPage = static_cast<UINT>(S(hwnd)->page);
    // No separate tracking position is kept, so both fields get the stored one.
    si->nPos = si->nTrackPos = S(hwnd)->pos;
    return TRUE;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    switch (vk) {
        case VK_UP:
        case VK_LEFT: Notify(hwnd, SB_LINEUP, 0); break;
        case VK_DOWN:
        case VK_RIGHT: Notify(hwnd, SB_LINEDOWN, 0); break;
        case VK_PRIOR: Notify(hwnd, SB_PAGEUP, 0); break;
        case VK_NEXT: Notify(hwnd, SB_PAGEDOWN, 0); break;
        default: break;
    }
    return 0;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: return OnPaint(hwnd);
        // OnPaint fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click; treating it as a press lets
        // fast taps on the track page twice.
        case WM_LBUTTONDBLCLK: return OnLButtonDown(hwnd, lParam);
        case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONUP: return OnLButtonUp(hwnd, lParam);
        case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
        // Without this a dialog would use the arrow keys to move the focus and OnKeyDown would not
        // see them.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case SBM_SETPOS: return SetPos(hwnd, static_cast<int>(wParam), lParam != 0);
        case SBM_GETPOS: return S(hwnd)->pos;
        case SBM_SETRANGE:
            S(hwnd)->min = static_cast<int>(wParam);
            S(hwnd)->max = std::max(static_cast<int>(wParam), static_cast<int>(lParam));
            return SetPos(hwnd, S(hwnd)->pos, true);
        case SBM_GETRANGE:
            if (wParam) *reinterpret_cast<int*>(wParam) = S(hwnd)->min;
            if (lParam) *reinterpret_cast<int*>(lParam) = S(hwnd)->max;
            return 0;
        case SBM_SETSCROLLINFO: return OnSetInfo(hwnd, wParam, lParam);
        case SBM_GETSCROLLINFO: return OnGetInfo(hwnd, lParam);
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBarClass() { RegisterControlClass(u"SCROLLBAR", ControlProc<BarState, ScrollBarProc>); }

}  // namespace jux::controls
