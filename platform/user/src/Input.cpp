// Stylus and key events from the display, routed to the windows, and the
// key state they leave behind.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

#include "../../display/src/CScreen.h"
#include "KeyboardHooks.h"
#include "jux/TapAndHold.h"
#include "Rects.h"
#include "ScrollBars.h"
#include "WindowProcs.h"
#include "ZOrder.h"

using namespace jux::user;

namespace {

// Turns stylus, wheel, key and character events into messages posted to the queue of the target
// window's thread. Stylus events go to the window with the capture, else to the task bar or the
// window under the point; keys pass the keyboard hooks, then go to the focus window or, without
// one, the active window. Key state is kept twice: g_keys follows the input as it arrives, t_keys
// follows the key messages a thread has taken. A press also starts a timer that can turn it into a
// context-menu message.
CUserState& S() { return CUserState::Get(); }

// Per key: bit 0x80 down, bit 0x01 toggled.
std::array<std::atomic<uint8_t>, 256> g_keys{};
// The state as of the last key message this thread took from its queue.
thread_local std::array<uint8_t, 256> t_keys{};
// The last stylus position on the screen; key and character messages carry it as their point.
std::atomic<int32_t> g_cursorX{0};
std::atomic<int32_t> g_cursorY{0};

std::mutex g_clickLock;
// The previous press, against which the next one is tested for a double tap.
HWND g_lastDownWindow = nullptr;
DWORD g_lastDownTime = 0;
POINT g_lastDownPoint{};
bool g_taskBarPress = false;
// A press on a scroll bar holds the stylus for its window until it is lifted.
HWND g_barCapture = nullptr;

// Tap-and-hold: a press that stays put becomes WM_CONTEXTMENU for its window.
constexpr UINT kHoldMs = 700;
// The press being timed. The queue is kept with the timer id because the timer must be killed on
// the queue that set it.
struct Hold {
    HWND hwnd = nullptr;
    POINT pt{};
    UINT_PTR timer = 0;
    std::shared_ptr<CMessageQueue> queue;
};
Hold g_hold;  // guarded by g_clickLock

// The caller holds g_clickLock. With nothing armed this does no harm.
void CancelHold() {
    if (g_hold.queue && g_hold.timer) {
        g_hold.queue->KillTimer(nullptr, g_hold.timer);
    }
    g_hold = Hold{};
}

void OnHoldTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // A lift that the display holds for the loop ends the press before it
    // counts as held: the press is judged by the input's own times.
    if (auto q = CMessageQueue::Current()) {
        // Must come before g_clickLock is taken: a lift delivered here reaches TrackHold, which
        // takes that lock itself.
        q->PumpDisplayInput();
    }
    HWND target;
    POINT pt;
    {
        std::lock_guard lock(g_clickLock);
        // The queue is compared too, as a timer id means something only within its own queue.
        if (g_hold.timer != id || g_hold.queue != CMessageQueue::Current()) {
            return;  // lifted, moved or pressed anew meanwhile
        }
        target = g_hold.hwnd;
        pt = g_hold.pt;
        // Clears g_hold, so the target and point are copied first; it also stops the timer from
        // firing again.
        CancelHold();
    }
    if (target && IsWindow(target)) {
        PostMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    }
}

// A client-area press arms the timer on the target's queue. Small moves leave it running; a larger
// move, a lift or a press outside the client area cancels it.
void TrackHold(UINT msg, HWND target, POINT pt, bool client, DWORD time) {
    std::lock_guard lock(g_clickLock);
    if (msg == WM_LBUTTONDOWN && client) {
        CancelHold();
        std::shared_ptr<CMessageQueue> q;
        {
            Guard guard(S().Lock());
            if (Window* w = S().Find(target)) {
                q = w->queue;
            }
        }
        if (q) {
            // Due kHoldMs after the press itself, however late it came.
            const LONG late = static_cast<LONG>(CMessageQueue::Now() - time);
            // A press handled 200 ms late waits 500 ms more; one handled 900 ms late waits 0. A
            // time slightly ahead of the clock still waits no more than 700.
            const UINT wait = static_cast<UINT>(std::clamp<LONG>(static_cast<LONG>(kHoldMs) - late, 0, kHoldMs));
            g_hold = Hold{target, pt, q->SetTimer(nullptr, 0, wait, OnHoldTimer), q};
        }
        return;
    }
    int slop = GetSystemMetrics(SM_CXDOUBLECLK);
    if (msg != WM_MOUSEMOVE || std::abs(pt.x - g_hold.pt.x) > slop || std::abs(pt.y - g_hold.pt.y) > slop) {
        CancelHold();
    }
}

