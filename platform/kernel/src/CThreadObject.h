// A thread started by CreateThread. Signalled once the thread has ended;
// the object outlives the thread as long as a handle names it.
#pragma once

#include "CWaitableObject.h"

#include <atomic>
#include <condition_variable>

class CThreadObject : public CWaitableObject
{
public:
    CThreadObject(DWORD id, bool suspended) : m_id(id), m_suspendCount(suspended ? 1 : 0) {}

    DWORD Id() const { return m_id; }

    // Called on the thread itself.
    void WaitUntilResumed();
    void Finish(DWORD exitCode);

    // Returns the previous suspend count.
    DWORD Resume();
    // STILL_ACTIVE while the thread runs.
    DWORD ExitCode() const;

    int Priority() const { return m_priority.load(); }
    void SetPriority(int priority) { m_priority.store(priority); }

    bool IsSignaledFor(DWORD) const override { return m_finished; }

private:
    const DWORD m_id;
    DWORD m_suspendCount;
    std::condition_variable m_resumed;
    bool m_finished = false;
    DWORD m_exitCode = 0;
    std::atomic<int> m_priority{0};
};
