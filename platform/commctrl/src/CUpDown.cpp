/*
 * Steps an integer between two bounds, which may run in either direction, and keeps a buddy
 * window's text in line with it. A tap goes from Proc to Step, which first reads the buddy so that
 * typed text counts, lets the parent veto or change the step with UDN_DELTAPOS, then stores the
 * position, writes the text and sends the scroll messages. m_pos is the last valid value and
 * remains in force while the buddy holds something unreadable. Without UDS_SETBUDDYINT the buddy's
 * text is neither read nor written.
 */
#include "CUpDown.h"

#include <algorithm>
#include <string>

namespace jux::controls {

// The bounds are sorted first because m_lower may be the larger one, as it is by default, and
// std::clamp needs them in order.
int CUpDown::Clamp(int pos) const {
    return std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

// A handle that is not a window counts as no buddy. The former buddy is returned as the answer to
// UDM_SETBUDDY.
HWND CUpDown::SetBuddy(HWND buddy) {
    HWND old = m_buddy;
    m_buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    AlignToBuddy();
    if (m_buddy && (Style() & UDS_SETBUDDYINT)) {
        WriteBuddy();
    }
    return old;
}

void CUpDown::AlignToBuddy() {
    DWORD style = Style();
    if (!m_buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
        return;
    }
    HWND parent = GetParent(Hwnd());
    RECT b;
    GetWindowRect(m_buddy, &b);
    POINT tl{b.left, b.top}, br{b.right, b.bottom};
    // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect reports
    // screen coordinates.
    if (parent) {
        ScreenToClient(parent, &tl);
        ScreenToClient(parent, &br);
    }
    RECT mine;
    GetWindowRect(Hwnd(), &mine);
    // The arrows keep their own width within 16 to 24 scaled units, so a control created with
    // width 0 still gets 16.
    int w = std::max<int>(mine.right - mine.left, Scale(16));
    w = std::min<int>(w, Scale(24));
    int h = br.y - tl.y;
    // The buddy gives up the arrows' width.
    if (style & UDS_ALIGNRIGHT) {
        // With a buddy from x = 10 to 110 and w = 16, the buddy shrinks to a width of 84 and the
        // arrows start at 94.
        SetWindowPos(m_buddy, nullptr, tl.x, tl.y, br.x - tl.x - w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(Hwnd(), nullptr, br.x - w, tl.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(m_buddy, nullptr, tl.x + w, tl.y, br.x - tl.x - w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(Hwnd(), nullptr, tl.x, tl.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// With no buddy text to consult, m_pos is already the answer, hence true. Every failure below
// leaves m_pos untouched.
bool CUpDown::ReadBuddy() {
    if (!m_buddy || !(Style() & UDS_SETBUDDYINT)) {
        return true;
    }
    WCHAR text[32] = {};
    GetWindowTextW(m_buddy, text, 32);
    std::u16string s(text);
    // WriteBuddy puts in thousands separators, so they are dropped before parsing: "1,234" reads
    // as 1234.
    s.erase(std::remove(s.begin(), s.end(), u','), s.end());
    if (s.empty()) {
        return false;
    }
    size_t i = 0;
    bool neg = false;
    if (s[0] == u'-') {
        neg = true;
        i = 1;
    }
    long long v = 0;
    // A minus sign alone is not a number.
    if (i >= s.size()) {
        return false;
    }
    for (; i < s.size(); ++i) {
        // The limit is tested before the next digit is added, so v stays far inside long long
        // however many digits follow.
        if (s[i] < u'0' || s[i] > u'9' || v > 1000000000) {
            return false;
        }
        v = v * 10 + (s[i] - u'0');
    }
    v = neg ? -v : v;
    // A number outside the range is refused, not clamped: with 0 to 100, "150" fails. Passing this
    // test also means the value fits an int.
    if (v < std::min(m_lower, m_upper) || v > std::max(m_lower, m_upper)) {
        return false;
    }
    m_pos = static_cast<int>(v);
    return true;
}

void CUpDown::WriteBuddy() {
    if (!m_buddy || !(Style() & UDS_SETBUDDYINT)) {
        return;
    }
    std::string digits = std::to_string(m_pos);
    if (!(Style() & UDS_NOTHOUSANDS)) {
        size_t start = m_pos < 0 ? 1 : 0;
        // Working from the right keeps the places still to be visited unshifted: "1234567" becomes
        // "1234,567", then "1,234,567". start stops a comma from following the minus sign, so
        // "-123456" becomes "-123,456".
        for (int i = static_cast<int>(digits.size()) - 3; i > static_cast<int>(start); i -= 3) {
            digits.insert(static_cast<size_t>(i), 1, ',');
        }
    }
    std::u16string text(digits.begin(), digits.end());
    SetWindowTextW(m_buddy, text.c_str());
}

// direction is +1 for up and -1 for down. With the default bounds, lower 100 and upper 0, up gives
// a delta of -1. If the buddy's text cannot be read, the step starts from the last valid position.
void CUpDown::Step(int direction) {
    ReadBuddy();
    // Up moves towards the upper bound, whichever way round the range is.
    int delta = (m_upper >= m_lower ? 1 : -1) * direction;
    NMUPDOWN nm{};
    nm.iPos = m_pos;
    nm.iDelta = delta;
    // A nonzero answer cancels the step, and the handler may have destroyed the window.
    if (Notify(UDN_DELTAPOS, &nm.hdr) || !IsWindow(Hwnd())) {
        return;
    }
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    // The delta is taken back from nm because the parent may have changed it, for example to step
    // by ten.
    int next = m_pos + nm.iDelta;
    if (next < lo || next > hi) {
        // Wrapping lands on the opposite bound however far the step overshot; without UDS_WRAP the
        // position stops at the nearer bound.
        next = (Style() & UDS_WRAP) ? (next < lo ? hi : lo) : Clamp(next);
    }
    // At a bound without wrapping nothing changed, so the parent gets no scroll message.
    if (next == m_pos) {
        return;
    }
    // Position and text are updated before the parent hears of it, so its handler sees the new
    // value in both.
    m_pos = next;
    WriteBuddy();
    if (HWND parent = Parent()) {
        UINT msg = Horizontal() ? WM_HSCROLL : WM_VSCROLL;
        SendMessageW(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)),
                     reinterpret_cast<LPARAM>(Hwnd()));
        if (IsWindow(Hwnd())) {
            SendMessageW(parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_pos)),
                         reinterpret_cast<LPARAM>(Hwnd()));
        }
    }
}

void CUpDown::Paint(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT first = client, second = client;
    if (Horizontal()) {
        first.right = second.left = (client.left + client.right) / 2;
    } else {
        first.bottom = second.top = (client.top + client.bottom) / 2;
    }
    // first: up (or left), second: down (or right)
    DrawEdge(dc, &first, m_pressed == 1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawEdge(dc, &second, m_pressed == -1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    HBRUSH arrow = GetSysColorBrush(IsWindowEnabled(Hwnd()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HGDIOBJ oldBrush = SelectObject(dc, arrow);
    // The triangles are filled without an outline. Neither the stock pen nor the system colour
    // brush may be deleted here.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int k = 0; k < 2; ++k) {
        const RECT& r = k == 0 ? first : second;
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        int s = std::max(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
        POINT tri[3];
        if (Horizontal()) {
            // d points the tip away from the centre of the control: left for the first half, right
            // for the second.
            int d = k == 0 ? -1 : 1;
            tri[0] = {cx - d * s / 2, cy - s};
            tri[1] = {cx - d * s / 2, cy + s};
            tri[2] = {cx + d * s / 2, cy};
        } else {
            int d = k == 0 ? -1 : 1;
            tri[0] = {cx - s, cy - d * s / 2};
            tri[1] = {cx + s, cy - d * s / 2};
            tri[2] = {cx, cy + d * s / 2};
        }
        Polygon(dc, tri, 3);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

LRESULT CUpDown::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            if (Style() & UDS_AUTOBUDDY) {
                // The buddy is the window just before this one in the z-order, so in a dialog it
                // has to be created immediately before the control.
                SetBuddy(GetWindow(Hwnd(), GW_HWNDPREV));
            }
            return 0;
        case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(reinterpret_cast<HWND>(wParam)));
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(m_buddy);
        case UDM_SETRANGE:
            // The upper bound is in the low word and the lower bound in the high word, both
            // signed.
            m_upper = static_cast<SHORT>(LOWORD(lParam));
            m_lower = static_cast<SHORT>(HIWORD(lParam));
            // The buddy's text is not rewritten here; that happens in SetBuddy, Step and
            // UDM_SETPOS.
            m_pos = Clamp(m_pos);
            return 0;
        case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower));
        case UDM_SETRANGE32:
            m_lower = static_cast<int>(wParam);
            m_upper = static_cast<int>(lParam);
            m_pos = Clamp(m_pos);
            return 0;
        case UDM_GETRANGE32:
            // Either pointer may be null when the caller wants one bound only.
            if (wParam) *reinterpret_cast<int*>(wParam) = m_lower;
            if (lParam) *reinterpret_cast<int*>(lParam) = m_upper;
            return 0;
        case UDM_SETPOS: {
            int old = m_pos;
            m_pos = Clamp(static_cast<SHORT>(LOWORD(lParam)));
            WriteBuddy();
            return old;
        }
        case UDM_GETPOS: {
            // A nonzero high word tells the caller that the buddy's text was not valid; the low
            // word then holds the last valid position.
            bool ok = ReadBuddy();
            return MAKELONG(static_cast<WORD>(m_pos), ok ? 0 : 1);
        }
        case WM_LBUTTONDOWN: {
            RECT c;
            GetClientRect(Hwnd(), &c);
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            bool firstHalf = Horizontal() ? x < (c.left + c.right) / 2 : y < (c.top + c.bottom) / 2;
            // Horizontal: left decreases; vertical: the top arrow increases.
            m_pressed = Horizontal() ? (firstHalf ? -1 : 1) : (firstHalf ? 1 : -1);
            Redraw();
            // Last, because the parent's handlers may destroy the window during the step.
            Step(m_pressed);
            return 0;
        }
        case WM_LBUTTONUP:
            m_pressed = 0;
            Redraw();
            return 0;
        default: break;
    }
    return CControl::Proc(msg, wParam, lParam);
}

}  // namespace jux::controls

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int pos) {
    HWND hwnd = CreateWindowExW(0, UPDOWN_CLASS, nullptr, style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (hwnd) {
        SendMessageW(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        // The range has to come before the position, which UDM_SETPOS clamps: under the default
        // range of 0 to 100, a position of 500 would be cut to 100. Bounds and position pass
        // through 16-bit words.
        SendMessageW(hwnd, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
        SendMessageW(hwnd, UDM_SETPOS, 0, MAKELPARAM(pos, 0));
    }
    return hwnd;
}