// The toggle bit flips only when an up key goes down, so repeats leave it alone: 0x00 becomes 0x81
// on press, 0x01 on release, 0x80 on the next press.
uint8_t Pressed(uint8_t v, bool down) {
    if (down) {
        return static_cast<uint8_t>(((v & 0x80) ? v : v ^ 0x01) | 0x80);
    }
    return static_cast<uint8_t>(v & ~0x80);
}

void SetKey(UINT vk, bool down) {
    if (vk < 256) {
        g_keys[vk] = Pressed(g_keys[vk].load(), down);
    }
}

// Messages carry the shared code of a left/right pair, as on the device.
UINT Generic(UINT vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

// The combined state of a left/right pair.
void SetPair(UINT vk, bool down) {
    SetKey(vk, down);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) {
        // Lifting the left key while the right one is held keeps the shared code down.
        SetKey(VK_SHIFT, down || (g_keys[vk == VK_LSHIFT ? VK_RSHIFT : VK_LSHIFT] & 0x80));
    } else if (vk == VK_LCONTROL || vk == VK_RCONTROL) {
        SetKey(VK_CONTROL, down || (g_keys[vk == VK_LCONTROL ? VK_RCONTROL : VK_LCONTROL] & 0x80));
    } else if (vk == VK_LMENU || vk == VK_RMENU) {
        SetKey(VK_MENU, down || (g_keys[vk == VK_LMENU ? VK_RMENU : VK_LMENU] & 0x80));
    }
}

HWND KeyTarget() {
    Guard lock(S().Lock());
    return S().focus ? S().focus : S().active;
}

// The queue is copied out under the lock and used after it; a message for a window that is gone is
// dropped.
void PostTo(HWND hwnd, const MSG& msg) {
    std::shared_ptr<CMessageQueue> q;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w) {
            return;
        }
        q = w->queue;
    }
    if (q) {
        q->Post(msg);
    }
}

}  // namespace

namespace jux::user {

void DeliverMouse(UINT msg, POINT pt, DWORD time) {
    g_cursorX = pt.x;
    g_cursorY = pt.y;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        SetKey(VK_LBUTTON, msg == WM_LBUTTONDOWN);
    }
    HWND target;
    HWND top = nullptr;
    int hit;
    POINT origin;
    bool doubleClicks;
    {
        Guard lock(S().Lock());
        HWND capture = S().capture;
        Window* w = capture ? S().Find(capture) : nullptr;
        if (!w) {
            bool onBar = jux::display::CScreen::Get().TaskBarShown() &&
                         pt.y < jux::display::CScreen::Get().TaskBarHeight();
            if (msg == WM_LBUTTONDOWN) {
                // The press decides for the whole stroke: once it starts on the bar, its moves and
                // lift stay with the bar even if the stylus leaves it.
                g_taskBarPress = onBar;
            }
            if (g_taskBarPress) {
                if (msg != WM_MOUSEMOVE) {
                    jux::display::CScreen::Get().TapTaskBar(pt, msg == WM_LBUTTONDOWN);
                }
                if (msg == WM_LBUTTONUP) {
                    g_taskBarPress = false;
                }
                return;
            }
            w = HitTest(pt);
            if (!w || (w->style & WS_DISABLED)) {
                return;
            }
        }
        target = w->hwnd;
        // Under capture, events count as client ones wherever the stylus is, so client coordinates
        // can be negative.
        hit = capture ? HTCLIENT : NonClientHit(w, pt);
        origin = ClientOriginOnScreen(w);
        doubleClicks = w->cls && (w->cls->style & CS_DBLCLKS);
        Window* t = TopLevelOf(w);
        if (msg == WM_LBUTTONDOWN && t && t->hwnd != S().active && !(t->exStyle & WS_EX_NOACTIVATE)) {
            top = t->hwnd;
        }
    }
    // Done without the state lock, since activation sends messages to windows, and before the
    // press is posted.
    if (top) {
        SetActiveWindow(top);
    }
    // A double tap is measured between the presses themselves, not between
    // the moments the loop reached them.
    const DWORD now = time;
    if (msg == WM_LBUTTONDOWN) {
        std::lock_guard lock(g_clickLock);
        int slop = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        // The unsigned difference stays right when the tick count wraps around.
        bool isDouble = doubleClicks && target == g_lastDownWindow && now - g_lastDownTime <= GetDoubleClickTime() &&
                        std::abs(pt.x - g_lastDownPoint.x) <= slop && std::abs(pt.y - g_lastDownPoint.y) <= slop;
        if (isDouble) {
            msg = WM_LBUTTONDBLCLK;
            // Forgetting the window makes a quick third tap a plain press, not a second double.
            g_lastDownWindow = nullptr;
        } else {
            g_lastDownWindow = target;
            g_lastDownTime = now;
            g_lastDownPoint = pt;
        }
    }
    if (msg == WM_LBUTTONDOWN && hit == HTVSCROLL) {
        Guard lock(S().Lock());
        S().capture = target;
        g_barCapture = target;
    }
    // The second press of a double tap can be held too, so it is tracked as a plain press.
    TrackHold(msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg, target, pt, hit == HTCLIENT, time);
    MSG m{target, msg, 0, 0, now, pt};
    if (hit == HTCLIENT) {
        m.wParam = (g_keys[VK_LBUTTON] & 0x80) ? MK_LBUTTON : 0;
        m.lParam = MAKELPARAM(static_cast<WORD>(pt.x - origin.x), static_cast<WORD>(pt.y - origin.y));
    } else {
        // The non-client codes run in the same order as the client ones: 0x201 - 0x200 + 0xA0
        // gives 0xA1, WM_NCLBUTTONDOWN.
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    }
    PostTo(target, m);
    if (msg == WM_LBUTTONUP && g_barCapture) {
        Guard lock(S().Lock());
        // Released only after the lift is posted, and only if no other window has taken the
        // capture since.
        if (S().capture == g_barCapture) {
            S().capture = nullptr;
        }
        g_barCapture = nullptr;
    }
}

