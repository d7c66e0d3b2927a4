/*
 * Gives each thread a queue that collects posted messages, sends from other threads, a quit flag
 * and timers, and lets the thread sleep until one of them needs attention. Producers change the
 * queue under its mutex and then raise a generation counter; a sleeper remembers the counter
 * before it looks, so a wake-up between looking and sleeping is not lost. A cross-thread send sits
 * in the receiver's queue while the sender waits on its own queue and keeps serving sends, which
 * lets two threads send to each other without deadlock. The display thread sleeps in the display's
 * event wait whenever that is available, so waking it takes an extra call.
 */
#include "CMessageQueue.h"

#include <algorithm>
#include <unordered_map>

#include "DisplayLink.h"
#include "winbase.h"
#include "WindowProcs.h"

namespace jux::user {

namespace {

// Guards the map from thread id to queue. The map holds weak pointers, so being listed does not
// keep a queue alive.
std::mutex g_queuesLock;
std::unordered_map<DWORD, std::weak_ptr<CMessageQueue>>& Queues() {
    static auto* queues = new std::unordered_map<DWORD, std::weak_ptr<CMessageQueue>>();
    return *queues;
}

// Ends the thread's queue when the thread ends: its windows are destroyed
// and senders stop waiting.
struct QueueHolder {
    std::shared_ptr<CMessageQueue> queue;
    ~QueueHolder() {
        if (queue) {
            // The windows go first, while the queue is still open and can take messages; Shutdown
            // then closes it and releases the waiting senders.
            DestroyThreadWindows(queue.get());
            queue->Shutdown();
        }
    }
};
thread_local QueueHolder t_holder;

// True while this thread hands the display's events to the windows.
thread_local bool t_inDisplayWait = false;
struct InDisplayWait {
    // The earlier value is restored on exit, so leaving a nested wait does not clear the flag of
    // the outer one.
    const bool outer = t_inDisplayWait;
    InDisplayWait() { t_inDisplayWait = true; }
    ~InDisplayWait() { t_inDisplayWait = outer; }
};

}  // namespace

bool Filter::Matches(HWND h, UINT msg) const {
    if (hwnd && hwnd != h) {
        return false;
    }
    // Zero for both bounds accepts every message; otherwise both ends are included. With min 0x100
    // and max 0x108, 0x108 passes and 0x109 does not.
    if (min == 0 && max == 0) {
        return true;
    }
    return msg >= min && msg <= max;
}

CMessageQueue::CMessageQueue(DWORD threadId) : m_threadId(threadId) {}

DWORD CMessageQueue::CurrentThreadId() {
    return GetCurrentThreadId();
}

DWORD CMessageQueue::Now() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

std::shared_ptr<CMessageQueue> CMessageQueue::Current() {
    if (!t_holder.queue) {
        auto queue = std::make_shared<CMessageQueue>(CurrentThreadId());
        std::lock_guard lock(g_queuesLock);
        Queues()[queue->ThreadId()] = queue;
        t_holder.queue = queue;
    }
    return t_holder.queue;
}

// Returns null for a thread that has no queue or whose queue is already gone; unlike Current, it
// does not make one.
std::shared_ptr<CMessageQueue> CMessageQueue::ForThread(DWORD threadId) {
    std::lock_guard lock(g_queuesLock);
    auto it = Queues().find(threadId);
    return it == Queues().end() ? nullptr : it->second.lock();
}

bool CMessageQueue::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void CMessageQueue::Shutdown() {
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Moved out so that the sends are answered without holding this mutex: Complete locks the
        // sender's queue, and two queues closing at once could otherwise wait for each other.
        pending.swap(m_sends);
        m_posted.clear();
        m_timers.clear();
    }
    for (auto& sent : pending) {
        Complete(sent, 0);
    }
    std::lock_guard lock(g_queuesLock);
    auto it = Queues().find(m_threadId);
    // A thread id can be reused, so the entry is removed only if it still refers to this queue.
    if (it != Queues().end() && it->second.lock().get() == this) {
        Queues().erase(it);
    }
}

void CMessageQueue::Wake() {
    {
        std::lock_guard lock(m_mutex);
        // Counted up even when the owner itself calls, because Next compares the counter to notice
        // work added while it was looking.
        ++m_generation;
    }
    if (CurrentThreadId() == m_threadId) {
        return;  // the owner is running, not waiting
    }
    m_cv.notify_all();
    if (IsDisplayThreadId(m_threadId)) {
        WakeDisplay();
    }
}

