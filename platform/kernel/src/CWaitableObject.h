// An object threads can wait on. All waitable state lives under one process
// lock, so a wait on several objects sees and takes them atomically. A thread
// that signals an object hands it directly to the waiters that can take it
// (in arrival order) before anyone else runs, which keeps auto-reset events
// fair and makes PulseEvent exact.
#pragma once

#include "CKernelObject.h"

#include "wintypes.h"

#include <memory>
#include <mutex>
#include <vector>

struct CWaiter;

class CWaitableObject : public CKernelObject
{
public:
    // The lock that guards the state of every waitable object.
    static std::mutex& Lock();

    // Under Lock(): whether the thread could take the object now.
    virtual bool IsSignaledFor(DWORD threadId) const = 0;
    // Under Lock(): takes the object (an auto-reset event resets, a
    // semaphore counts down, a mutex gets an owner).
    virtual void Acquire(DWORD threadId) {}

    void AddWaiter(CWaiter* waiter) { m_waiters.push_back(waiter); }
    void RemoveWaiter(CWaiter* waiter);

protected:
    // Under Lock(): gives the object to waiters that can take it now.
    void WakeWaiters();

private:
    std::vector<CWaiter*> m_waiters;
};

// Waits until one (or all, with waitAll) of the objects can be taken and takes
// it. Returns WAIT_OBJECT_0 + index or WAIT_TIMEOUT.
DWORD WaitForObjects(const std::vector<std::shared_ptr<CWaitableObject>>& objects, bool waitAll,
                     DWORD milliseconds);
