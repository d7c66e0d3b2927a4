/*
 * Changes the event's signaled flag under the object's lock and wakes waiters when it turns true.
 */
#include "CEventObject.h"

void CEventObject::Set()
{
    std::lock_guard<std::mutex> guard(Lock());
    m_signaled = true;
    WakeWaiters();
}

void CEventObject::Reset()
{
    std::lock_guard<std::mutex> guard(Lock());
    m_signaled = false;
}

void CEventObject::Pulse()
{
    std::lock_guard<std::mutex> guard(Lock());
    m_signaled = true;
    WakeWaiters();
    m_signaled = false;
}

void CEventObject::Acquire(DWORD)
{
    // An auto-reset event is used up by the wait it satisfies.
    if (!m_manualReset)
        m_signaled = false;
}
