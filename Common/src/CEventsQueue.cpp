#include "CEventsQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <windows.h>

// The wait of one sent event. Owned by its sender and by the queue; whichever
// lets go last frees it, so a sender that gave up never frees what the worker
// still uses.
struct CEventsQueue::Completion {
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
    int result = 0;
    std::atomic<int> owners{2};

    void LetGo()
    {
        if (owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

// One queued event: a plain record of one cache line, copied into the
// queue's blocks. Its name points into the queue's table of names, so posting
// a name the queue has seen allocates nothing.
struct CEventsQueue::QueuedEvent {
    CEventsClient* client;
    JUX_GUID sender;
    CEventArg* first;
    CEventArg* second;
    Completion* completion;  // sent events only
    const CJuxString* name;
    unsigned char priority;  // travels with the event; the order is arrival order
    bool ownsName;           // a copy of its own, when the table is full
};

// The queue is a chain of blocks; drained blocks are kept for reuse. A block
// stays below 1 KiB, a size the allocator serves without sweeping its caches
// of small blocks (which the event arguments come from).
struct CEventsQueue::Block {
    static constexpr int Capacity = static_cast<int>((960 - 2 * sizeof(void*)) / sizeof(QueuedEvent));
    QueuedEvent events[Capacity];
    int count = 0;
    Block* next = nullptr;
};

// Everything the worker touches; shared by the queue object and its thread,
// so a queue that is deleted from inside its own handler stays sound.
struct CEventsQueue::State {
    static constexpr int MaxSpare = 256;

    static constexpr size_t MaxNames = 64;

    ~State()
    {
        FreeChain(head);
        FreeChain(spare);
        for (CJuxString* name : names)
            delete name;
    }

    // The table's copy of name, added when new; null when the table is full.
    // Entries live as long as the queue. Called with the lock held.
    const CJuxString* Intern(const CJuxString& name)
    {
        if (lastName < names.size() && *names[lastName] == name)
            return names[lastName];
        for (size_t i = 0; i < names.size(); ++i) {
            if (*names[i] == name) {
                lastName = i;
                return names[i];
            }
        }
        if (names.size() >= MaxNames)
            return nullptr;
        CJuxString* copy = new (std::nothrow) CJuxString(name);
        if (!copy)
            return nullptr;
        try {
            names.push_back(copy);
        } catch (...) {
            delete copy;
            return nullptr;
        }
        lastName = names.size() - 1;
        return copy;
    }
    static void FreeChain(Block* block)
    {
        while (block) {
            Block* next = block->next;
            delete block;
            block = next;
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    Block* head = nullptr;
    Block* tail = nullptr;
    Block* spare = nullptr;
    int spareCount = 0;
    std::vector<CJuxString*> names;
    size_t lastName = 0;
    bool workerWaiting = false;
    bool stopRequested = false;
    bool stopped = false;
    // Read without the lock, each on a line of its own so that senders
    // writing the lock do not disturb the worker reading them.
    alignas(64) std::atomic<bool> pending{false};  // events are queued
    alignas(64) std::atomic<bool> dropping{false};
    std::atomic<std::thread::id> workerId{};
};

namespace {

// Looks for more events this many times before the worker sleeps.
constexpr int SpinRounds = 64;

void ReleaseArgs(CEventArg* first, CEventArg* second)
{
    if (first)
        first->Release();
    if (second)
        second->Release();
}

int CallHandler(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                CEventArg* second)
{
    if (!client)
        return 0;
    try {
        return client->OnEvent(sender, name, first, second);
    } catch (...) {
        // A failing handler does not end the worker; the event counts as handled.
        return 0;
    }
}

void DebugLine(const char16_t* prefix, const CJuxString& name)
{
    CJuxString line = CJuxString(prefix) + name + CJuxString(u"\n");
    OutputDebugStringW(line);
}

}  // namespace

CEventsQueue::CEventsQueue(const CJuxString& name) : m_name(name), m_state(std::make_shared<State>()) {}

CEventsQueue::~CEventsQueue()
{
    DebugLine(u"Start EventQueue destructor: ", m_name);
    Stop();
    DropAll(*m_state);  // events queued on a queue that never ran
    DebugLine(u"Stop EventQueue destructor: ", m_name);
}

bool CEventsQueue::Start()
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_thread.joinable() || m_state->stopped)
            return false;
    }
    try {
        std::shared_ptr<State> state = m_state;
        m_thread = std::thread([state] { s_ThreadFunc(state.get()); });
    } catch (...) {
        return false;
    }
    return true;
}

bool CEventsQueue::Stop()
{
    if (!m_thread.joinable())
        return false;
    DropAll(*m_state);
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();  // Stopped from its own handler: it ends when the handler returns.
    else
        m_thread.join();
    return true;
}

// Refuses further events, drops the queued ones and tells the worker to end
// after the handler it is running.
void CEventsQueue::DropAll(State& state)
{
    Block* chain;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.stopped = true;
        state.stopRequested = true;
        state.dropping.store(true, std::memory_order_release);
        chain = state.head;
        state.head = state.tail = nullptr;
        state.wake.notify_all();
    }
    for (Block* block = chain; block; block = block->next) {
        for (int i = 0; i < block->count; ++i)
            Finish(block->events[i]);
    }
    State::FreeChain(chain);
}

// Queues one event; false when the queue is stopped or out of memory.
bool CEventsQueue::Append(State& state, CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                          CEventArg* first, CEventArg* second, unsigned char priority, Completion* completion)
{
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.stopped)
        return false;
    if (!state.tail || state.tail->count == Block::Capacity) {
        Block* block = state.spare;
        if (block) {
            state.spare = block->next;
            --state.spareCount;
        } else {
            guard.unlock();
            block = new (std::nothrow) Block;
            guard.lock();
            if (!block || state.stopped) {
                delete block;
                return false;
            }
        }
        block->count = 0;
        block->next = nullptr;
        if (state.tail && state.tail->count < Block::Capacity) {
            // Another sender added a block meanwhile.
            block->next = state.spare;
            state.spare = block;
            ++state.spareCount;
        } else {
            (state.tail ? state.tail->next : state.head) = block;
            state.tail = block;
        }
    }
    QueuedEvent& event = state.tail->events[state.tail->count];
    event.name = state.Intern(name);
    event.ownsName = !event.name;
    if (event.ownsName && !(event.name = new (std::nothrow) CJuxString(name)))
        return false;
    event.client = client;
    event.sender = sender;
    event.first = first;
    event.second = second;
    event.completion = completion;
    event.priority = priority;
    ++state.tail->count;
    if (!state.pending.load(std::memory_order_relaxed))
        state.pending.store(true, std::memory_order_relaxed);
    if (state.workerWaiting)
        state.wake.notify_one();
    return true;
}

