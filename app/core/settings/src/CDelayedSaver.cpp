/*
 * Runs one thread that sleeps until a change or a stop is flagged, waits out the delay and saves
 * with the lock released. Changed and Stop hand over through m_dirty and m_stop, both guarded by
 * m_lock.
 */
#include "CDelayedSaver.h"

#include <chrono>

CDelayedSaver::CDelayedSaver(int delayMs, std::function<bool()> save, std::function<void()> onFailure)
    : m_delayMs(delayMs), m_save(std::move(save)), m_onFailure(std::move(onFailure))
{
    m_thread = std::thread([this] { Loop(); });
}

CDelayedSaver::~CDelayedSaver()
{
    Stop();
}

void CDelayedSaver::Changed()
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the first change wakes the thread: the rest join its save.
        wake = !m_dirty;
        m_dirty = true;
    }
    if (wake)
        m_wake.notify_all();
}

void CDelayedSaver::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        // Only the first caller gets the thread to join; a later one finds it empty and returns at
        // once.
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CDelayedSaver::Loop()
{
    bool failing = false;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_dirty; });
        if (!m_dirty)
            return;
        // Let a burst of changes gather into one save.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_delayMs), [this] { return m_stop; });
        // Cleared before the save, so a change made while it runs sets the flag again and gets a
        // save of its own.
        m_dirty = false;
        lock.unlock();
        bool saved = m_save();
        if (!saved && !failing && m_onFailure)
            m_onFailure();
        failing = !saved;
        lock.lock();
        if (m_stop && !m_dirty)
            return;
    }
}
