// Scrolling dialogs: a dialog made scrollable (WS_VSCROLL) whose controls
// reach below its client area shows a vertical bar and moves its controls
// with it; one that fits has no bar and its controls stay where they are.
#include <algorithm>

#include "DialogState.h"

namespace jux::dialogs {
namespace {

// Both corners go from screen to client coordinates, so the current scroll is already in the
// result: a control laid out at 300 reads 260 when scrollY is 40.
RECT RectIn(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int ClientHeight(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    return client.bottom - client.top;
}

// How far down the controls reach when not scrolled.
int ContentHeight(HWND dialog, const DialogState& s) {
    int bottom = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) {
            // Adding scrollY back undoes the scroll: a bottom seen at 260 with scrollY 40 counts
            // as 300, so the height does not change as the dialog scrolls.
            bottom = std::max(bottom, static_cast<int>(RectIn(dialog, c).bottom) + s.scrollY);
        }
    }
    return bottom;
}

// Content of 500 in a client of 300 gives 200; content that fits gives 0.
int MaxScroll(HWND dialog, const DialogState& s) {
    return std::max(0, ContentHeight(dialog, s) - ClientHeight(dialog));
}

void ScrollTo(HWND dialog, int pos) {
    DialogState* s = FindDialog(dialog);
    if (!s) {
        return;
    }
    pos = std::clamp(pos, 0, MaxScroll(dialog, *s));
    // Positive moves the controls down: going from 50 back to 20 gives 30.
    const int dy = s->scrollY - pos;
    if (dy != 0) {
        s->scrollY = pos;
        ScrollWindowEx(dialog, 0, dy, nullptr, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    }
    // Set even when the offset stays the same, so a thumb dragged past the end goes back to the
    // clamped position.
    SetScrollPos(dialog, SB_VERT, pos, TRUE);
}

}  // namespace

void OnResetScroll(HWND dialog) {
    DialogState* s = FindDialog(dialog);
    if (s && (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL)) {
        // The style is read here and remembered, since WS_VSCROLL may go when the bar is hidden;
        // later fits go by this flag.
        s->scrolls = true;
    }
    ResetScroll(dialog);
}

void ResetScroll(HWND dialog) {
    DialogState* s = FindDialog(dialog);
    if (!s || !s->scrolls) {
        return;
    }
    // The bar may come or go here, which sizes the dialog again.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(ContentHeight(dialog, *s) - 1, 0),
                  static_cast<UINT>(std::max(ClientHeight(dialog), 0)), 0, 0};
    // The range includes its end: content 500 and page 300 give 0 to 499, whose last position, 499
    // - 300 + 1 = 200, equals MaxScroll.
    SetScrollInfo(dialog, SB_VERT, &si, TRUE);
    // Looked up again because sizing runs the dialog's procedure, which may destroy it. ScrollTo
    // then clamps the offset to the new size.
    if (DialogState* now = FindDialog(dialog)) {
        ScrollTo(dialog, now->scrollY);
    }
}

void OnScrollBar(HWND dialog, WPARAM request) {
    DialogState* s = FindDialog(dialog);
    if (!s || !s->scrolls) {
        return;
    }
    const int line = std::max(s->baseY, 1);
    // One line stays in view: a client of 300 with lines of 16 moves by 284.
    const int page = std::max(ClientHeight(dialog) - line, line);
    int pos = s->scrollY;
    switch (LOWORD(request)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = MaxScroll(dialog, *s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = HIWORD(request); break;
        default: return;
    }
    ScrollTo(dialog, pos);
}

void ScrollIntoView(HWND control) {
    // The walk goes on to the top, so nested scrolling dialogs each bring the control into view.
    for (HWND dialog = GetParent(control); dialog; dialog = GetParent(dialog)) {
        DialogState* s = FindDialog(dialog);
        if (!s || !s->scrolls) {
            continue;
        }
        ResetScroll(dialog);
        s = FindDialog(dialog);
        if (!s) {
            return;
        }
        const RECT r = RectIn(dialog, control);
        const int height = ClientHeight(dialog);
        // The top wins when the control is taller than the client.
        if (r.top < 0 || r.bottom - r.top > height) {
            ScrollTo(dialog, s->scrollY + r.top);
        } else if (r.bottom > height) {
            // With scrollY 40, a bottom at 350 in a client of 300 scrolls to 90.
            ScrollTo(dialog, s->scrollY + r.bottom - height);
        }
    }
}

}  // namespace jux::dialogs
