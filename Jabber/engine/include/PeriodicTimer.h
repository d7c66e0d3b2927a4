// A thread that calls a function every interval until it is stopped (or
// once, for a one-shot timer). Stop wakes the thread and joins it; it must
// not be called from the function itself.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer() { Stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Stops a running timer first.
    void Start(int intervalMs, bool repeat, std::function<void()> tick);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};