bool CMessageQueue::Post(const MSG& msg, bool front) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        if (front) {
            // A message put at the front is not merged with others.
            m_posted.push_front(msg);
        } else if (msg.message == WM_MOUSEMOVE && !m_posted.empty() && m_posted.back().message == WM_MOUSEMOVE &&
            m_posted.back().hwnd == msg.hwnd) {
            // Only the last entry is considered. Move, button down, move for one window stays
            // three messages, so the click keeps its position.
            m_posted.back() = msg;  // moves merge into the latest one
        } else {
            m_posted.push_back(msg);
        }
    }
    Wake();
    return true;
}

void CMessageQueue::PostQuit(int code) {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_quitCode = code;
    }
    Wake();
}

bool CMessageQueue::EnqueueSend(const std::shared_ptr<SentMessage>& sent) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        m_sends.push_back(sent);
    }
    Wake();
    return true;
}

// Stores the result under the sender's mutex, the one WaitReply holds when it reads `done`.
// Raising the sender's counter makes its wait condition true.
void CMessageQueue::Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
    if (sent->noReply || !sent->sender) {
        return;
    }
    {
        std::lock_guard lock(sent->sender->m_mutex);
        sent->result = result;
        sent->done = true;
        ++sent->sender->m_generation;
    }
    sent->sender->m_cv.notify_all();
    if (IsDisplayThreadId(sent->sender->m_threadId)) {
        WakeDisplay();
    }
}

bool CMessageQueue::ServeSends() {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sends.empty()) {
                return any;
            }
            sent = m_sends.front();
            // Taken out before it runs. From here on Withdraw fails, and the sender has to wait
            // for the answer.
            m_sends.pop_front();
            ++m_inSend;
        }
        any = true;
        // Runs without the mutex, since a window procedure may post, set timers or serve further
        // sends on this same queue. Such nesting is why m_inSend is a count and not a flag.
        LRESULT result = sent->call ? sent->call() : CallWindow(sent->hwnd, sent->msg, sent->wParam, sent->lParam);
        {
            std::lock_guard lock(m_mutex);
            --m_inSend;
        }
        Complete(sent, result);
    }
}

std::optional<LRESULT> CMessageQueue::RunOnThread(std::function<LRESULT()> call, UINT timeoutMs) {
    auto self = Current();
    // On the queue's own thread the call runs directly, and the timeout plays no part.
    if (self.get() == this) {
        return call();
    }
    auto sent = std::make_shared<SentMessage>();
    sent->call = std::move(call);
    sent->sender = self;
    if (!SendAndWait(sent, Clock::now() + std::chrono::milliseconds(timeoutMs))) {
        return std::nullopt;
    }
    return sent->result;
}

bool CMessageQueue::SendAndWait(const std::shared_ptr<SentMessage>& sent, std::optional<Clock::time_point> deadline) {
    if (!EnqueueSend(sent)) {
        return false;
    }
    // Two queues are involved: `this` belongs to the receiver, `self` to the sender.
    // `sent->sender` must therefore be set, and be the calling thread's queue.
    CMessageQueue& self = *sent->sender;
    if (self.WaitReply(sent, deadline)) {
        return true;
    }
    // Success means that the receiver had not started, so the send will not run at all.
    if (Withdraw(sent)) {
        return false;
    }
    // Taken before the deadline: the receiver may be using the sender's data.
    return self.WaitReply(sent, std::nullopt);
}

bool CMessageQueue::Withdraw(const std::shared_ptr<SentMessage>& sent) {
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_sends.begin(), m_sends.end(), sent);
    if (it == m_sends.end()) {
        return false;
    }
    m_sends.erase(it);
    return true;
}

bool CMessageQueue::WaitReply(const std::shared_ptr<SentMessage>& sent, std::optional<Clock::time_point> deadline) {
    for (;;) {
        // Served on every round, because the receiver may itself be waiting for an answer from
        // this thread.
        ServeSends();
        std::unique_lock lock(m_mutex);
        if (sent->done) {
            return true;
        }
        // A send can arrive after ServeSends returned and before the lock was taken; sleeping now
        // would leave its sender waiting.
        if (!m_sends.empty()) {
            continue;
        }
        if (deadline && Clock::now() >= *deadline) {
            return false;
        }
        // Read under the same lock as the checks above, so a reply that comes later is bound to
        // change it.
        uint64_t seen = m_generation;
        Block(lock, seen, deadline);
    }
}

