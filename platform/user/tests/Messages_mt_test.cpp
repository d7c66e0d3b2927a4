/*
 * Checks message delivery between real threads: sends, posts, timers, hooks, repainting and
 * waiting. A helper thread owns a window and pumps its queue while the test thread sends to it,
 * and atomics or promises carry results and handles back. Several tests depend on order, such as
 * joining a thread before reading what it left. Time limits leave slack for slow scheduling, so
 * they are bounds and not exact values.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TestWindow.h"
#include "winbase.h"

using namespace std::chrono_literals;
using jux::test::RunUntilIdle;

namespace {

// A thread that owns one window and runs its message loop until WM_QUIT.
class WindowThread {
public:
    // Returns only after the thread has stored its window handle and id, so the test can read both
    // without a lock.
    explicit WindowThread(WNDPROC proc = RecordingProc) {
        std::promise<void> ready;
        m_thread = std::thread([this, proc, &ready] {
            // All instances share one class, registered by the first thread to get here. The
            // procedure under test is installed per window afterwards, so creation messages go to
            // DefWindowProcW instead.
            static std::once_flag once;
            std::call_once(once, [] {
                WNDCLASSW wc{};
                wc.lpfnWndProc = DefWindowProcW;
                wc.lpszClassName = u"Worker";
                RegisterClassW(&wc);
            });
            m_hwnd = CreateWindowExW(0, u"Worker", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            SetWindowLongPtrW(m_hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
            m_id = GetCurrentThreadId();
            ready.set_value();
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0)) {
                // Messages posted to the thread have no window, so no window procedure would see
                // them; they are counted here.
                if (!msg.hwnd && msg.message >= WM_USER) {
                    m_threadMessages++;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Has to happen on this thread, because DestroyWindow refuses callers that don't own
            // the window.
            DestroyWindow(m_hwnd);
        });
        ready.get_future().wait();
    }
    ~WindowThread() { Stop(); }
    // The joinable test allows a test to stop the thread early and the destructor to call this
    // again.
    void Stop() {
        if (m_thread.joinable()) {
            PostThreadMessageW(m_id, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    HWND hwnd() const { return m_hwnd; }
    DWORD id() const { return m_id; }
    int threadMessages() const { return m_threadMessages; }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    DWORD m_id = 0;
    std::atomic<int> m_threadMessages{0};
};

// Written inside the window procedure, so a test can tell which thread ran it.
std::atomic<DWORD> g_handlerThread{0};
std::atomic<HWND> g_peer{nullptr};

LRESULT EchoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) {
        g_handlerThread = GetCurrentThreadId();
        return static_cast<LRESULT>(wParam * 2);
    }
    // Handled while the original sender is blocked in its own SendMessageW. The nested send can
    // finish only if that waiting thread serves incoming sends.
    if (msg == WM_USER + 2) {
        // Answer by asking the sender something first: it must serve us while it waits.
        return SendMessageW(g_peer, WM_USER + 3, wParam, 0) + 1;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

using MessagesTest = WindowTest;

TEST_F(MessagesTest, CrossThreadSendRunsOnTheOwnerAndReturnsItsResult) {
    WindowThread worker(EchoProc);
    EXPECT_EQ(SendMessageW(worker.hwnd(), WM_USER + 1, 21, 0), 42);
    EXPECT_EQ(g_handlerThread.load(), worker.id());
    EXPECT_NE(worker.id(), GetCurrentThreadId());
}

TEST_F(MessagesTest, TwoThreadsSendingToEachOtherDoNotHang) {
    HWND mine = Top();
    static std::atomic<int> served{0};
    SetWindowLongPtrW(mine, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_USER + 3) {
            served++;
            return static_cast<LRESULT>(w + 100);
        }
        return DefWindowProcW(h, m, w, l);
    }));
    // Set before the worker exists, so its procedure can't see a null peer.
    g_peer = mine;
    WindowThread worker(EchoProc);
    // The worker sends 5 back, this window answers 5 + 100 = 105, and the worker adds 1.
    EXPECT_EQ(SendMessageW(worker.hwnd(), WM_USER + 2, 5, 0), 106);
    EXPECT_EQ(served.load(), 1);
}

TEST_F(MessagesTest, SendTimeoutAndSendsToEndedThreads) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<HWND> made;
    std::thread idle([&] {
        HWND w = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        made.set_value(w);
        released.wait();  // does not read its queue meanwhile
    });
    HWND w = made.get_future().get();
    DWORD_PTR result = 99;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageTimeoutW(w, WM_USER, 0, 0, SMTO_NORMAL, 50, &result), 0);
    // Slightly below the time-out of 50, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
    release.set_value();
    // The thread ends without destroying its window. Joining first makes sure its cleanup is over
    // before the checks.
    idle.join();
    // Its thread is gone, and its window with it: sends and posts fail at once.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
}

namespace {

// A window whose procedure writes 42 into the int that WM_USER + 7 points at.
std::atomic<int> g_writes{0};
// Shows that the procedure had begun, which separates a message that was taken from one that was
// withdrawn.
std::atomic<bool> g_started{false};
// Not atomic: the test writes it only before sending the message whose handler reads it.
std::chrono::steady_clock::time_point g_holdUntil;

LRESULT WritingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) {
        g_started = true;
        std::this_thread::sleep_until(g_holdUntil);  // still busy when the sender's time is up
        *reinterpret_cast<int*>(lParam) = 42;
        g_writes++;
        return 7;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Sends with the target on this frame; the frame is gone when this returns.
LRESULT SendPointingAtTheStack(HWND hwnd, UINT timeoutMs, DWORD_PTR* result, int* seen) {
    int target = 0;
    // Passes the address of a local, so a handler running after this function returned would write
    // into a dead frame.
    LRESULT ok = SendMessageTimeoutW(hwnd, WM_USER + 7, 0, reinterpret_cast<LPARAM>(&target), SMTO_NORMAL,
                                     timeoutMs, result);
    *seen = target;
    return ok;
}

}  // namespace

TEST_F(MessagesTest, TimedOutSendNeverRunsAndATakenOneIsWaitedFor) {
    g_writes = 0;
    // The clock's epoch lies in the past, so a handler that did run here wouldn't sleep.
    g_holdUntil = {};
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<HWND> made;
    std::thread busy([&] {
        HWND w = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WritingProc));
        made.set_value(w);
        released.wait();  // stalls past the sender's time-out, then serves its queue
        // Serves the queue after the sender gave up. A message left behind would run now and raise
        // g_writes.
        RunUntilIdle();
        DestroyWindow(w);
    });
    HWND w = made.get_future().get();
    DWORD_PTR result = 99;
    int seen = -1;
    EXPECT_EQ(SendPointingAtTheStack(w, 50, &result, &seen), 0);
    EXPECT_EQ(seen, 0);
    release.set_value();
    busy.join();
    EXPECT_EQ(g_writes.load(), 0);  // withdrawn: it never ran against the gone frame

    // Taken in time but still running at the time-out: the sender waits for its answer.
    WindowThread worker(WritingProc);
    g_started = false;
    // Holds the handler well past the time-out of 50, so the send expires while the procedure is
    // running.
    g_holdUntil = std::chrono::steady_clock::now() + 300ms;
    EXPECT_EQ(SendPointingAtTheStack(worker.hwnd(), 50, &result, &seen), 1);
    EXPECT_TRUE(g_started.load());
    EXPECT_EQ(seen, 42);
    // The value returned by WritingProc, showing that the sender got the real answer and not a
    // time-out.
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(g_writes.load(), 1);
}

TEST_F(MessagesTest, ActivatingAnotherThreadsWindowRaisesIt) {
    WindowThread worker;
    ShowWindow(worker.hwnd(), SW_SHOW);
    HWND mine = Top();
    EXPECT_EQ(GetForegroundWindow(), mine);
    EXPECT_TRUE(SetForegroundWindow(worker.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), worker.hwnd());
    // The first sibling is the frontmost, so activation also moved the window in front of this
    // one.
    EXPECT_EQ(GetWindow(mine, GW_HWNDFIRST), worker.hwnd());
    auto activations = MessageLog::Get().Of(WM_ACTIVATE, worker.hwnd());
    ASSERT_FALSE(activations.empty());
    EXPECT_EQ(LOWORD(activations.back().wParam), WA_ACTIVE);
}

namespace {
std::atomic<DWORD> g_hookThread{0};
// Returns 1 for F6 to swallow it and 0 to let other keys pass.
LRESULT EatingHook(int, WPARAM, LPARAM lParam) {
    g_hookThread = GetCurrentThreadId();
    return reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam)->vkCode == VK_F6 ? 1 : 0;
}
}  // namespace

TEST_F(MessagesTest, KeyboardHookRunsOnTheThreadThatInstalledIt) {
    HWND mine = Top();
    std::promise<HHOOK> installed;
    std::thread hooker([&] {
        installed.set_value(SetWindowsHookExW(WH_KEYBOARD_LL, EatingHook, nullptr, 0));
        MSG msg;
        // The hook runs on this thread, so it has to keep pumping for key presses to be answered.
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            DispatchMessageW(&msg);
        }
    });
    HHOOK hook = installed.get_future().get();
    ASSERT_TRUE(hook);
    DWORD hookerId = 0;
    jux::test::PressKey(VK_F6);
    jux::test::PressKey(VK_DOWN);
    RunUntilIdle();
    // The hook itself reports the thread id, which is needed below to post WM_QUIT.
    hookerId = g_hookThread.load();
    EXPECT_NE(hookerId, GetCurrentThreadId());
    EXPECT_NE(hookerId, 0u);
    auto downs = MessageLog::Get().Of(WM_KEYDOWN, mine);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_DOWN));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    PostThreadMessageW(hookerId, WM_QUIT, 0, 0);
    hooker.join();
}

TEST_F(MessagesTest, OnlyTheOwnerThreadDestroysAWindow) {
    HWND mine = Top();
    // Starts as true, so the check below proves that the call was refused.
    bool destroyed = true;
    std::thread([&] { destroyed = DestroyWindow(mine); }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(mine));
}

TEST_F(MessagesTest, PostThreadMessageAndQuit) {
    WindowThread worker;
    EXPECT_TRUE(PostThreadMessageW(worker.id(), WM_USER + 5, 0, 0));
    EXPECT_FALSE(PostThreadMessageW(0x7fffffff, WM_USER + 5, 0, 0));
    // WM_QUIT is posted after the counted message and the thread is joined, so the counter is
    // final when read.
    worker.Stop();
    EXPECT_GE(worker.threadMessages(), 1);

    PostQuitMessage(3);
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessagesTest, PeekFiltersAndPostOrder) {
    HWND a = Top(u"A", 0);
    HWND b = Top(u"B", 0);
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 2, 2, 0);
    PostMessageW(a, WM_USER + 3, 3, 0);
    MSG msg;
    // The window filter skips the older message for a, and PM_NOREMOVE leaves the match queued,
    // which is why it turns up again at the end.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // The message range picks the newest entry out of turn; the other two keep their posting
    // order.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
}

namespace {
std::atomic<int> g_timerCalls{0};
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { g_timerCalls++; }
}  // namespace

TEST_F(MessagesTest, TimersFireRepeatedlyUntilKilled) {
    HWND w = Top();
    EXPECT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
    jux::test::RunFor(120);
    auto ticks = MessageLog::Get().Of(WM_TIMER, w);
    EXPECT_GE(ticks.size(), 3u);
    // At 10 per tick, a run of 120 holds about 12 ticks, with one to spare. The lower bound is
    // loose for slow machines.
    EXPECT_LE(ticks.size(), 13u);
    EXPECT_EQ(ticks[0].wParam, 7u);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    MessageLog::Get().Clear();
    jux::test::RunFor(40);
    EXPECT_TRUE(MessageLog::Get().Of(WM_TIMER).empty());

    // Without a window the requested id isn't used; the returned one is needed to kill the timer.
    UINT_PTR id = SetTimer(nullptr, 0, 10, OnTimer);  // a thread timer with a callback
    EXPECT_NE(id, 0u);
    jux::test::RunFor(60);
    EXPECT_GE(g_timerCalls.load(), 2);
    KillTimer(nullptr, id);

    // A timer set from another thread fires on the window's own thread.
    std::thread([&] { SetTimer(w, 9, 5, nullptr); }).join();
    jux::test::RunFor(40);
    EXPECT_FALSE(MessageLog::Get().Of(WM_TIMER, w).empty());
    // The log is cleared after this call, so any later WM_TIMER must come from a timer that
    // outlived its window.
    DestroyWindow(w);  // takes its timers with it
    MessageLog::Get().Clear();
    jux::test::RunFor(30);
    EXPECT_TRUE(MessageLog::Get().Of(WM_TIMER).empty());
}

TEST_F(MessagesTest, InvalidationFromAnotherThreadRepaintsOnceAfterTheQueueEmpties) {
    HWND w = Top();
    // Gets the first paint out of the way so that it isn't counted below.
    RunUntilIdle();
    MessageLog::Get().Clear();
    std::thread([&] {
        // Twenty overlapping rectangles add up to one pending update, hence a single WM_PAINT.
        for (int i = 0; i < 20; ++i) {
            RECT r{i, i, i + 10, i + 10};
            InvalidateRect(w, &r, FALSE);
        }
        PostMessageW(w, WM_USER + 1, 0, 0);
    }).join();
    RunUntilIdle();
    auto all = MessageLog::Get().All();
    std::vector<UINT> order;
    for (const Seen& s : all) {
        if (s.msg == WM_PAINT || s.msg == WM_USER + 1) {
            order.push_back(s.msg);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_PAINT}));  // posted messages come first
    RECT update;
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));  // the default procedure validated it
}

TEST_F(MessagesTest, WaitingForMessagesWakesOnAPost) {
    HWND w = Top(u"W", 0);
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        PostMessageW(w, WM_USER + 4, 0, 0);
    });
    MSG msg;
    auto start = std::chrono::steady_clock::now();
    // The result for a message is WAIT_OBJECT_0 plus the number of handles, which is 0 here.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), 0u);
    // Below the time-out of 5000, so the post must have ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
    poster.join();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE), WAIT_TIMEOUT);

    // An event set by another thread ends the wait with its index.
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(events[1]);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    setter.join();
    // The events are manual-reset. Left set, this one would end the next wait with index 1 before
    // the message could.
    ResetEvent(events[1]);
    PostMessageW(w, WM_USER + 5, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 2);  // a message
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}
