/*
 * Runs one body at a time on a worker thread; Stop sets the event that the body's sleeps are
 * given, then waits for the body to return.
 */
#include "CVupTimerThread.h"

#include "IVupClock.h"

bool CVupTimerThread::Start(std::function<void()> body)
{
    if (m_running.load())
        return false;
    if (m_thread.joinable())
        m_thread.join();  // a worker that ended by itself
    // The event may still be set from an earlier Stop and would reach the new body's first sleep.
    m_stop.Reset();
    m_running.store(true);
    m_thread = std::thread([this, body = std::move(body)] {
        body();
        m_running.store(false);
    });
    return true;
}

bool CVupTimerThread::Sleep(int ms) { return m_clock.Sleep(m_stop, ms); }

void CVupTimerThread::Stop()
{
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
}
