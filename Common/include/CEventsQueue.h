// A named event queue with one worker thread.
//
// Threads: any thread may post or send. Events are handed to their client on
// the worker thread one at a time, in the order they were queued. The queue's
// lock is never held while a handler runs, so a handler may post or send to
// any queue; a send to its own queue runs the handler at once, nested.
//
// Arguments: the queue consumes one reference of each non-null argument per
// PostEvent/SendEvent call, on every path (delivered, dropped by Stop,
// refused after Stop).
//
// A sender waits at most SendTimeoutMs; after that it gets SendTimedOut and
// the event is still delivered later, its result discarded. The event is
// freed by whichever of sender and worker is done with it last.
//
// Stop drops the queued events, then waits for the handler that is running to
// return and joins the worker; no thread is ever terminated.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "CEventArg.h"
#include "CEventsClient.h"
#include "CJuxString.h"
#include "JUX_GUID.h"
#include "wintypes.h"

class CEventsQueue {
public:
    static constexpr int SendTimedOut = static_cast<int>(0xCCCCCCCCu);
    static constexpr DWORD SendTimeoutMs = 5000;
    static constexpr unsigned char SentPriority = 128;

    explicit CEventsQueue(const CJuxString& name);
    ~CEventsQueue();
    CEventsQueue(const CEventsQueue&) = delete;
    CEventsQueue& operator=(const CEventsQueue&) = delete;

    // Starts the worker; events queued before are then delivered.
    bool Start();
    // False when no worker runs; otherwise drops the queue, joins the worker.
    bool Stop();

    // Queues the event; false when the queue is stopped (the arguments are
    // then released).
    bool PostEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                   CEventArg* second, unsigned char priority);
    // Delivers the event and returns the handler's result, or SendTimedOut.
    int SendEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                  CEventArg* second);

    const CJuxString& GetName() const { return m_name; }
    // True on the thread that runs this queue's handlers.
    bool IsWorkerThread() const;

private:
    struct State;
    struct Completion;
    struct QueuedEvent;
    struct Block;

    static DWORD s_ThreadFunc(void* state);
    static DWORD ThreadFunc(State& state);
    static void Finish(QueuedEvent& event);
    static void DropAll(State& state);
    static bool Append(State& state, CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                       CEventArg* first, CEventArg* second, unsigned char priority, Completion* completion);
    static void Recycle(State& state, Block* chain);
    static bool SpinForWork(State& state, std::unique_lock<std::mutex>& guard);

    CJuxString m_name;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
