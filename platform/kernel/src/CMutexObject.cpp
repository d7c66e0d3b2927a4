/*
 * Tracks the owning thread and how often it has acquired the mutex; waiters wake when the last
 * release frees it.
 */
#include "CMutexObject.h"

CMutexObject::CMutexObject(DWORD initialOwner)
{
    if (initialOwner) {
        m_owner = initialOwner;
        m_count = 1;
    }
}

bool CMutexObject::Release(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(Lock());
    // A free mutex has owner 0, so the count test also refuses a threadId of 0.
    if (m_owner != threadId || m_count == 0)
        return false;
    if (--m_count == 0) {
        m_owner = 0;
        WakeWaiters();
    }
    return true;
}

void CMutexObject::Acquire(DWORD threadId)
{
    m_owner = threadId;
    ++m_count;
}
