// Helpers shared by the event tests: an argument that counts its deletions
// and a one-shot gate.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CEventArg.h"

class CountedArg : public CEventArg {
public:
    explicit CountedArg(std::atomic<int>& deletions, int value = 0) : m_deletions(deletions), value(value) {}

    std::atomic<int>& m_deletions;
    int value;

protected:
    ~CountedArg() override { m_deletions.fetch_add(1); }
};

class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_signal.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_signal.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_open = false;
};
