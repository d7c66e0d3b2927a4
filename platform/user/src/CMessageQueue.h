// The message queue of one thread: posted and input messages, messages sent
// from other threads, the quit flag and the thread's timers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "winuser.h"

namespace jux::user {

using Clock = std::chrono::steady_clock;

// A message sent from another thread, waiting for the owner of its window.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;     // guarded by the sender's queue lock
    bool noReply = false;  // SendNotifyMessage: nobody waits
    std::shared_ptr<class CMessageQueue> sender;
    std::function<LRESULT()> call;  // run instead of a window procedure
};

struct Filter {
    HWND hwnd = nullptr;
    UINT min = 0;
    UINT max = 0;
    bool Matches(HWND h, UINT msg) const;
};

class CMessageQueue : public std::enable_shared_from_this<CMessageQueue> {
public:
    explicit CMessageQueue(DWORD threadId);

    // The calling thread's queue, made on first use.
    static std::shared_ptr<CMessageQueue> Current();
    static std::shared_ptr<CMessageQueue> ForThread(DWORD threadId);
    static DWORD CurrentThreadId();
    static DWORD Now();  // milliseconds, for MSG::time

    DWORD ThreadId() const { return m_threadId; }
    bool Post(const MSG& msg, bool front = false);
    void PostQuit(int code);
    // False when the owning thread has ended; the message is then dropped.
    bool EnqueueSend(const std::shared_ptr<SentMessage>& sent);
    // Queues `sent` for this queue's thread and waits on the sender's queue
    // for its answer, serving messages sent to the sender meanwhile. A send
    // not taken by the deadline is withdrawn and never runs (false); one the
    // receiver already runs is waited for, so the receiver never touches the
    // sender's data after the sender returned.
    bool SendAndWait(const std::shared_ptr<SentMessage>& sent, std::optional<Clock::time_point> deadline);
    void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result);
    // Runs `call` on this queue's thread and waits up to `timeoutMs` for it,
    // serving the caller's own sent messages meanwhile. Empty when the thread
    // has ended or did not answer in time.
    std::optional<LRESULT> RunOnThread(std::function<LRESULT()> call, UINT timeoutMs);
    // Runs every message sent to this thread; true when there was one.
    bool ServeSends();
    bool InSend() const { return m_inSend > 0; }

    // Next message for GetMessage/PeekMessage; with `wait` it blocks until one
    // comes or `deadline` passes (false then).
    bool Next(MSG* out, const Filter& filter, bool remove, bool wait,
              std::optional<Clock::time_point> deadline = std::nullopt);
    // Waits until any new message or wake-up arrives, or the deadline.
    void WaitForInput(std::optional<Clock::time_point> deadline);
    bool HasInput(UINT qsFlags);
    void Wake();
    // On the display thread: hands the stylus and key events waiting in the
    // display to the windows, without waiting; false elsewhere.
    bool PumpDisplayInput();

    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillWindowTimers(HWND hwnd);
    void DropWindowMessages(HWND hwnd);

    MSG LastMessage() const { return m_last; }
    bool IsClosed() const;
    void Shutdown();

private:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        Clock::time_point due;
    };

    // Waits for the answer, serving messages sent to this thread meanwhile.
    bool WaitReply(const std::shared_ptr<SentMessage>& sent, std::optional<Clock::time_point> deadline);
    // Takes back a send not yet taken by this queue's thread; false when taken.
    bool Withdraw(const std::shared_ptr<SentMessage>& sent);
    bool TakePosted(MSG* out, const Filter& filter, bool remove);
    bool TakeTimer(MSG* out, const Filter& filter, bool remove);
    std::optional<Clock::time_point> NextTimerDue();
    void Block(std::unique_lock<std::mutex>& lock, uint64_t seen, std::optional<Clock::time_point> deadline);

    const DWORD m_threadId;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    uint64_t m_generation = 0;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<SentMessage>> m_sends;
    std::vector<Timer> m_timers;
    UINT_PTR m_nextTimerId = 1;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_closed = false;
    int m_inSend = 0;
    MSG m_last{};
};

}  // namespace jux::user
