/*
 * Tests waiting, threads and synchronisation objects through the Win32-style calls, often by
 * letting threads wait on a shared handle and checking what they report. A routine gets one
 * pointer, in many cases to state on the test's stack, so the test joins its threads before that
 * state goes away. Several routines return the result of their wait, which then comes back as the
 * exit code. Event waits inside the threads carry a time limit, so a lost wake-up ends as a failed
 * check rather than a hang.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

HANDLE Start(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD flags = 0, DWORD* id = nullptr)
{
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, flags, id);
    EXPECT_NE(nullptr, thread);
    return thread;
}

// Consumes the handle: the caller must not use it again. The exit code is read after the wait, as
// an unfinished thread would give STILL_ACTIVE, and the ten-second limit turns a stuck thread into
// a failure.
DWORD Join(HANDLE thread)
{
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_TRUE(CloseHandle(thread));
    return code;
}

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

TEST(Wait, TimesOutAfterTheGivenTime)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
    const auto start = Clock::now();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 60));
    EXPECT_GE(ElapsedMs(start), 55);
    // Listing one handle twice is accepted for wait-any; RefusesBadArguments shows that wait-all
    // rejects it.
    HANDLE both[] = {event, event};
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 20));
    CloseHandle(event);
}

TEST(Wait, EventSetBeforeTheWait)
{
    HANDLE autoEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(SetEvent(autoEvent));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoEvent, INFINITE));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoEvent, 0)) << "auto-reset event taken by the first wait";

    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manualEvent, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manualEvent, 0)) << "manual-reset event stays set";
    ResetEvent(manualEvent);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manualEvent, 0));

    // A pulse with nobody waiting leaves the event reset.
    PulseEvent(manualEvent);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manualEvent, 0));
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
}

TEST(Wait, AutoResetReleasesExactlyOneWaiterPerSet)
{
    struct Shared {
        HANDLE event;
        std::atomic<int> woken{0};
    } shared;
    shared.event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    constexpr int kWaiters = 4;
    HANDLE threads[kWaiters];
    for (HANDLE& thread : threads) {
        thread = Start(
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Shared*>(p);
                const DWORD result = WaitForSingleObject(s->event, 10000);
                ++s->woken;
                return result;
            },
            &shared);
    }
    for (int round = 1; round <= kWaiters; ++round) {
        // An event holds one signal, not a count, so a second SetEvent before the first was taken
        // would be lost; each round therefore waits for its waiter. The extra 30 ms give a second
        // thread, wrongly released, time to show up in the count.
        SetEvent(shared.event);
        const auto start = Clock::now();
        while (shared.woken.load() < round && ElapsedMs(start) < 5000)
            Sleep(1);
        Sleep(30);
        EXPECT_EQ(round, shared.woken.load());
    }
    // Waiting on a finished thread takes nothing from it, so Join can wait on the same handles
    // again.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kWaiters, threads, TRUE, 10000));
    for (HANDLE thread : threads)
        EXPECT_EQ(WAIT_OBJECT_0, Join(thread));
    CloseHandle(shared.event);
}

TEST(Wait, PulseReleasesTheWaitingThreads)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    struct Args {
        HANDLE event;
        std::atomic<int>* woken;
    } args{event, &woken};
    HANDLE threads[2];
    for (HANDLE& thread : threads) {
        thread = Start(
            [](LPVOID p) -> DWORD {
                auto* a = static_cast<Args*>(p);
                const DWORD result = WaitForSingleObject(a->event, 10000);
                ++*a->woken;
                return result;
            },
            &args);
    }
    // Pulse until both were waiting at a pulse; each pulse frees all waiters.
    const auto start = Clock::now();
    while (woken.load() < 2 && ElapsedMs(start) < 5000) {
        Sleep(5);
        PulseEvent(event);
    }
    for (HANDLE thread : threads)
        EXPECT_EQ(WAIT_OBJECT_0, Join(thread));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
    CloseHandle(event);
}

TEST(Wait, MultipleObjectsAnyAndAll)
{
    HANDLE a = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    HANDLE b = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    HANDLE both[] = {a, b};
    // Wait-any: the lowest signalled index wins and only it is taken.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, FALSE, 0));
    // The first wait took a and left b set, so now b answers with index 1, and the third wait
    // finds nothing.
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, both, FALSE, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 0));

    // Wait-all takes nothing until everything is set.
    SetEvent(b);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, TRUE, 20));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 0)) << "b must not be taken by a failed wait-all";

    // The single wait above took b, so it is set again. a follows from the other thread after a
    // delay, so that wait-all normally has to block with one object ready before it completes.
    SetEvent(b);
    HANDLE setter = Start(
        [](LPVOID p) -> DWORD {
            Sleep(20);
            SetEvent(static_cast<HANDLE>(p));
            return 0;
        },
        a);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 10000));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(a, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(b, 0));
    Join(setter);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Wait, RefusesBadArguments)
{
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    HANDLE twice[] = {event, event};
    const auto failure = [](DWORD result) { return std::pair<DWORD, DWORD>(result, GetLastError()); };
    // Elements of a braced list are evaluated left to right, and each pair reads the last error
    // straight after its own wait, so one row's code cannot stand in for another's. The last two
    // rows are a count of zero and a duplicate handle in a wait-all.
    const std::pair<DWORD, DWORD> cases[] = {
        failure(WaitForSingleObject(closed, 0)),
        failure(WaitForSingleObject(nullptr, 0)),
        failure(WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345), 0)),
        failure(WaitForMultipleObjects(0, twice, FALSE, 0)),
        failure(WaitForMultipleObjects(2, twice, TRUE, 0)),
    };
    const DWORD errors[] = {ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE,
                            ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(WAIT_FAILED, cases[i].first) << i;
        EXPECT_EQ(errors[i], cases[i].second) << i;
    }
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_FALSE(SetEvent(closed));
    CloseHandle(event);
}

TEST(Thread, ExitCodesIdsAndSuspension)
{
    DWORD id = 0;
    // The routine returns 42 plus 1 if its own id equals the one at p, hence 43 below. Starting
    // suspended guarantees that CreateThread has stored the id before the routine reads it.
    HANDLE thread = Start([](LPVOID p) -> DWORD { return 42 + (GetCurrentThreadId() == *static_cast<DWORD*>(p)); },
                          &id, CREATE_SUSPENDED, &id);
    EXPECT_NE(0u, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 30)) << "a suspended thread does not run";
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    // ResumeThread returns the suspend count from before the call: 1 drops to 0 and the thread
    // runs.
    EXPECT_EQ(1u, ResumeThread(thread));
    EXPECT_EQ(43u, Join(thread)) << "the id reported to the creator is the thread's own";

    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(THREAD_PRIORITY_ABOVE_NORMAL, GetThreadPriority(GetCurrentThread()));
    // The test thread goes on to run other tests, so its priority is put back.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

TEST(Thread, ExitThreadUnwindsAndReportsItsCode)
{
    // The destructor runs only if ExitThread unwinds its caller's stack, so the flag tells such an
    // exit from one that drops the frame. It is read after the join, once the thread is done.
    struct Probe {
        std::atomic<bool>* destroyed;
        ~Probe() { *destroyed = true; }
    };
    std::atomic<bool> destroyed{false};
    HANDLE thread = Start(
        [](LPVOID p) -> DWORD {
            Probe probe{static_cast<std::atomic<bool>*>(p)};
            ExitThread(7);
        },
        &destroyed);
    EXPECT_EQ(7u, Join(thread));
    EXPECT_TRUE(destroyed.load());
}

TEST(Thread, NeverKilled)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = Start([](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 10000); }, event);
    SetLastError(0);
    EXPECT_FALSE(TerminateThread(thread, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), GetLastError());
    // The refused call left the thread waiting. Setting the event lets it end by itself, and its
    // exit code is the wait's result, not the 1 passed to TerminateThread.
    SetEvent(event);
    EXPECT_EQ(WAIT_OBJECT_0, Join(thread));
    CloseHandle(event);
}

TEST(CriticalSection, RecursiveAndExclusive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // The owner may re-enter, so it takes another thread to tell whether the section is held.
    // Returns 1 if that thread got in and left again, 0 if it was kept out.
    const auto tryFromAnotherThread = [&section] {
        HANDLE thread = Start(
            [](LPVOID p) -> DWORD {
                auto* cs = static_cast<CRITICAL_SECTION*>(p);
                if (!TryEnterCriticalSection(cs))
                    return 0;
                LeaveCriticalSection(cs);
                return 1;
            },
            &section);
        return Join(thread);
    };
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(0u, tryFromAnotherThread());
    LeaveCriticalSection(&section);
    EXPECT_EQ(0u, tryFromAnotherThread()) << "still held once";
    LeaveCriticalSection(&section);
    EXPECT_EQ(1u, tryFromAnotherThread());
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesConcurrentWriters)
{
    struct Shared {
        CRITICAL_SECTION section;
        // Unguarded increments could lose updates if two threads were inside at once; intact, the
        // sum is 4 * 2000 = 8000. atomic is changed outside the section and gains 1 + 2 - 1 = 2
        // per pass, so 16000.
        long plain = 0;
        LONG volatile atomic = 0;
    } shared;
    InitializeCriticalSection(&shared.section);
    HANDLE threads[4];
    for (HANDLE& thread : threads) {
        thread = Start(
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Shared*>(p);
                for (int i = 0; i < 2000; ++i) {
                    EnterCriticalSection(&s->section);
                    ++s->plain;
                    LeaveCriticalSection(&s->section);
                    InterlockedIncrement(&s->atomic);
                    InterlockedExchangeAdd(&s->atomic, 2);
                    InterlockedDecrement(&s->atomic);
                }
                return 0;
            },
            &shared);
    }
    for (HANDLE thread : threads)
        Join(thread);
    EXPECT_EQ(8000, shared.plain);
    EXPECT_EQ(16000, shared.atomic);
    DeleteCriticalSection(&shared.section);

    LONG value = 5;
    // The third argument is what the target must hold for the store to happen. 5 is not 4, so
    // nothing changes; the next call matches 5 and stores 9. Both return the old value.
    EXPECT_EQ(5, InterlockedCompareExchange(&value, 9, 4));
    EXPECT_EQ(5, value);
    EXPECT_EQ(5, InterlockedCompareExchange(&value, 9, 5));
    EXPECT_EQ(9, InterlockedExchange(&value, 1));
    int a = 0, b = 0;
    PVOID pointer = &a;
    EXPECT_EQ(&a, InterlockedCompareExchangePointer(&pointer, &b, &a));
    EXPECT_EQ(&b, InterlockedExchangePointer(&pointer, nullptr));
    EXPECT_EQ(nullptr, pointer);
}

TEST(MutexAndSemaphore, OwnershipAndCounts)
{
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0)) << "recursive for its owner";
    // Run by a thread that does not own the mutex: it must time out and also fail to release.
    // Nothing is called between ReleaseMutex and GetLastError, so the error is the release's. The
    // result is 1 if all three checks hold.
    HANDLE other = Start([](LPVOID p) -> DWORD {
        const DWORD waited = WaitForSingleObject(static_cast<HANDLE>(p), 20);
        const BOOL released = ReleaseMutex(static_cast<HANDLE>(p));
        return waited == WAIT_TIMEOUT && !released && GetLastError() == ERROR_NOT_OWNER;
    }, mutex);
    EXPECT_EQ(1u, Join(other));
    // Created owned and then waited on once, the mutex is held twice, so two releases succeed and
    // the third fails.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);

    HANDLE semaphore = CreateSemaphore(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 0));
    LONG previous = -1;
    // The first wait brought the count from 1 to 0. Adding 2 reaches the maximum of 2 and reports
    // the old count 0; one more would make 3 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TOO_MANY_POSTS), GetLastError());
    CloseHandle(semaphore);
}

TEST(NamedObjects, ShareOneObjectWhileOpen)
{
    HANDLE first = CreateEvent(nullptr, TRUE, FALSE, u"JuxKernelTestEvent");
    // The test does not clear the last error, so it relies on a create that makes a new object to
    // leave ERROR_SUCCESS; this is how a caller tells it from opening an existing one.
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    HANDLE second = CreateEvent(nullptr, TRUE, FALSE, u"JuxKernelTestEvent");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_NE(first, second);
    SetEvent(first);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
    // Names are shared between object types, so an open event's name cannot be used for a mutex.
    EXPECT_EQ(nullptr, CreateMutex(nullptr, FALSE, u"JuxKernelTestEvent"));
    CloseHandle(first);
    CloseHandle(second);
    // The old event was left set. With both handles closed the name is free again, so this makes a
    // new, unset one.
    HANDLE fresh = CreateEvent(nullptr, TRUE, FALSE, u"JuxKernelTestEvent");
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(fresh, 0));
    CloseHandle(fresh);
}
