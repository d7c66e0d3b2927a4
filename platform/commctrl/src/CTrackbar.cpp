/*
 * Shows a value between m_min and m_max as a thumb on a channel and turns taps, drags and keys
 * into new values. Channel, Thumb and PosAt work everything out from the client rectangle and the
 * current range at each call, so no geometry is cached and a resize needs no update. Values set by
 * message go through SetPos, which tells nobody, while user input goes through MoveBy, which also
 * informs the parent. A drag begins on WM_LBUTTONDOWN and is finished in WM_CAPTURECHANGED,
 * however the capture was lost.
 */
#include "CTrackbar.h"

#include <algorithm>

namespace jux::controls {

RECT CTrackbar::Channel() const {
    RECT c;
    GetClientRect(Hwnd(), &c);
    int inset = Scale(8);
    int half = Scale(2);
    if (Vertical()) {
        int mid = (c.left + c.right) / 2;
        return RECT{mid - half, c.top + inset, mid + half, c.bottom - inset};
    }
    int mid = (c.top + c.bottom) / 2;
    return RECT{c.left + inset, mid - half, c.right - inset, mid + half};
}

// Maps the position linearly onto the channel. With a channel from x = 8 to 108, a range of 0 to
// 100 and position 25, the thumb is centred on x = 33.
RECT CTrackbar::Thumb() const {
    RECT ch = Channel();
    // At least 1, since an empty range would otherwise divide by zero.
    int span = std::max(m_max - m_min, 1);
    int tw = Scale(6), th = Scale(10);
    if (Vertical()) {
        int y = ch.top + (ch.bottom - ch.top) * (m_pos - m_min) / span;
        int mid = (ch.left + ch.right) / 2;
        return RECT{mid - th, y - tw, mid + th, y + tw};
    }
    int x = ch.left + (ch.right - ch.left) * (m_pos - m_min) / span;
    int mid = (ch.top + ch.bottom) / 2;
    return RECT{x - tw, mid - th, x + tw, mid + th};
}

// The inverse of Thumb. Adding len / 2 rounds to the nearest position: on a channel 200 long with
// a range of 0 to 100, offset 51 gives (5100 + 100) / 200 = 26. The product is taken in long long
// because a wide range times the offset can exceed an int.
int CTrackbar::PosAt(POINT pt) const {
    RECT ch = Channel();
    int len = Vertical() ? ch.bottom - ch.top : ch.right - ch.left;
    int off = Vertical() ? pt.y - ch.top : pt.x - ch.left;
    if (len <= 0) {
        return m_min;
    }
    // A drag beyond either end of the channel stays at that end's value.
    off = std::clamp(off, 0, len);
    return m_min + static_cast<int>((static_cast<long long>(off) * (m_max - m_min) + len / 2) / len);
}

void CTrackbar::SetPos(int pos, bool redraw) {
    // The inner max keeps the bounds in order for std::clamp while the maximum lies below the
    // minimum, as between TBM_SETRANGEMIN and TBM_SETRANGEMAX. The position then rests on m_min.
    m_pos = std::clamp(pos, m_min, std::max(m_min, m_max));
    if (redraw) {
        Redraw();
    }
}

// The position is stored first, so a parent that asks with TBM_GETPOS inside its handler gets the
// new one. That handler may also destroy this window, which is why callers test IsWindow before
// they send more.
void CTrackbar::MoveBy(int code, int pos) {
    SetPos(pos, true);
    if (HWND parent = Parent()) {
        UINT msg = Vertical() ? WM_VSCROLL : WM_HSCROLL;
        // Only the two thumb codes carry the position, cut to 16 bits in the high word. For the
        // others the parent has to ask.
        WPARAM wp = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION)
                        ? MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(m_pos))
                        : static_cast<WPARAM>(code);
        SendMessageW(parent, msg, wp, reinterpret_cast<LPARAM>(Hwnd()));
    }
}

