// Size, place, z-order and visibility of windows; coordinate mapping.
#include "../../display/src/CScreen.h"
#include "Rects.h"
#include "WindowProcs.h"
#include "ZOrder.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

// Moves the focus out of a window that was hidden or disabled.
void DropFocusFrom(HWND hwnd) {
    // Both callers release the lock before coming here, as a focus change can reach window
    // procedures. A focused descendant counts too, because it goes out of use with its ancestor.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
        HWND parent = GetParent(hwnd);
        // Only a WS_CHILD window passes the focus to its parent; for others the focus is cleared.
        SetFocus((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && parent ? parent : nullptr);
    }
}

}  // namespace

// Works in two phases. Under the lock it updates rectangle, style and z-order and records what
// happened; after releasing it, it repaints, moves focus and activation, and sends messages. Code
// that can reach a window procedure belongs in the second phase, where the window may already have
// been changed or destroyed by a handler.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp{};
    RECT exposed{};
    bool changed = false;
    bool hidden = false;
    bool activate = false;
    bool hidActive = false;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || w->isDesktop || !w->parent) {
            return FALSE;
        }
        // Has to be taken before rectangle, style or z-order change: this is the area the window
        // leaves behind. It is empty if the window was hidden.
        RECT oldScreen = VisibleScreenRect(w, false);
        RECT old = w->rect;
        RECT nr = old;
        if (!(flags & SWP_NOMOVE)) {
            // Shifts the whole rectangle, so the size is kept: 10,10,110,60 moved to 30,20 becomes
            // 30,20,130,70.
            nr = Offset(nr, x - nr.left, y - nr.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            // Measured from the already moved corner, so the move must come first. Negative sizes
            // become zero.
            nr.right = nr.left + std::max(cx, 0);
            nr.bottom = nr.top + std::max(cy, 0);
        }
        bool moved = nr.left != old.left || nr.top != old.top;
        bool sized = (nr.right - nr.left) != (old.right - old.left) || (nr.bottom - nr.top) != (old.bottom - old.top);
        bool wasVisible = (w->style & WS_VISIBLE) != 0;
        w->rect = nr;
        if (flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
        }
        if (flags & SWP_HIDEWINDOW) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        bool nowVisible = (w->style & WS_VISIBLE) != 0;
        bool reordered = false;
        if (!(flags & SWP_NOZORDER)) {
            // Comparing the order before and after keeps a request that leaves the window in place
            // from counting as a change.
            auto before = w->parent->children;
            InsertInZOrder(w, insertAfter);
            reordered = before != w->parent->children;
        }
        hidden = wasVisible && !nowVisible;
        // Recorded now, because the focus and activation steps below may alter the active window.
        hidActive = hidden && S().active == hwnd;
        changed = moved || sized || reordered || wasVisible != nowVisible;
        // Activation needs an explicit SWP_SHOWWINDOW; a plain move or z-order change does not
        // activate.
        activate = nowVisible && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && IsTopLevel(w) &&
                   !(w->exStyle & WS_EX_NOACTIVATE);
        if (changed && !(flags & SWP_NOREDRAW)) {
            exposed = oldScreen;
            if (nowVisible) {
                InvalidateTree(w);  // it and everything in it paint anew
            }
        }
        // The flags reported to the window describe what really happened: a move to the current
        // position is reported with SWP_NOMOVE even if the caller did not pass it.
        UINT wpFlags = flags & ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
        wpFlags |= moved ? 0 : SWP_NOMOVE;
        wpFlags |= sized ? 0 : SWP_NOSIZE;
        wp = WINDOWPOS{hwnd, insertAfter, nr.left, nr.top, nr.right - nr.left, nr.bottom - nr.top, wpFlags};
    }
    if (!jux::user::Empty(exposed)) {
        InvalidateScreenArea(exposed);
    }
    if (hidden) {
        DropFocusFrom(hwnd);
    }
    if (hidActive) {
        // The next window comes forward, and with it its title on the task bar.
        ActivateNextTopLevel(hwnd);
    }
    if (changed) {
        // wp is on this stack frame, so a handler must not keep the pointer after it returns.
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    if (activate) {
        SetActiveWindow(hwnd);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Without SWP_NOZORDER the null insertAfter would be taken as a z-order request.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // Neither shows nor activates the window, since SWP_SHOWWINDOW is not passed; a hidden window
    // stays hidden.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    bool wasVisible;
    bool topLevel;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || w->isDesktop) {
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(w);
    }
    if (cmdShow == SW_HIDE) {
        if (!wasVisible) {
            return FALSE;
        }
        // Sent while the window is still visible, ahead of the style change. If the handler
        // destroys the window, SetWindowPos finds no handle and does nothing.
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    if (!wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    // Child windows are shown without activation, whatever the command.
    if (cmdShow == SW_SHOWNA || cmdShow == SW_SHOWNOACTIVATE || cmdShow == SW_SHOWMINNOACTIVE || !topLevel) {
        flags |= SWP_NOACTIVATE;
    }
    RECT r{};
    // Clearing the two flags makes the work area take effect. For other commands r stays zero and
    // is ignored because both flags are set. The work area can be used directly, as a top-level
    // window's parent coordinates are screen coordinates.
    if ((cmdShow == SW_MAXIMIZE || cmdShow == SW_SHOWMAXIMIZED) && topLevel) {
        r = jux::display::CScreen::Get().WorkArea();
        flags &= ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    return wasVisible;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || !rect) {
        return FALSE;
    }
    *rect = WindowRectOnScreen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || !rect) {
        return FALSE;
    }
    *rect = ClientRectOf(w);
    return TRUE;
}

// Converts in place; ScreenToClient subtracts the same origin, so the two undo each other while
// the window stays put.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || !point) {
        return FALSE;
    }
    POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || !point) {
        return FALSE;
    }
    POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Guard lock(S().Lock());
    // A null handle means the desktop, whose client origin is 0,0, so it stands for screen
    // coordinates. An unknown handle gives 0 and leaves the points untouched.
    Window* a = from ? S().Find(from) : S().Desktop();
    Window* b = to ? S().Find(to) : S().Desktop();
    if (!a || !b) {
        return 0;
    }
    POINT oa = ClientOriginOnScreen(a);
    POINT ob = ClientOriginOnScreen(b);
    // With origins 20,30 and 5,50 the shift is 15,-20, so point 1,1 becomes 16,-19.
    int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Each shift is packed into 16 bits, -20 as 0xFFEC, so callers must read the halves as signed.
    // Zero is also the result for two windows with the same origin.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT point) {
    Guard lock(S().Lock());
    Window* w = HitTest(point);
    return w ? w->hwnd : nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Guard lock(S().Lock());
    Window* p = S().Find(parent);
    if (!p) {
        return nullptr;
    }
    POINT o = ClientOriginOnScreen(p);
    POINT screen{point.x + o.x, point.y + o.y};
    if (!Contains(Offset(ClientRectOf(p), o.x, o.y), screen)) {
        return nullptr;
    }
    // Children are ordered top first, so the first hit is the uppermost. Only direct children are
    // tested, and hidden or disabled ones count as well.
    for (Window* c : p->children) {
        if (Contains(WindowRectOnScreen(c), screen)) {
            return c->hwnd;
        }
    }
    return parent;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Already in the requested state: return without sending WM_ENABLE. Enabling an enabled
        // window compares false with false and stops here.
        if (wasDisabled == !enable) {
            return wasDisabled;
        }
        if (enable) {
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
        }
    }
    // The disabled bit is already set and the lock released when the focus moves away; WM_ENABLE
    // follows afterwards.
    if (!enable) {
        DropFocusFrom(hwnd);
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    // Looks at the window's own bit only; a disabled parent does not make its children report
    // disabled.
    return w && !(w->style & WS_DISABLED);
}