bool CEventsQueue::PostEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                             CEventArg* first, CEventArg* second, unsigned char priority)
{
    if (Append(*m_state, client, sender, name, first, second, priority, nullptr))
        return true;
    ReleaseArgs(first, second);
    return false;
}

bool CEventsQueue::IsWorkerThread() const
{
    return m_state->workerId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

int CEventsQueue::SendEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                            CEventArg* first, CEventArg* second)
{
    State& state = *m_state;
    if (IsWorkerThread()) {
        int result = CallHandler(client, sender, name, first, second);
        ReleaseArgs(first, second);
        return result;
    }
    Completion* completion = new (std::nothrow) Completion;
    if (!completion || !Append(state, client, sender, name, first, second, SentPriority, completion)) {
        ReleaseArgs(first, second);
        delete completion;
        return SendTimedOut;
    }
    int result;
    {
        std::unique_lock<std::mutex> wait(completion->lock);
        bool done = completion->signal.wait_for(wait, std::chrono::milliseconds(SendTimeoutMs),
                                                [completion] { return completion->done; });
        result = done ? completion->result : SendTimedOut;
    }
    completion->LetGo();
    return result;
}

DWORD CEventsQueue::s_ThreadFunc(void* state)
{
    if (!state)
        return static_cast<DWORD>(-1);
    return ThreadFunc(*static_cast<State*>(state));
}

DWORD CEventsQueue::ThreadFunc(State& state)
{
    state.workerId.store(std::this_thread::get_id(), std::memory_order_release);
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        if (!state.head && !state.stopRequested && SpinForWork(state, guard))
            continue;
        while (!state.head && !state.stopRequested) {
            state.workerWaiting = true;
            state.wake.wait(guard);
            state.workerWaiting = false;
        }
        if (!state.head)
            break;
        // Take the whole chain; senders start a new one meanwhile.
        Block* chain = state.head;
        state.head = state.tail = nullptr;
        state.pending.store(false, std::memory_order_relaxed);
        guard.unlock();
        for (Block* block = chain; block; block = block->next) {
            for (int i = 0; i < block->count; ++i) {
                QueuedEvent& event = block->events[i];
                int result = 0;
                if (!state.dropping.load(std::memory_order_acquire))
                    result = CallHandler(event.client, event.sender, *event.name, event.first, event.second);
                if (event.completion)
                    event.completion->result = result;
                Finish(event);
            }
        }
        guard.lock();
        Recycle(state, chain);
    }
    state.workerId.store(std::thread::id(), std::memory_order_release);
    return 0;
}

// Keeps a few drained blocks for the senders; called with the lock held.
void CEventsQueue::Recycle(State& state, Block* chain)
{
    while (chain) {
        Block* next = chain->next;
        if (state.spareCount < State::MaxSpare) {
            chain->next = state.spare;
            state.spare = chain;
            ++state.spareCount;
        } else {
            delete chain;
        }
        chain = next;
    }
}

// A burst of events usually goes on: look for more for a short while before
// sleeping, which spares the sender a wake-up per event. Called and returns
// with the lock held; true when events arrived.
bool CEventsQueue::SpinForWork(State& state, std::unique_lock<std::mutex>& guard)
{
    guard.unlock();
    bool found = false;
    for (int i = 0; i < SpinRounds && !found; ++i) {
        std::this_thread::yield();
        found = state.pending.load(std::memory_order_relaxed);
    }
    guard.lock();
    return found && state.head;
}

// Releases the arguments once, frees a name of its own and wakes the sender
// of a sent event.
void CEventsQueue::Finish(QueuedEvent& event)
{
    ReleaseArgs(event.first, event.second);
    event.first = event.second = nullptr;
    if (event.ownsName)
        delete event.name;
    event.name = nullptr;
    if (Completion* completion = event.completion) {
        event.completion = nullptr;
        {
            std::lock_guard<std::mutex> guard(completion->lock);
            completion->done = true;
        }
        completion->signal.notify_one();
        completion->LetGo();
    }
}
