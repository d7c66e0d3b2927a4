// The active (foreground) window, the focus and the stylus capture.
#include "../../display/src/CScreen.h"
#include "WindowProcs.h"
#include "ZOrder.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

// Callers may pass a handle with its low bit set ("with its owned windows").
HWND Untag(HWND hwnd) {
    // Clears the two lowest bits, so 0x1001 and 0x1003 both become 0x1000.
    return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~static_cast<uintptr_t>(3));
}

// A hidden top-level window never takes the foreground from a shown one: the
// title bar and the soft keys would belong to a window nobody sees. Under
// the lock.
bool KeptOutOfForeground(const Window* top) {
    // A hidden window is still let through when it is already active, or when no visible window is
    // active that it could displace.
    if ((top->style & WS_VISIBLE) || S().active == top->hwnd) {
        return false;
    }
    const Window* active = S().active ? S().Find(S().active) : nullptr;
    return active && (active->style & WS_VISIBLE);
}

}  // namespace

namespace jux::user {

// Hands activation on from `except`. The first child of the desktop that is visible, enabled, not
// being destroyed and activatable wins; windows owned by `except` are passed over.
void ActivateNextTopLevel(HWND except) {
    HWND next = nullptr;
    {
        Guard lock(S().Lock());
        auto self = CMessageQueue::Current();
        for (Window* w : S().Desktop()->children) {
            if (w->hwnd != except && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying &&
                !(w->exStyle & WS_EX_NOACTIVATE) && w->owner != except) {
                next = w->hwnd;
                break;
            }
        }
        // With no candidate, the active window is cleared only if it is still `except`; an
        // activation made elsewhere in the meantime stays.
        if (!next) {
            if (S().active == except) {
                S().active = nullptr;
                S().foreground = nullptr;
                jux::display::CScreen::Get().MarkTaskBarDirty();
            }
            return;
        }
        Window* w = S().Find(next);
        if (w->queue != self) {
            // Another thread's window: it is told without waiting for it,
            // which may be waiting for this thread to end.
            S().active = next;
            S().foreground = next;
            jux::display::CScreen::Get().MarkTaskBarDirty();
            // Focus may stay on the new window or inside it, but not in a window outside it.
            if (S().focus && S().focus != next && !IsChild(next, S().focus)) {
                S().focus = nullptr;
            }
        }
    }
    // `next` is active already, either set above or from before. SetActiveWindow would see no
    // change and send nothing, so the message is sent from here, without waiting.
    if (GetActiveWindow() == next) {
        SendNotifyMessageW(next, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(except));
        return;
    }
    SetActiveWindow(next);
}

}  // namespace jux::user

// Returns the previously active window. Null can mean a refusal, but also that no window was
// active before.
HWND SetActiveWindow(HWND hwnd) {
    hwnd = Untag(hwnd);
    HWND old;
    HWND top;
    bool raise;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || w->isDesktop) {
            return nullptr;
        }
        Window* t = TopLevelOf(w);
        if (KeptOutOfForeground(t)) {
            return nullptr;
        }
        top = t->hwnd;
        old = S().active;
        // Worked out even when the window is active already, so activating it again still brings
        // it to the front of its siblings.
        raise = t->parent && t->parent->children.front() != t;
        if (old != top) {
            S().active = top;
            S().foreground = top;
            jux::display::CScreen::Get().MarkTaskBarDirty();
        }
    }
    // Outside the lock: the window may belong to another thread.
    if (raise) {
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (old == top) {
        return old;
    }
    // The old window is told before the new one. It is checked again because nothing keeps it
    // alive once the lock is released.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    }
    SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow() {
    Guard lock(S().Lock());
    return S().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    // TRUE says that the window exists, not that it became active: the result of SetActiveWindow
    // is dropped.
    return IsWindow(Untag(hwnd)) && (SetActiveWindow(hwnd), TRUE);
}

HWND GetForegroundWindow() {
    Guard lock(S().Lock());
    return S().foreground;
}

// Activates the window's top-level parent first, then moves the focus and tells both sides. A null
// handle skips activation and just clears the focus.
HWND SetFocus(HWND hwnd) {
    if (hwnd) {
        HWND top;
        {
            Guard lock(S().Lock());
            Window* w = S().Find(hwnd);
            if (!w || w->isDesktop || (w->style & WS_DISABLED)) {
                return nullptr;
            }
            Window* t = TopLevelOf(w);
            if (KeptOutOfForeground(t)) {
                return nullptr;  // the focus stays where the user sees it
            }
            top = t->hwnd;
            // Null here means that no activation is needed, because the top-level window is active
            // already.
            if (S().active == top) {
                top = nullptr;
            }
        }
        if (top) {
            SetActiveWindow(top);
        }
    }
    HWND old;
    {
        Guard lock(S().Lock());
        // Activation sent messages with the lock released, and a handler may have destroyed the
        // window, so it is looked up again.
        if (hwnd && !S().Find(hwnd)) {
            return nullptr;
        }
        old = S().focus;
        if (old == hwnd) {
            return old;
        }
        S().focus = hwnd;
    }
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The WM_KILLFOCUS handler may have moved the focus on; a window that no longer has it is not
    // told that it does.
    if (hwnd && GetFocus() == hwnd) {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    Guard lock(S().Lock());
    return S().focus;
}

HWND SetCapture(HWND hwnd) {
    HWND old;
    {
        Guard lock(S().Lock());
        if (!S().Find(hwnd)) {
            return nullptr;
        }
        old = S().capture;
        S().capture = hwnd;
    }
    // Capturing again for the same window sends nothing. Otherwise the loser gets the new owner's
    // handle in lParam.
    if (old && old != hwnd) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        Guard lock(S().Lock());
        old = S().capture;
        // Cleared before the message goes out, so the handler finds the capture already gone and
        // can take it anew.
        S().capture = nullptr;
    }
    if (old) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    Guard lock(S().Lock());
    return S().capture;
}
