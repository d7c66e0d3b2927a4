// One worker thread of an account (keep-alive, reconnect, login time-out):
// at most one runs at a time; it sleeps on the account's clock and is
// stopped by a signal and joined, never killed.
//
// Start and Stop are called by the account's queue thread (and its
// destructor); never by the worker itself.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "CStopSignal.h"

class IVupClock;

class CVupTimerThread {
public:
    explicit CVupTimerThread(IVupClock& clock) : m_clock(clock) {}
    ~CVupTimerThread() { Stop(); }
    CVupTimerThread(const CVupTimerThread&) = delete;
    CVupTimerThread& operator=(const CVupTimerThread&) = delete;

    // Runs body on a new thread; false, nothing started, while one still runs.
    bool Start(std::function<void()> body);
    // Inside the body: waits ms; false when the thread is being stopped.
    bool Sleep(int ms);
    // Signals the worker and joins it; nothing when none was started.
    void Stop();
    bool IsRunning() const { return m_running.load(); }

private:
    IVupClock& m_clock;
    CStopSignal m_stop;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
