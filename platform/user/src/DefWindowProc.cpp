// What a window does with the messages its procedure leaves alone.
#include "ScrollBars.h"
#include "WindowProcs.h"
#include "wingdi.h"

using namespace jux::user;

namespace {

// Gives the default answer to window messages: a switch on the message either calls a helper or
// returns a constant. Helpers that need a window's data copy it out under the state lock and
// release the lock before they paint or send, since sending runs window procedures. A finished
// position change becomes separate size and move messages, and wheel and context-menu messages
// climb from child to parent until a window handles them.
CUserState& S() { return CUserState::Get(); }

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    HBRUSH brush;
    RECT client;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || !w->cls) {
            return 0;
        }
        brush = w->cls->background;
        client = ClientRectOf(w);
    }
    // Without a class brush the answer is 0, which says the background was not erased.
    if (!brush || !dc) {
        return 0;
    }
    FillRect(dc, &client, brush);
    return 1;
}

void SizeAndMove(HWND hwnd, const WINDOWPOS* wp) {
    RECT client;
    RECT inParent;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return;
        }
        client = ClientRectOf(w);
        inParent = ClientRectInParent(w);
    }
    // Each flag holds back its own message, so a pure move sends WM_MOVE without WM_SIZE.
    if (!(wp->flags & SWP_NOSIZE)) {
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    if (!(wp->flags & SWP_NOMOVE)) {
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(inParent.left, inParent.top));
    }
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return DefTextMessage(hwnd, msg, wParam, lParam);
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // An empty paint pair still marks the area as painted; otherwise WM_PAINT would keep
            // coming back.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_WINDOWPOSCHANGED:
            if (lParam) {
                SizeAndMove(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND focus = GetFocus();
                // A child that already has the focus keeps it when its parent is activated.
                if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) {
                    SetFocus(hwnd);
                }
            }
            return 0;
        case WM_NCHITTEST: {
            // The lock stays held through the hit test because the window pointer is good only
            // under it.
            Guard lock(S().Lock());
            Window* w = S().Find(hwnd);
            return w ? NonClientHit(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) : HTNOWHERE;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:  // a quick second press on the bar is one more press
            if (wParam == HTVSCROLL) {
                TrackVerticalBar(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            }
            return 0;
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU: {
            // The style is tested first because GetParent gives a popup's owner, which must not
            // receive these messages.
            HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
            return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORMSGBOX:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        default:
            return 0;
    }
}
