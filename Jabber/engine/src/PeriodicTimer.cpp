/*
 * Runs a callback on its own thread after an interval, once or repeatedly. Stop wakes the wait and
 * joins, so it belongs on a thread other than the callback's.
 */
#include "PeriodicTimer.h"

#include <chrono>

void PeriodicTimer::Start(int intervalMs, bool repeat, std::function<void()> tick)
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = false;
    }
    m_thread = std::thread([this, intervalMs, repeat, tick = std::move(tick)] {
        std::unique_lock<std::mutex> lock(m_lock);
        do {
            if (m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stop; }))
                return;
            // Released during the callback so that Stop can set the flag meanwhile; the loop
            // condition then sees it.
            lock.unlock();
            tick();
            lock.lock();
        } while (repeat && !m_stop);
    });
}

void PeriodicTimer::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}
