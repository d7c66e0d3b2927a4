#include "CEventsQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include <windows.h>

// One queued event. A sent event is owned by its sender and by the worker;
// whichever lets go last frees it. Posted events are recycled by their queue.
struct CEventsQueue::EventItem {
    static constexpr int ShortName = 40;

    void Set(CEventsClient* c, const JUX_GUID& s, const CJuxString& n, CEventArg* a1, CEventArg* a2,
             unsigned char p)
    {
        client = c;
        sender = s;
        priority = p;
        first = a1;
        second = a2;
        result = 0;
        SetName(n);
    }

    // Short names are kept in the item and made into a string on the worker,
    // so posting costs no allocation for them.
    void SetName(const CJuxString& n)
    {
        int length = n.GetLength();
        const WCHAR* units = n.GetUnits();
        shortLength = -1;
        if (length <= ShortName) {
            int i = 0;
            while (i < length && units[i] != 0) {
                shortName[i] = units[i];
                ++i;
            }
            if (i == length) {
                shortName[length] = 0;
                shortLength = length;
                return;
            }
        }
        longName = n;
    }

    CEventsClient* client = nullptr;
    JUX_GUID sender{};
    unsigned char priority = 0;
    CEventArg* first = nullptr;
    CEventArg* second = nullptr;
    int result = 0;
    int shortLength = -1;
    WCHAR shortName[ShortName + 1];
    CJuxString longName;

    bool sent = false;
    std::atomic<int> owners{1};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
};

// Everything the worker touches; shared by the queue object and its thread,
// so a queue that is deleted from inside its own handler stays sound.
struct CEventsQueue::State {
    static constexpr size_t MaxSpare = 256;

    ~State()
    {
        for (EventItem* item : spare)
            delete item;
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<EventItem*> fifo;
    std::vector<EventItem*> spare;  // recycled posted items
    bool workerWaiting = false;
    bool stopRequested = false;
    bool stopped = false;
    std::atomic<bool> dropping{false};
    std::atomic<std::thread::id> workerId{};
};

namespace {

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
    // Events queued on a queue that never ran are dropped here.
    std::deque<EventItem*> left;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->stopped = true;
        left.swap(m_state->fifo);
    }
    for (EventItem* item : left)
        Drop(item);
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
    std::deque<EventItem*> dropped;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->stopped = true;
        m_state->stopRequested = true;
        m_state->dropping.store(true, std::memory_order_release);
        dropped.swap(m_state->fifo);
        m_state->wake.notify_all();
    }
    for (EventItem* item : dropped)
        Drop(item);
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();  // Stopped from its own handler: it ends when the handler returns.
    else
        m_thread.join();
    return true;
}

bool CEventsQueue::PostEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                             CEventArg* first, CEventArg* second, unsigned char priority)
{
    State& state = *m_state;
    std::unique_lock<std::mutex> guard(state.lock);
    EventItem* item = nullptr;
    if (!state.spare.empty()) {
        item = state.spare.back();
        state.spare.pop_back();
    } else {
        guard.unlock();
        item = new (std::nothrow) EventItem;
        guard.lock();
    }
    if (!item || state.stopped) {
        guard.unlock();
        delete item;
        ReleaseArgs(first, second);
        return false;
    }
    item->Set(client, sender, name, first, second, priority);
    state.fifo.push_back(item);
    if (state.workerWaiting)
        state.wake.notify_one();
    return true;
}

int CEventsQueue::SendEvent(CEventsClient* client, const JUX_GUID& sender, const CJuxString& name,
                            CEventArg* first, CEventArg* second)
{
    if (m_state->workerId.load(std::memory_order_acquire) == std::this_thread::get_id()) {
        int result = CallHandler(client, sender, name, first, second);
        ReleaseArgs(first, second);
        return result;
    }
    EventItem* item = new (std::nothrow) EventItem;
    if (!item) {
        ReleaseArgs(first, second);
        return SendTimedOut;
    }
    item->Set(client, sender, name, first, second, SentPriority);
    item->sent = true;
    item->owners.store(2, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> guard(m_state->lock);
        if (m_state->stopped) {
            guard.unlock();
            ReleaseArgs(first, second);
            delete item;
            return SendTimedOut;
        }
        m_state->fifo.push_back(item);
        if (m_state->workerWaiting)
            m_state->wake.notify_one();
    }
    int result;
    {
        std::unique_lock<std::mutex> wait(item->doneLock);
        bool done = item->doneSignal.wait_for(wait, std::chrono::milliseconds(SendTimeoutMs),
                                              [item] { return item->done; });
        result = done ? item->result : SendTimedOut;
    }
    if (item->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete item;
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
    std::deque<EventItem*> batch;
    std::vector<EventItem*> done;
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        while (state.fifo.empty() && !state.stopRequested) {
            state.workerWaiting = true;
            state.wake.wait(guard);
            state.workerWaiting = false;
        }
        if (state.fifo.empty())
            break;
        batch.swap(state.fifo);
        guard.unlock();
        while (!batch.empty()) {
            EventItem* item = batch.front();
            batch.pop_front();
            if (!item)
                continue;
            if (!state.dropping.load(std::memory_order_acquire))
                item->result = CallHandler(item->client, item->sender, item->shortLength >= 0
                                               ? CJuxString(item->shortName) : item->longName,
                                           item->first, item->second);
            if (Finish(item))
                done.push_back(item);
        }
        guard.lock();
        for (EventItem* item : done) {
            if (state.spare.size() < State::MaxSpare)
                state.spare.push_back(item);
            else
                delete item;
        }
        done.clear();
    }
    state.workerId.store(std::thread::id(), std::memory_order_release);
    return 0;
}

void CEventsQueue::Drop(EventItem* item)
{
    if (Finish(item))
        delete item;
}

// Releases the arguments and completes the event. True for a posted event,
// which the caller then frees or recycles.
bool CEventsQueue::Finish(EventItem* item)
{
    ReleaseArgs(item->first, item->second);
    item->first = item->second = nullptr;
    if (!item->sent) {
        if (item->shortLength < 0)
            item->longName = CJuxString();
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(item->doneLock);
        item->done = true;
    }
    item->doneSignal.notify_one();
    if (item->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete item;
    return false;
}
