// A flag that one thread sets to wake and stop another.
#pragma once

#include <condition_variable>
#include <mutex>

class CStopSignal {
public:
    void Set();
    void Reset();
    bool IsSet();
    // True when set before ms milliseconds passed.
    bool WaitFor(int ms);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};
