/*
 * Blocks a thread until one or all of a set of objects can be taken. WaitForObjects keeps a
 * CWaiter on its own stack, tries to take at once, and otherwise queues it on each object and
 * sleeps. WakeWaiters takes objects on the sleeper's behalf and stores the outcome in result, so
 * the woken thread only reads it.
 */
#include "CWaitableObject.h"

#include "winbase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

struct CWaiter {
    static constexpr DWORD kPending = 0xFFFFFFFEu;

    CWaiter(const std::vector<std::shared_ptr<CWaitableObject>>& waitObjects, bool all, DWORD thread)
        : objects(waitObjects), waitAll(all), threadId(thread)
    {
    }

    const std::vector<std::shared_ptr<CWaitableObject>>& objects;
    bool waitAll;
    DWORD threadId;
    DWORD result = kPending;
    std::condition_variable wake;

    // Under the lock: takes what the wait asks for if it is available now.
    bool TryAcquire()
    {
        // All are checked before one is taken, so a failed wait-all changes nothing.
        if (waitAll) {
            for (const auto& object : objects) {
                if (!object->IsSignaledFor(threadId))
                    return false;
            }
            for (const auto& object : objects)
                object->Acquire(threadId);
            result = WAIT_OBJECT_0;
            return true;
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignaledFor(threadId)) {
                objects[i]->Acquire(threadId);
                result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
                return true;
            }
        }
        return false;
    }
};

std::mutex& CWaitableObject::Lock()
{
    // Never deleted, so threads still waiting during static destruction find a live mutex.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void CWaitableObject::RemoveWaiter(CWaiter* waiter)
{
    // Erases one entry per call, which balances an object listed, and so queued, twice.
    auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end())
        m_waiters.erase(it);
}

void CWaitableObject::WakeWaiters()
{
    for (CWaiter* waiter : m_waiters) {
        // A settled waiter stays queued until its thread runs; the pending check keeps it from
        // taking a second object.
        if (waiter->result == CWaiter::kPending && waiter->TryAcquire())
            waiter->wake.notify_one();
    }
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<CWaitableObject>>& objects, bool waitAll,
                     DWORD milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    CWaiter waiter(objects, waitAll, GetCurrentThreadId());
    std::unique_lock<std::mutex> lock(CWaitableObject::Lock());
    if (waiter.TryAcquire())
        return waiter.result;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;

    // The lock is still held from the failed attempt, so no signal can slip in before the waiter
    // is queued.
    for (const auto& object : objects)
        object->AddWaiter(&waiter);
    while (waiter.result == CWaiter::kPending) {
        if (milliseconds == INFINITE) {
            waiter.wake.wait(lock);
        } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A signaller may have settled the wait just as time ran out; that result stands,
            // since the object is already taken.
            if (waiter.result == CWaiter::kPending)
                waiter.result = WAIT_TIMEOUT;
        }
    }
    for (const auto& object : objects)
        object->RemoveWaiter(&waiter);
    return waiter.result;
}
