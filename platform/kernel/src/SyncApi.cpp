// Waits, events, mutexes, semaphores and critical sections.
#include "CEventObject.h"
#include "CHandleTable.h"
#include "CMutexObject.h"
#include "CNamedObjects.h"
#include "CSemaphoreObject.h"

#include "winbase.h"

#include <pthread.h>

#include <algorithm>
#include <new>

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    // A single wait is the one-element case of the general wait. bWaitAll is FALSE, so the
    // duplicate check there does not apply.
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // The shared pointers keep each object alive for the length of the wait, even if another
    // thread closes its handle meanwhile.
    std::vector<std::shared_ptr<CWaitableObject>> objects;
    objects.reserve(nCount);
    for (DWORD i = 0; i < nCount; ++i) {
        std::shared_ptr<CWaitableObject> object = CHandleTable::Instance().GetAs<CWaitableObject>(lpHandles[i]);
        if (!object)
            return WAIT_FAILED;
        // A wait for all refuses the same object twice. It compares objects, not handle values, so
        // two handles that resolve to one object also count as a duplicate: for {A, B, A} the call
        // fails at i = 2. A wait for any accepts repeats.
        if (bWaitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    return CNamedObjects::Instance().Open<CEventObject>(lpName, [&] {
        return std::make_shared<CEventObject>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

namespace {

// Resolves the handle as a T and runs action on it while holding a reference, so the object
// outlives a concurrent close. The result tells only whether the handle resolved; whatever action
// returns is dropped, so calls that can fail, such as ReleaseMutex, do their own lookup.
template <class T, class Action>
BOOL WithObject(HANDLE handle, Action action)
{
    std::shared_ptr<T> object = CHandleTable::Instance().GetAs<T>(handle);
    if (!object)
        return FALSE;
    action(*object);
    return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE hEvent)
{
    return WithObject<CEventObject>(hEvent, [](CEventObject& event) { event.Set(); });
}

BOOL ResetEvent(HANDLE hEvent)
{
    return WithObject<CEventObject>(hEvent, [](CEventObject& event) { event.Reset(); });
}

BOOL PulseEvent(HANDLE hEvent)
{
    return WithObject<CEventObject>(hEvent, [](CEventObject& event) { event.Pulse(); });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    // 0 stands for no owner, which works because thread ids are handed out from 1. The id is taken
    // here, on the calling thread.
    const DWORD owner = bInitialOwner ? GetCurrentThreadId() : 0;
    return CNamedObjects::Instance().Open<CMutexObject>(lpName, [owner] {
        return std::make_shared<CMutexObject>(owner);
    });
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    std::shared_ptr<CMutexObject> mutex = CHandleTable::Instance().GetAs<CMutexObject>(hMutex);
    if (!mutex)
        return FALSE;
    // The mutex compares the caller's id with its owner, so the id must come from the releasing
    // thread itself.
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName)
{
    // The maximum must be at least 1 and the initial count within 0 to the maximum: 0 of 5 is
    // accepted, 3 of 2 is refused.
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CNamedObjects::Instance().Open<CSemaphoreObject>(lpName, [&] {
        return std::make_shared<CSemaphoreObject>(lInitialCount, lMaximumCount);
    });
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    std::shared_ptr<CSemaphoreObject> semaphore = CHandleTable::Instance().GetAs<CSemaphoreObject>(hSemaphore);
    if (!semaphore)
        return FALSE;
    if (!semaphore->Release(lReleaseCount, lpPreviousCount)) {
        // Release reports only that it refused, so the error is worked out from the count: 0 or -1
        // gives ERROR_INVALID_PARAMETER, while a positive count gives ERROR_TOO_MANY_POSTS.
        SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}

// ---- Critical sections: a recursive pthread mutex inside the struct ------
namespace {

// The mutex is built inside the struct's own bytes, so a platform whose pthread_mutex_t is larger
// must fail to compile instead of overwriting what follows.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Storage));
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

// Storage is declared as raw storage, and std::launder gives a usable pointer to the mutex that
// placement new put there. InitializeCriticalSection must therefore have run on the section first.
pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section)
{
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->Storage));
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so a thread that already holds the section can enter again without blocking on
    // itself. It must then leave as many times as it entered.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    auto* mutex = new (lpCriticalSection->Storage) pthread_mutex_t;
    pthread_mutex_init(mutex, &attr);
    // The attributes matter only during pthread_mutex_init; destroying them does not affect the
    // mutex.
    pthread_mutexattr_destroy(&attr);
}

// The spin count is ignored, and the result is TRUE in every case.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // POSIX requires the mutex to be unlocked here. The section must be initialized again before
    // any further use.
    pthread_mutex_destroy(MutexOf(lpCriticalSection));
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(MutexOf(lpCriticalSection));
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_unlock(MutexOf(lpCriticalSection));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Since the mutex is recursive, this also succeeds when the calling thread holds the section
    // already, and that success needs its own LeaveCriticalSection.
    return pthread_mutex_trylock(MutexOf(lpCriticalSection)) == 0 ? TRUE : FALSE;
}