void CTrackbar::Paint(HDC dc, const RECT& client) {
    HWND parent = Parent();
    // The parent chooses the background as it would for a static control; button face is used when
    // it returns no brush.
    HBRUSH bk = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(Hwnd())))
                       : nullptr;
    FillRect(dc, &client, bk ? bk : GetSysColorBrush(COLOR_BTNFACE));
    RECT ch = Channel();
    DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
    if (Style() & TBS_AUTOTICKS && !(Style() & TBS_NOTICKS)) {
        int span = m_max - m_min;
        // About ten intervals: a span of 100 gives a tick every 10, a span of 5 one at every
        // value. The span > 0 test in the loop also guards the division below.
        int step = std::max(1, span / 10);
        for (int v = m_min; v <= m_max && span > 0; v += step) {
            if (Vertical()) {
                int y = ch.top + (ch.bottom - ch.top) * (v - m_min) / span;
                // The channel reaches 2 units from its middle and the thumb 10, so an offset of 8
                // starts the ticks where the thumb ends.
                RECT t{ch.right + Scale(8), y, ch.right + Scale(11), y + 1};
                FillRect(dc, &t, GetSysColorBrush(COLOR_BTNTEXT));
            } else {
                int x = ch.left + (ch.right - ch.left) * (v - m_min) / span;
                RECT t{x, ch.bottom + Scale(8), x + 1, ch.bottom + Scale(11)};
                FillRect(dc, &t, GetSysColorBrush(COLOR_BTNTEXT));
            }
        }
    }
    if (!(Style() & TBS_NOTHUMB)) {
        RECT th = Thumb();
        FillRect(dc, &th, GetSysColorBrush(IsWindowEnabled(Hwnd()) ? COLOR_BTNFACE : COLOR_BTNSHADOW));
        DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
        if (GetFocus() == Hwnd()) {
            RECT f = client;
            DrawFocusRect(dc, &f);
        }
    }
}

LRESULT CTrackbar::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TBM_GETPOS: return m_pos;
        case TBM_GETRANGEMIN: return m_min;
        case TBM_GETRANGEMAX: return m_max;
        case TBM_SETPOS: SetPos(static_cast<int>(lParam), wParam != 0); return 0;
        case TBM_SETRANGE:
            // Both halves are signed 16-bit numbers; without the SHORT cast a minimum of -10 would
            // arrive as 65526.
            m_min = static_cast<SHORT>(LOWORD(lParam));
            m_max = static_cast<SHORT>(HIWORD(lParam));
            // Setting the old position again pulls it into the new range.
            SetPos(m_pos, wParam != 0);
            return 0;
        case TBM_SETRANGEMIN: m_min = static_cast<int>(lParam); SetPos(m_pos, wParam != 0); return 0;
        case TBM_SETRANGEMAX: m_max = static_cast<int>(lParam); SetPos(m_pos, wParam != 0); return 0;
        case TBM_SETPAGESIZE: { int old = m_page; m_page = static_cast<int>(lParam); return old; }
        case TBM_GETPAGESIZE: return m_page;
        case TBM_SETLINESIZE: { int old = m_line; m_line = static_cast<int>(lParam); return old; }
        case TBM_GETLINESIZE: return m_line;
        // Without this a dialog would use the arrow keys to move between its controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: Redraw(); return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(Hwnd());
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT th = Thumb();
            if (PtInRect(&th, pt)) {
                m_dragging = true;
                // Capture keeps the moves and the release coming here when the pointer leaves the
                // window.
                SetCapture(Hwnd());
            } else {
                bool before = Vertical() ? pt.y < th.top : pt.x < th.left;
                // A tap beside the thumb moves one page towards it, not to the tapped spot: from
                // 50 with a page of 20, a tap before the thumb gives 30.
                MoveBy(before ? TB_PAGEUP : TB_PAGEDOWN, m_pos + (before ? -m_page : m_page));
                if (IsWindow(Hwnd())) {
                    MoveBy(TB_ENDTRACK, m_pos);
                }
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_dragging) {
                int pos = PosAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                // Moves within the same position are not reported.
                if (pos != m_pos) MoveBy(TB_THUMBTRACK, pos);
            }
            return 0;
        case WM_LBUTTONUP:
            if (m_dragging) {
                // Only stored here. ReleaseCapture sends WM_CAPTURECHANGED before it returns, and
                // that case redraws and tells the parent.
                m_pos = PosAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Lifting the stylus ends the capture, sometimes before WM_LBUTTONUP arrives.
            if (m_dragging) {
                // Cleared before the parent is told, so messages that arrive during its handler do
                // not report the end of the drag twice.
                m_dragging = false;
                MoveBy(TB_THUMBPOSITION, m_pos);
                if (IsWindow(Hwnd())) MoveBy(TB_ENDTRACK, m_pos);
            }
            return 0;
        case WM_KEYDOWN: {
            // -1 marks a key that is not handled; 0 cannot, because it is TB_LINEUP.
            int code = -1, pos = m_pos;
            switch (wParam) {
                case VK_LEFT: case VK_UP: code = TB_LINEUP; pos -= m_line; break;
                case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; pos += m_line; break;
                case VK_PRIOR: code = TB_PAGEUP; pos -= m_page; break;
                case VK_NEXT: code = TB_PAGEDOWN; pos += m_page; break;
                case VK_HOME: code = TB_TOP; pos = m_min; break;
                case VK_END: code = TB_BOTTOM; pos = m_max; break;
                default: break;
            }
            if (code >= 0) {
                MoveBy(code, pos);
                if (IsWindow(Hwnd())) MoveBy(TB_ENDTRACK, m_pos);
            }
            return 0;
        }
        default: break;
    }
    return CControl::Proc(msg, wParam, lParam);
}

}  // namespace jux::controls
