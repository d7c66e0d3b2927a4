// Posting, sending and retrieving messages; timers.
#include <map>

#include "WindowProcs.h"
#include "winbase.h"

using namespace jux::user;

namespace {

// Builds the message calls on one CMessageQueue per thread. Posting finds the queue of the
// window's thread and adds to it. Sending calls the window procedure directly when the window
// belongs to the calling thread; otherwise it queues a SentMessage there and waits for the answer.
// Retrieving, waiting and timers are passed to a queue, and dispatch ends in CallWindow, which
// runs the procedure. The window-state lock covers only the lookups and is released before a
// procedure runs, so procedures can call back into these functions.
CUserState& S() { return CUserState::Get(); }

// Null for an unknown window and for the desktop, which makes posts, sends and timers aimed at
// them fail. The shared pointer keeps the queue alive after the lock is released.
std::shared_ptr<CMessageQueue> QueueOf(HWND hwnd) {
    Guard lock(S().Lock());
    Window* w = S().Find(hwnd);
    return w && !w->isDesktop ? w->queue : nullptr;
}

// A copy of the handles, so that a broadcast runs without the lock; a window destroyed meanwhile
// is simply not found.
std::vector<HWND> TopLevelWindows() {
    Guard lock(S().Lock());
    std::vector<HWND> list;
    for (Window* w : S().Desktop()->children) {
        list.push_back(w->hwnd);
    }
    return list;
}

std::optional<Clock::time_point> DeadlineAfter(DWORD ms) {
    // No value means a wait without limit.
    if (ms == INFINITE) {
        return std::nullopt;
    }
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Characters of keys on a phone keypad and a desktop keyboard: letters,
// digits and the few control keys.
WCHAR CharOfKey(UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) {
            // Ctrl with a letter gives its control code: C is 67 - 65 + 1 = 3.
            return static_cast<WCHAR>(vk - 'A' + 1);
        }
        // Key codes equal the capitals, and small letters lie 32 higher: 65 becomes 97.
        return static_cast<WCHAR>(shift ? vk : vk + 32);
    }
    if (vk >= '0' && vk <= '9' && !ctrl) {
        return static_cast<WCHAR>(vk);
    }
    switch (vk) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return u' ';
        default: return 0;
    }
}

}  // namespace

namespace jux::user {

LRESULT CallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        Guard lock(S().Lock());
        Window* w = S().Find(hwnd);
        if (!w || w->isDesktop) {
            return 0;
        }
        // Copied under the lock and called outside it; a window already gone answers 0.
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace jux::user

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        // An error gives -1, distinct from the 0 that stands for WM_QUIT.
        return -1;
    }
    CMessageQueue::Current()->Next(msg, Filter{hwnd, filterMin, filterMax}, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    MSG local;
    if (!msg) {
        // A caller that passes null learns only whether a message is there.
        msg = &local;
    }
    return CMessageQueue::Current()->Next(msg, Filter{hwnd, filterMin, filterMax}, (removeMsg & PM_REMOVE) != 0,
                                          false)
               ? TRUE
               : FALSE;
}

BOOL WaitMessage() {
    CMessageQueue::Current()->WaitForInput(std::nullopt);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    // Keys whose text arrives on its own (typed on a desktop keyboard) make no character here.
    if (msg->lParam & (1 << 25)) {
        return FALSE;
    }
    WCHAR ch = CharOfKey(static_cast<UINT>(msg->wParam));
    if (!ch) {
        return FALSE;
    }
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto q = msg->hwnd ? QueueOf(msg->hwnd) : CMessageQueue::Current();
    // The character keeps the key's time, position and flags.
    return q && q->Post(MSG{msg->hwnd, charMsg, ch, msg->lParam, msg->time, msg->pt}, true);
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    // A timer with its own procedure is run here and bypasses the window, so it also works with no
    // window, as the tap-and-hold timer does.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) {
        return 0;
    }
    return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) {
            PostMessageW(h, msg, wParam, lParam);
        }
        return TRUE;
    }
    // A null window means the calling thread's own queue.
    std::shared_ptr<CMessageQueue> q = hwnd ? QueueOf(hwnd) : CMessageQueue::Current();
    if (!q) {
        return FALSE;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    return q->Post(MSG{hwnd, msg, wParam, lParam, CMessageQueue::Now(), cursor}) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto q = CMessageQueue::ForThread(threadId);
    return q && q->Post(MSG{nullptr, msg, wParam, lParam, CMessageQueue::Now(), {}}) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    CMessageQueue::Current()->PostQuit(exitCode);
}