bool CMessageQueue::PumpDisplayInput() {
    // Not from inside the delivery of an event (a window told of an
    // activation may look at its queue): the events would change order.
    if (t_inDisplayWait || !IsDisplayThreadId(m_threadId) || CurrentThreadId() != m_threadId ||
        !DisplayWaitsForEvents()) {
        return false;
    }
    InDisplayWait waiting;
    // A timeout of 0 only polls. The true returned below means that the display was looked at, not
    // that an event came.
    WaitDisplayEvents(0);
    return true;
}

// Entered and left with the lock held, though it is released during the wait. A return does not
// prove that anything arrived, so WaitReply and Next go round and check again.
void CMessageQueue::Block(std::unique_lock<std::mutex>& lock, uint64_t seen,
                          std::optional<Clock::time_point> deadline) {
    if (IsDisplayThreadId(m_threadId) && DisplayWaitsForEvents()) {
        lock.unlock();
        int ms = 250;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            // The wait is cut to at most 250 ms and never goes negative: 900 ms left gives 250, 40
            // gives 40, and a deadline 5 ms past gives 0.
            ms = static_cast<int>(std::clamp<long long>(left, 0, ms));
        }
        InDisplayWait waiting;
        WaitDisplayEvents(ms);
        lock.lock();
        return;
    }
    // Filters out spurious wake-ups, and returns at once if the counter moved before the wait
    // began.
    auto ready = [&] { return m_generation != seen; };
    if (deadline) {
        m_cv.wait_until(lock, *deadline, ready);
    } else {
        m_cv.wait(lock, ready);
    }
}

// Takes the oldest message that passes the filter and leaves earlier ones that don't in place. The
// caller holds m_mutex, as it does for NextTimerDue and TakeTimer.
bool CMessageQueue::TakePosted(MSG* out, const Filter& filter, bool remove) {
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (filter.Matches(it->hwnd, it->message)) {
            *out = *it;
            if (remove) {
                m_posted.erase(it);
            }
            return true;
        }
    }
    return false;
}

std::optional<Clock::time_point> CMessageQueue::NextTimerDue() {
    std::optional<Clock::time_point> next;
    for (auto& t : m_timers) {
        if (!next || t.due < *next) {
            next = t.due;
        }
    }
    return next;
}

bool CMessageQueue::TakeTimer(MSG* out, const Filter& filter, bool remove) {
    auto now = Clock::now();
    for (auto& t : m_timers) {
        if (t.due <= now && filter.Matches(t.hwnd, WM_TIMER)) {
            *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), Now(), {}};
            if (remove) {
                // Counted from now and not from the missed due time, so late ticks collapse into
                // one: a 100 ms timer first looked at after 350 ms fires once and is next due at
                // 450. Without `remove` it stays due.
                t.due = now + std::chrono::milliseconds(t.elapse);
            }
            return true;
        }
    }
    return false;
}

// Looks in a fixed order: sends, posted messages, quit, painting, display input, timers. Each
// `continue` starts again from the top, so that newly arrived work of higher rank goes first.
bool CMessageQueue::Next(MSG* out, const Filter& filter, bool remove, bool wait,
                         std::optional<Clock::time_point> deadline) {
    for (;;) {
        ServeSends();
        uint64_t seen;
        {
            std::lock_guard lock(m_mutex);
            // Noted before the first check, so anything added during the rest of this round shows
            // up as a difference.
            seen = m_generation;
            if (TakePosted(out, filter, remove)) {
                m_last = *out;
                // Peeking without removal skips this, so a key looked at several times is noted
                // once, when it is taken.
                if (remove) {
                    NoteKeyMessage(*out);
                }
                return true;
            }
            // Reached only when no posted message passes the filter, so those are delivered before
            // WM_QUIT. The filter does not hold back the quit itself.
            if (m_quit) {
                *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, Now(), {}};
                if (remove) {
                    m_quit = false;
                }
                return true;
            }
        }
        if (FindPaintMessage(this, filter, out)) {
            m_last = *out;
            return true;
        }
        // Stylus and keys waiting in the display come before timers, which a
        // busy loop would otherwise find due every time it looks.
        const bool pumped = PumpDisplayInput();
        std::unique_lock lock(m_mutex);
        // The pump may have posted input, which has to be delivered before any timer.
        if (pumped && seen != m_generation) {
            continue;
        }
        if (TakeTimer(out, filter, remove)) {
            m_last = *out;
            return true;
        }
        if (!wait) {
            return false;
        }
        if (deadline && Clock::now() >= *deadline) {
            return false;
        }
        if (seen != m_generation || !m_sends.empty()) {
            continue;
        }
        auto until = NextTimerDue();
        // Sleeps until the earlier of the two: a timer due in 80 ms and a deadline in 50 ms give
        // 50. With neither, only a wake-up ends the sleep.
        if (deadline && (!until || *deadline < *until)) {
            until = deadline;
        }
        // The flush runs without the mutex so that other threads can post meanwhile; the counter
        // is then compared again before sleeping.
        lock.unlock();
        if (IsDisplayThreadId(m_threadId)) {
            FlushDisplay();  // the screen is brought up to date once before sleeping
        }
        lock.lock();
        if (seen != m_generation) {
            continue;
        }
        Block(lock, seen, until);
    }
}

