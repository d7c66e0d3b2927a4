/*
 * Holds a thread's start gate and its end state under the object's lock. A suspended thread blocks
 * in WaitUntilResumed until Resume brings the count to 0; Finish then publishes the exit code and
 * wakes those waiting for the end.
 */
#include "CThreadObject.h"

#include "winbase.h"

void CThreadObject::WaitUntilResumed()
{
    std::unique_lock<std::mutex> lock(Lock());
    m_resumed.wait(lock, [this] { return m_suspendCount == 0; });
}

void CThreadObject::Finish(DWORD exitCode)
{
    std::lock_guard<std::mutex> guard(Lock());
    m_exitCode = exitCode;
    m_finished = true;
    WakeWaiters();
}

DWORD CThreadObject::Resume()
{
    std::lock_guard<std::mutex> guard(Lock());
    const DWORD previous = m_suspendCount;
    // At 0 the count stays put, so resuming a running thread just returns 0.
    if (m_suspendCount > 0 && --m_suspendCount == 0)
        m_resumed.notify_all();
    return previous;
}

DWORD CThreadObject::ExitCode() const
{
    std::lock_guard<std::mutex> guard(Lock());
    return m_finished ? m_exitCode : STILL_ACTIVE;
}