namespace {

// Sends to a window of any thread; false when it did not answer in time.
bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::optional<Clock::time_point> deadline,
          LRESULT* result) {
    *result = 0;
    // A missing window fails at once, with the result left at 0.
    auto target = QueueOf(hwnd);
    if (!target) {
        return false;
    }
    auto self = CMessageQueue::Current();
    // Must be a direct call: a thread waiting on its own queue would wait for itself. The deadline
    // plays no part here.
    if (target == self) {
        *result = CallWindow(hwnd, msg, wParam, lParam);
        return true;
    }
    // Shared with the receiving queue, so it stays valid there if the deadline ends this call
    // first.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->msg = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    if (!target->SendAndWait(sent, deadline)) {
        return false;
    }
    *result = sent->result;
    return true;
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) {
            // Windows are sent to one after another with no time limit, and their answers are
            // dropped.
            Send(h, msg, wParam, lParam, std::nullopt, &result);
        }
        return 0;
    }
    Send(hwnd, msg, wParam, lParam, std::nullopt, &result);
    return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            PDWORD_PTR result) {
    LRESULT r = 0;
    bool ok = Send(hwnd, msg, wParam, lParam, DeadlineAfter(timeoutMs), &r);
    if (result) {
        *result = static_cast<DWORD_PTR>(r);
    }
    return ok ? 1 : 0;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto target = QueueOf(hwnd);
    if (!target) {
        return FALSE;
    }
    // On the caller's own thread the procedure has finished when this returns; for other threads
    // the message is only queued.
    if (target == CMessageQueue::Current()) {
        CallWindow(hwnd, msg, wParam, lParam);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->msg = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->noReply = true;
    return target->EnqueueSend(sent) ? TRUE : FALSE;
}

BOOL InSendMessage() {
    return CMessageQueue::Current()->InSend() ? TRUE : FALSE;
}

BOOL ReplyMessage(LRESULT) {
    return FALSE;
}

DWORD GetQueueStatus(UINT flags) {
    return CMessageQueue::Current()->HasInput(flags) ? (flags << 16) : 0;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags) {
    if (count > 0 && !handles) {
        return WAIT_FAILED;
    }
    auto q = CMessageQueue::Current();
    auto deadline = DeadlineAfter(timeoutMs);
    // Handles are looked at first, then input, then the deadline, so a timeout of 0 still checks
    // both once.
    for (;;) {
        if (count > 0) {
            // The zero timeout makes this a mere look; a failure is returned just like a signalled
            // handle.
            DWORD r = WaitForMultipleObjects(count, handles, (flags & MWMO_WAITALL) ? TRUE : FALSE, 0);
            if (r != WAIT_TIMEOUT) {
                return r;
            }
        }
        if (q->HasInput(wakeMask)) {
            // The index after the last handle means input: with 2 handles it is WAIT_OBJECT_0 + 2.
            return WAIT_OBJECT_0 + count;
        }
        auto now = Clock::now();
        if (deadline && now >= *deadline) {
            return WAIT_TIMEOUT;
        }
        // Kernel objects cannot wake a message wait: look at them again shortly.
        std::optional<Clock::time_point> until = deadline;
        if (count > 0) {
            auto slice = now + std::chrono::milliseconds(5);
            // Waits at most 5 ms at a time but never past the deadline: 12 ms left become waits of
            // about 5, 5 and 2. Without handles it waits the full time.
            until = deadline && *deadline < slice ? *deadline : slice;
        }
        q->WaitForInput(until);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL, DWORD timeoutMs, DWORD wakeMask) {
    return MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, wakeMask, 0);
}

DWORD GetMessagePos() {
    MSG m = CMessageQueue::Current()->LastMessage();
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() {
    return static_cast<LONG>(CMessageQueue::Current()->LastMessage().time);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::mutex lock;
    static auto* names = new std::map<std::u16string, UINT>();
    if (!name || !*name) {
        return 0;
    }
    std::lock_guard guard(lock);
    // Names that differ only in case share one id.
    auto key = LowerName(name);
    auto it = names->find(key);
    if (it != names->end()) {
        return it->second;
    }
    // Ids count up from 0xC000 in order of first use, so the second new name gets 0xC001. Entries
    // are never removed, which keeps each id unique.
    UINT id = 0xC000 + static_cast<UINT>(names->size());
    (*names)[key] = id;
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    // A window's timer lives in the queue of the window's thread, whichever thread sets it.
    std::shared_ptr<CMessageQueue> q = hwnd ? QueueOf(hwnd) : CMessageQueue::Current();
    return q ? q->SetTimer(hwnd, id, elapseMs, proc) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    // Picks the queue as SetTimer does, so a timer set without a window must be killed from the
    // thread that set it.
    std::shared_ptr<CMessageQueue> q = hwnd ? QueueOf(hwnd) : CMessageQueue::Current();
    return q && q->KillTimer(hwnd, id) ? TRUE : FALSE;
}