// Takes nothing from the queue and blocks at most once, so the caller has to look for itself what,
// if anything, has come.
void CMessageQueue::WaitForInput(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(m_mutex);
    uint64_t seen = m_generation;
    if (!m_posted.empty() || !m_sends.empty() || m_quit) {
        return;
    }
    auto until = NextTimerDue();
    if (until && *until <= Clock::now()) {
        // A timer the caller does not take must not keep input out.
        lock.unlock();
        PumpDisplayInput();
        return;
    }
    if (deadline && (!until || *deadline < *until)) {
        until = deadline;
    }
    lock.unlock();
    if (IsDisplayThreadId(m_threadId)) {
        FlushDisplay();
    }
    lock.lock();
    if (seen == m_generation) {
        Block(lock, seen, until);
    }
}

bool CMessageQueue::HasInput(UINT qsFlags) {
    {
        std::lock_guard lock(m_mutex);
        if ((qsFlags & QS_SENDMESSAGE) && !m_sends.empty()) {
            return true;
        }
        for (auto& m : m_posted) {
            // Key and mouse messages count as input and everything else as posted: a waiting
            // WM_KEYDOWN answers QS_INPUT but not QS_POSTMESSAGE.
            bool input = (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                         (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
            if ((input && (qsFlags & QS_INPUT)) || (!input && (qsFlags & QS_POSTMESSAGE))) {
                return true;
            }
        }
        // The quit flag is not an entry in m_posted, so it is reported separately.
        if ((qsFlags & QS_POSTMESSAGE) && m_quit) {
            return true;
        }
        if (qsFlags & QS_TIMER) {
            auto due = NextTimerDue();
            if (due && *due <= Clock::now()) {
                return true;
            }
        }
    }
    MSG msg;
    // Painting is searched for after the mutex is released, as in Next.
    return (qsFlags & QS_PAINT) && FindPaintMessage(this, Filter{}, &msg);
}

UINT_PTR CMessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    // With a period of 0, TakeTimer would set the next due time to now and the timer would be due
    // at every look.
    elapseMs = std::max<UINT>(elapseMs, 1);
    {
        std::lock_guard lock(m_mutex);
        if (!hwnd) {
            // Thread timers get their own ids; an existing id is replaced.
            bool known = id && std::any_of(m_timers.begin(), m_timers.end(),
                                           [&](const Timer& t) { return !t.hwnd && t.id == id; });
            if (!known) {
                id = m_nextTimerId++;
            }
        }
        auto due = Clock::now() + std::chrono::milliseconds(elapseMs);
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // Setting an existing timer again replaces its period and procedure and restarts the
        // countdown from now.
        if (it != m_timers.end()) {
            *it = Timer{hwnd, id, elapseMs, proc, due};
        } else {
            m_timers.push_back(Timer{hwnd, id, elapseMs, proc, due});
        }
    }
    // An owner already asleep chose its wake-up time without this timer and has to work it out
    // again.
    Wake();
    // A window timer may have id 0, but returning 0 would read as failure, so 1 is returned. The
    // timer is still stored under 0, and KillTimer needs that id.
    return hwnd && id == 0 ? 1 : id;
}

bool CMessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) {
        return false;
    }
    m_timers.erase(it);
    // A WM_TIMER already taken with PM_NOREMOVE is gone with the timer.
    return true;
}

void CMessageQueue::KillWindowTimers(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Drops posted messages only. Sends for the window stay in m_sends and still get an answer, so
// their senders are not left waiting.
void CMessageQueue::DropWindowMessages(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hwnd; });
}

}  // namespace jux::user
