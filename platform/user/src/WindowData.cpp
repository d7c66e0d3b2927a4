// Window longs, extra bytes and the window text.
#include <cstring>

#include "../../display/src/CScreen.h"
#include "WindowProcs.h"

using namespace jux::user;

namespace {

CUserState& S() { return CUserState::Get(); }

// Width of the extra-bytes slot at `index`: pointer-wide where it fits, else 32 bits.
size_t SlotSize(const Window* w, int index) {
    // Negative indexes that the callers' switches do not recognise end up here and get no slot.
    if (index < 0) {
        return 0;
    }
    auto i = static_cast<size_t>(index);
    // With 12 extra bytes and an 8-byte LONG_PTR, index 0 gives 8, index 8 gives 4 because 8 + 8
    // passes the end, and index 10 gives 0.
    if (i + sizeof(LONG_PTR) <= w->extra.size()) {
        return sizeof(LONG_PTR);
    }
    if (i + sizeof(LONG) <= w->extra.size()) {
        return sizeof(LONG);
    }
    return 0;
}

LONG_PTR ReadSlot(const Window* w, int index) {
    size_t n = SlotSize(w, index);
    if (n == sizeof(LONG_PTR)) {
        LONG_PTR v;
        // Copied bytewise because an index need not be aligned for the type.
        std::memcpy(&v, w->extra.data() + index, n);
        return v;
    }
    if (n == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, n);
        // The 32-bit value is sign-extended on return, so a stored -1 reads back as -1.
        return v;
    }
    return 0;
}

}  // namespace

// A return of 0 is ambiguous: the handle may be unknown, the slot absent, or the stored value
// zero.
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return 0;
    }
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWL_ID: return w->id;
        case GWL_USERDATA: return w->userData;
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        // A child answers with its parent. A window directly under the desktop answers with its
        // owner, so the desktop's handle is not exposed here.
        case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent && !w->parent->isDesktop ? w->parent->hwnd
                                                                                                   : w->owner);
        default: return ReadSlot(w, index);
    }
}

// Returns the previous value and works on the stored fields under the lock, without sending
// messages. The desktop cannot be changed.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w || w->isDesktop) {
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWL_STYLE: {
            old = static_cast<LONG_PTR>(w->style);
            // Visibility changes go through ShowWindow; the bit itself is kept.
            DWORD style = static_cast<DWORD>(value);
            bool vscroll = (style & WS_VSCROLL) != (w->style & WS_VSCROLL);
            w->style = style;
            // vbar.shown feeds ClientRectInParent, so flipping the style bit changes the client
            // width at once and the frame has to be repainted to match.
            if (vscroll) {
                w->vbar.shown = (style & WS_VSCROLL) != 0;
                InvalidateFrame(w);
            }
            return old;
        }
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWL_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            // A null procedure is ignored so that the window keeps a callable one; the current
            // procedure is still returned.
            if (value) {
                w->proc = reinterpret_cast<WNDPROC>(value);
            }
            return old;
        case GWL_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        default: {
            size_t n = SlotSize(w, index);
            // No room at this index: nothing is written, which keeps the copies below inside the
            // extra bytes.
            if (n == 0) {
                return 0;
            }
            old = ReadSlot(w, index);
            if (n == sizeof(LONG_PTR)) {
                std::memcpy(w->extra.data() + index, &value, n);
            } else {
                // Only the low 32 bits fit in a slot at the end of the extra bytes.
                auto v = static_cast<LONG>(value);
                std::memcpy(w->extra.data() + index, &v, n);
            }
            return old;
        }
    }
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    // Sent as a message so that the window's own procedure can handle the change; the result is
    // whatever that procedure answers. A null text is replaced first, so the procedure receives a
    // valid pointer.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) {
        return 0;
    }
    // Decided under the lock but used after it is released, because SendMessageW can run a window
    // procedure and those must not be called with the lock held.
    bool own;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            // Leaves a terminated string for callers that ignore the return value.
            buffer[0] = 0;
            return 0;
        }
        // Windows of the calling thread are asked by message, so a procedure that keeps its own
        // text can answer.
        own = w->queue == CMessageQueue::Current();
        if (!own) {
            // Another thread's window: its stored text, without waiting for it.
            int n = std::min(static_cast<int>(w->text.size()), maxCount - 1);
            std::memcpy(buffer, w->text.data(), static_cast<size_t>(n) * sizeof(WCHAR));
            buffer[n] = 0;
            return n;
        }
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

// Follows the same split as GetWindowTextW. The length excludes the terminator, so a buffer for
// the whole text needs one element more.
int GetWindowTextLengthW(HWND hwnd) {
    bool own;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return 0;
        }
        own = w->queue == CMessageQueue::Current();
        if (!own) {
            return static_cast<int>(w->text.size());
        }
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace jux::user {

// The default handling of WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
LRESULT DefTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text ? text : u"";
            // The task bar shows the title of the foreground top-level window, so other windows'
            // text changes leave it alone.
            if (IsTopLevel(w) && S().foreground == hwnd) {
                jux::display::CScreen::Get().MarkTaskBarDirty();
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            int max = static_cast<int>(wParam);
            if (!buffer || max <= 0) {
                return 0;
            }
            // One element is reserved for the terminator: "Hello" with a count of 5 gives "Hell"
            // and returns 4.
            int n = std::min(static_cast<int>(w->text.size()), max - 1);
            std::memcpy(buffer, w->text.data(), static_cast<size_t>(n) * sizeof(WCHAR));
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        default: return 0;
    }
}

}  // namespace jux::user
