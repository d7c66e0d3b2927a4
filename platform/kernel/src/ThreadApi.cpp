// Threads over pthreads. Threads run detached and are never killed; a thread
// ends by returning from its start routine or by calling ExitThread.
#include "CHandleTable.h"
#include "CThreadObject.h"

#include "winbase.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

// Pseudo handles are fixed values, not table entries. kCurrentThread means whichever thread uses
// it, so passing it to another thread makes it name that other thread.
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Starts at 1 so that 0 can mean "no id yet" in t_threadId and "no owner" in CreateMutexW.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
// Set by ThreadMain from the start routine's result or by ExitThread, then read by FinishOnExit on
// the same thread.
thread_local DWORD t_exitCode = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;
// Weak, so a running thread does not keep its object alive through this variable. It stays empty
// in threads that CreateThread did not start.
thread_local std::weak_ptr<CThreadObject> t_self;

// Carries the start data from CreateThread to ThreadMain on the heap. Once pthread_create
// succeeds, the new thread owns it.
struct StartArgs {
    std::shared_ptr<CThreadObject> self;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

// Marks the thread ended, also when ExitThread unwinds through it.
struct FinishOnExit {
    std::shared_ptr<CThreadObject> self;
    // Runs on the ending thread, after t_exitCode has its final value. The reference held in self
    // keeps the object alive through Finish, even if every handle to it is closed.
    ~FinishOnExit()
    {
        t_self.reset();
        self->Finish(t_exitCode);
    }
};

// Takes ownership of the arguments and sets the thread's identity before anything else, so
// GetCurrentThreadId in the start routine gives the same id that CreateThread reported.
void* ThreadMain(void* raw)
{
    std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
    t_threadId = args->self->Id();
    t_self = args->self;
    // A thread created with CREATE_SUSPENDED waits here until ResumeThread lets it go; the start
    // routine has not been entered yet.
    args->self->WaitUntilResumed();
    FinishOnExit finish{args->self};
    // If the routine calls ExitThread, this assignment never happens and the code stored by
    // ExitThread stands.
    t_exitCode = args->start(args->parameter);
    return nullptr;
}

// The thread a handle names; nullptr with ERROR_INVALID_HANDLE, or for the
// pseudo handle of a thread not started by CreateThread (*current set).
std::shared_ptr<CThreadObject> ThreadFromHandle(HANDLE handle, bool* current)
{
    *current = false;
    if (handle == kCurrentThread) {
        *current = true;
        // Empty for a thread that CreateThread did not start. Callers then look at *current to
        // tell this case from a bad handle.
        return t_self.lock();
    }
    return CHandleTable::Instance().GetAs<CThreadObject>(handle);
}

}  // namespace

DWORD GetCurrentThreadId()
{
    // Threads not started by CreateThread, such as the main thread, get their id on first use. The
    // atomic counter is shared with CreateThread, so the two paths do not hand out the same
    // number.
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The id is drawn here and not on the new thread, so it can be reported through lpThreadId
    // without waiting for that thread to run.
    const DWORD id = g_nextThreadId.fetch_add(1);
    auto self = std::make_shared<CThreadObject>(id, (dwCreationFlags & CREATE_SUSPENDED) != 0);
    HANDLE handle = CHandleTable::Instance().Add(self);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads, so they are detached and the system frees their resources when
    // they end. Their end is signalled through CThreadObject.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // pthread_attr_setstacksize refuses sizes below PTHREAD_STACK_MIN, so a small request, 0
    // included, keeps the default size.
    if (dwStackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN))
        pthread_attr_setstacksize(&attr, dwStackSize);
    auto* args = new StartArgs{self, lpStartAddress, lpParameter};
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, ThreadMain, args);
    pthread_attr_destroy(&attr);
    // No thread took over the arguments, so they are freed here, and the handle added above is
    // taken back out of the table.
    if (rc != 0) {
        delete args;
        CHandleTable::Instance().Remove(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId)
        *lpThreadId = id;
    return handle;
}

DWORD ResumeThread(HANDLE hThread)
{
    bool current;
    std::shared_ptr<CThreadObject> thread = ThreadFromHandle(hThread, &current);
    // The calling thread without an object is running, so its suspend count was 0. An unknown
    // handle gives -1 instead.
    if (!thread)
        return current ? 0 : static_cast<DWORD>(-1);
    return thread->Resume();
}

void ExitThread(DWORD dwExitCode)
{
    // Must come before pthread_exit, whose unwinding runs FinishOnExit, which reads this value.
    t_exitCode = dwExitCode;
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    bool current;
    std::shared_ptr<CThreadObject> thread = ThreadFromHandle(hThread, &current);
    // Only the null pointer sets an error here; for a bad handle the error from the lookup is left
    // in place. A calling thread without an object is plainly still running, hence STILL_ACTIVE
    // below.
    if (!lpExitCode || (!thread && !current)) {
        if (!lpExitCode)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = thread ? thread->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateThread(HANDLE, DWORD)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    bool current;
    std::shared_ptr<CThreadObject> thread = ThreadFromHandle(hThread, &current);
    // A thread with an object keeps its priority there, where other threads can read it through a
    // handle. A thread without one keeps it in its own t_priority.
    if (thread)
        thread->SetPriority(nPriority);
    else if (current)
        t_priority = nPriority;
    else
        return FALSE;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    bool current;
    std::shared_ptr<CThreadObject> thread = ThreadFromHandle(hThread, &current);
    if (thread)
        return thread->Priority();
    return current ? t_priority : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL CeSetThreadPriority(HANDLE hThread, int nPriority)
{
    return SetThreadPriority(hThread, nPriority);
}

int CeGetThreadPriority(HANDLE hThread)
{
    return GetThreadPriority(hThread);
}

void Sleep(DWORD dwMilliseconds)
{
    SleepEx(dwMilliseconds, FALSE);
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return 0;
    }
    // Caught before the division below, which would turn INFINITE into a finite sleep of about
    // 49.7 days. pause returns after each handled signal, hence the loop.
    if (dwMilliseconds == INFINITE) {
        for (;;)
            pause();
    }
    // Splits into whole seconds and a nanosecond part below one second, as nanosleep demands: 2500
    // gives 2 s and 500000000 ns.
    timespec remaining{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep writes the time left into remaining, so the next
    // round sleeps only the rest and not the full time again.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    return 0;
}

BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}
