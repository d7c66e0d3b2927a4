/*
 * A flag that threads can sleep on and another thread can raise to wake them all; the real clock's
 * sleep is built on it.
 */
#include "CStopSignal.h"

#include <chrono>

#include "IVupClock.h"

void CStopSignal::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_set = true;
    }
    m_changed.notify_all();
}

void CStopSignal::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = false;
}

bool CStopSignal::IsSet()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set;
}

bool CStopSignal::WaitFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate is tested before waiting, so a signal already set returns true at once, and a
    // spurious wakeup does not end the wait.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set; });
}

namespace {

class CRealClock final : public IVupClock {
public:
    bool Sleep(CStopSignal& stop, int ms) override { return !stop.WaitFor(ms); }
};

}  // namespace

IVupClock& RealVupClock()
{
    static CRealClock clock;
    return clock;
}
