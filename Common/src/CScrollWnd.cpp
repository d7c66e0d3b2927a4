/*
 * Gives a window a vertical scroll bar and turns wheel and bar messages into changes of position.
 * Both paths end in ScrollBy, which moves the bar, calls OnScroll and then requests a repaint. The
 * range, page and position are kept in the system's scroll bar and read back whenever needed.
 */
#include "CScrollWnd.h"

#include <jux/MouseWheel.h>
#include <jux/ThumbPosition.h>

CScrollWnd::CScrollWnd(HINSTANCE instance, HWND parent, int scrollStep)
    : CWnd(instance, parent), m_scrollStep(scrollStep) {}

int CScrollWnd::Create(DWORD style, const RECT& rect) {
    return CWnd::Create(style | WS_VSCROLL | WS_BORDER | WS_TABSTOP, rect);
}

void CScrollWnd::OnCreate() { SetScrollInfo(0, 0, 0, 0); }

void CScrollWnd::OnScroll() {}

namespace {

constexpr int kStepsPerWheelNotch = 3;

}  // namespace

LRESULT CScrollWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEWHEEL) {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // The division drops part of a notch: a delta of 120 gives 3 steps, 180 also gives 3, and
        // 40 gives 0, which the next test raises to one step.
        int steps = delta / WHEEL_DELTA * kStepsPerWheelNotch;
        if (steps == 0 && delta != 0) {
            steps = delta > 0 ? 1 : -1;  // a fine wheel's part of a notch
        }
        // Turning the wheel forward gives a positive delta but must lower the position, hence the
        // minus: one notch with a step of 10 moves by -30.
        ScrollBy(-steps * m_scrollStep);
        return 0;
    }
    if (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK) {
        // The stylus on the bar: the platform tracks it and sends WM_VSCROLL.
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    if (message != WM_VSCROLL) {
        return CWnd::OnMessage(message, wParam, lParam);
    }
    // Read once, so that the new position and the difference passed to ScrollBy start from the
    // same value.
    SCROLLINFO bar = ReadBar(SIF_RANGE | SIF_PAGE | SIF_POS);
    int pos = bar.nPos;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= m_scrollStep; break;
        case SB_LINEDOWN: pos += m_scrollStep; break;
        case SB_PAGEUP: pos -= static_cast<int>(bar.nPage); break;
        case SB_PAGEDOWN: pos += static_cast<int>(bar.nPage); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = jux::ThumbPosition(m_hWnd, SB_VERT, wParam); break;
        case SB_TOP: pos = bar.nMin; break;
        case SB_BOTTOM: pos = bar.nMax; break;
        default: break;
    }
    // The target may lie outside the range here, for example above the top after a page up; the
    // system limits it when the position is set. Codes not handled above give a difference of 0.
    ScrollBy(pos - bar.nPos);
    return 1;
}

void CScrollWnd::ScrollBy(int delta) {
    // The position must be set before OnScroll, so that a handler reading it back sees the new,
    // limited value.
    SetScrollPos(GetScrollPos() + delta);
    OnScroll();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

SCROLLINFO CScrollWnd::ReadBar(UINT mask) const {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = mask;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    return si;
}

void CScrollWnd::SetScrollInfo(int min, int max, int page) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The position is left out of the mask, so the bar keeps its own unless the new range forces
    // it to change.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = min;
    si.nMax = max;
    // A negative page would turn into a huge unsigned number, so it counts as 0.
    si.nPage = static_cast<UINT>(page < 0 ? 0 : page);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CScrollWnd::SetScrollInfo(int min, int max, int page, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page < 0 ? 0 : page);
    si.nPos = pos;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CScrollWnd::SetScrollPos(int pos) { ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE); }

int CScrollWnd::GetScrollPos() const { return ReadBar(SIF_POS).nPos; }

int CScrollWnd::GetScrollPage() const { return static_cast<int>(ReadBar(SIF_PAGE).nPage); }

void CScrollWnd::GetScrollRange(int* min, int* max) {
    SCROLLINFO si = ReadBar(SIF_RANGE);
    // Either pointer may be null when only the other limit is wanted.
    if (min) {
        *min = si.nMin;
    }
    if (max) {
        *max = si.nMax;
    }
}

int CScrollWnd::GetScrollMinRange() const { return ReadBar(SIF_RANGE).nMin; }

int CScrollWnd::GetScrollMaxRange() const { return ReadBar(SIF_RANGE).nMax; }