void DeliverWheel(int delta, POINT pt) {
    HWND target = nullptr;
    {
        Guard lock(S().Lock());
        Window* w = HitTest(pt);
        if (w && !(w->style & WS_DISABLED)) {
            target = w->hwnd;
        }
    }
    if (!target) {
        // With no enabled window under the point, the wheel goes where keys go.
        target = KeyTarget();
    }
    if (target) {
        WORD keys = (g_keys[VK_LBUTTON] & 0x80) ? MK_LBUTTON : 0;
        // The cast to 16 bits keeps the sign: -120 travels as 0xFF88 in the high word.
        PostTo(target, MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))),
                           MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), CMessageQueue::Now(), pt});
    }
}

void DeliverKey(UINT vk, bool down, bool fromText, DWORD time) {
    // Must be read before SetPair changes it; it tells a repeat from a first press.
    bool wasDown = vk < 256 && (g_keys[vk] & 0x80);
    // Recorded before the hooks run, so a key that a hook eats still counts in GetAsyncKeyState.
    SetPair(vk, down);
    KBDLLHOOKSTRUCT info{vk, 0, down ? 0u : static_cast<DWORD>(LLKHF_UP), time, 0};
    if (RunKeyboardHooks(down ? WM_KEYDOWN : WM_KEYUP, &info)) {
        return;  // a hook ate the key
    }
    HWND target = KeyTarget();
    if (!target) {
        return;
    }
    // A first press gives 1, a repeat 0x40000001 and a release 0xC0000001.
    LPARAM lParam = 1;
    if (!down) {
        lParam |= static_cast<LPARAM>(0xC0000000u);
    } else if (wasDown) {
        lParam |= static_cast<LPARAM>(0x40000000u);
    }
    if (fromText) {
        // This bit makes TranslateMessage skip the key, whose text arrives on its own.
        lParam |= 1 << 25;
    }
    PostTo(target, MSG{target, down ? static_cast<UINT>(WM_KEYDOWN) : static_cast<UINT>(WM_KEYUP), Generic(vk), lParam,
                       time, POINT{g_cursorX.load(), g_cursorY.load()}});
}

void DeliverChar(WCHAR ch) {
    HWND target = KeyTarget();
    if (target) {
        PostTo(target, MSG{target, WM_CHAR, ch, 1, CMessageQueue::Now(), POINT{g_cursorX.load(), g_cursorY.load()}});
    }
}

void NoteKeyMessage(const MSG& msg) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
         msg.message == WM_SYSKEYUP) &&
        msg.wParam < 256) {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        t_keys[msg.wParam] = Pressed(t_keys[msg.wParam], down);
    }
}

}  // namespace jux::user

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk >= 256) {
        return 0;
    }
    // The stylus button comes from the live table, because no key message records it in t_keys.
    uint8_t v = vk == VK_LBUTTON ? g_keys[VK_LBUTTON].load() : t_keys[static_cast<size_t>(vk)];
    // Down sets the sign bit, so callers can test for a value below 0.
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk >= 256) {
        return 0;
    }
    return static_cast<SHORT>((g_keys[static_cast<size_t>(vk)].load() & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    *point = POINT{g_cursorX.load(), g_cursorY.load()};
    return TRUE;
}

UINT GetDoubleClickTime() {
    return 500;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
    // Made-up keys take the same path as real ones, hooks included.
    DeliverKey(vk, !(flags & KEYEVENTF_KEYUP), false, CMessageQueue::Now());
}

void jux::CancelTapAndHold() {
    std::lock_guard lock(g_clickLock);
    CancelHold();
}
