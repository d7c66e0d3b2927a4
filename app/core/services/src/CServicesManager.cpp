/*
 * Keeps three tables: services looked up by GUID, queues paired with their receivers, and declared
 * events with their subscriptions. An event has to be declared before it can be subscribed to by
 * sender and name, and firing then visits its subscriptions in id order, posting to each queue or
 * waiting for each handler's result. Arguments are reference counted: one reference per delivery
 * is taken up front and the unused ones are given back. Where the events and queues locks are held
 * together, the events lock comes first. Synchronous handlers run with neither held, so they can
 * call back in.
 */
#include "CServicesManager.h"

#include <cstring>
#include <vector>

#include "CEventsQueue.h"
#include "ServiceGuids.h"

namespace Services {

namespace {

constexpr unsigned char PostedPriority = 255;

bool SameGuid(const JUX_GUID& a, const JUX_GUID& b)
{
    return std::memcmp(&a, &b, sizeof(JUX_GUID)) == 0;
}

// Frees an argument nobody holds a reference to; leaves a held one as it was.
void FreeIfUnowned(CEventArg* arg)
{
    if (arg) {
        // The pair takes a count of 0 to 1 and back to 0, which deletes the argument; a count of 1
        // goes to 2 and back to 1.
        arg->AddRef(1);
        arg->Release();
    }
}

void AddRefs(CEventArg* arg, LONG n)
{
    if (arg && n > 0)
        arg->AddRef(n);
}

}  // namespace

bool CServicesManager::GuidLess::operator()(const JUX_GUID& a, const JUX_GUID& b) const
{
    return std::memcmp(&a, &b, sizeof(JUX_GUID)) < 0;
}

CServicesManager::CServicesManager()
{
    m_ownClientId = RegisterClient(CoreGuid, this);
    // Declared here because Subscribe refuses an event that does not exist yet.
    m_loadedEventId = RegisterEvent(CoreGuid, CJuxString(u"Loaded"));
}

CServicesManager::~CServicesManager()
{
    std::map<unsigned, QueueEntry> queues;
    {
        std::lock_guard<std::mutex> guard(m_queuesLock);
        // The table is emptied under the lock and the queues stopped after it, so a handler still
        // running can call back without deadlock and simply finds its queue id unknown.
        queues.swap(m_queues);
    }
    for (auto& [id, entry] : queues) {
        if (entry.queue)
            entry.queue->Stop();
    }
}

int CServicesManager::RegisterClient(const JUX_GUID& id, void* service)
{
    std::lock_guard<std::mutex> guard(m_clientsLock);
    // The number is used up even when the GUID is taken: a duplicate gets 0, the first entry
    // stays, and the next client's id skips one.
    int clientId = static_cast<int>(m_nextClientId++);
    bool inserted = m_clients.try_emplace(id, ClientEntry{clientId, service}).second;
    return inserted ? clientId : 0;
}

int CServicesManager::UnregisterClient(int clientId)
{
    std::lock_guard<std::mutex> guard(m_clientsLock);
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->second.id == clientId) {
            m_clients.erase(it);
            return ResultOk;
        }
    }
    return ResultUnknownId;
}

bool CServicesManager::IsClientRegistered(const JUX_GUID& id)
{
    std::lock_guard<std::mutex> guard(m_clientsLock);
    return m_clients.count(id) != 0;
}

// Null means an unknown GUID or a client registered with a null service; IsClientRegistered tells
// them apart.
void* CServicesManager::GetClient(const JUX_GUID& id)
{
    std::lock_guard<std::mutex> guard(m_clientsLock);
    auto it = m_clients.find(id);
    return it == m_clients.end() ? nullptr : it->second.service;
}

// Returns 0 on failure. The id moves on only after Start returns, so a queue that could not be
// built uses no number.
int CServicesManager::CreateQueue(CEventsClient* receiver, const CJuxString& name)
{
    std::shared_ptr<CEventsQueue> queue;
    try {
        queue = std::make_shared<CEventsQueue>(name);
    } catch (...) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_queuesLock);
    unsigned id = m_nextQueueId;
    if (!m_queues.try_emplace(id, QueueEntry{receiver, queue}).second)
        return 0;
    queue->Start();
    ++m_nextQueueId;
    return static_cast<int>(id);
}

// Subscriptions are removed even if the queue turns out to be unknown. Each call takes at most one
// per event, the one with the lowest id, so a queue subscribed twice leaves one behind, which
// firing skips.
int CServicesManager::DestroyQueue(int queueId)
{
    {
        std::lock_guard<std::mutex> guard(m_eventsLock);
        for (auto& [eventId, event] : m_events) {
            for (auto it = event.subscriptions.begin(); it != event.subscriptions.end(); ++it) {
                if (it->second == static_cast<unsigned>(queueId)) {
                    event.subscriptions.erase(it);
                    break;
                }
            }
        }
    }
    std::shared_ptr<CEventsQueue> queue;
    {
        std::lock_guard<std::mutex> guard(m_queuesLock);
        auto it = m_queues.find(static_cast<unsigned>(queueId));
        if (it == m_queues.end())
            return ResultUnknownId;
        queue = std::move(it->second.queue);
        m_queues.erase(it);
    }
    // Stopped outside the lock: its handler may be calling us right now.
    // Deliveries still in progress keep the object alive until they return.
    if (queue)
        queue->Stop();
    return ResultOk;
}

int CServicesManager::PostEvent(int queueId, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                                CEventArg* second, bool sync)
{
    // The copy holds a share of the queue, so a DestroyQueue on another thread cannot free it
    // during the delivery, which runs without the lock.
    QueueEntry entry{nullptr, nullptr};
    {
        std::lock_guard<std::mutex> guard(m_queuesLock);
        auto it = m_queues.find(static_cast<unsigned>(queueId));
        if (it != m_queues.end())
            entry = it->second;
    }
    if (!entry.receiver || !entry.queue) {
        FreeIfUnowned(first);
        FreeIfUnowned(second);
        return ResultUnknownId;
    }
    AddRefs(first, 1);
    AddRefs(second, 1);
    return Deliver(entry, sender, name, first, second, sync);
}

bool CServicesManager::IsQueueThread(int queueId)
{
    std::shared_ptr<CEventsQueue> queue;
    {
        std::lock_guard<std::mutex> guard(m_queuesLock);
        auto it = m_queues.find(static_cast<unsigned>(queueId));
        if (it != m_queues.end())
            queue = it->second.queue;
    }
    return queue && queue->IsWorkerThread();
}

// A synchronous send returns the handler's own result. A post returns 1 if accepted and 0 if
// refused, unlike FireEvent, whose posted success is ResultOk.
int CServicesManager::Deliver(const QueueEntry& entry, const JUX_GUID& sender, const CJuxString& name,
                              CEventArg* first, CEventArg* second, bool sync)
{
    if (sync)
        return entry.queue->SendEvent(entry.receiver, sender, name, first, second);
    return entry.queue->PostEvent(entry.receiver, sender, name, first, second, PostedPriority) ? 1 : 0;
}

int CServicesManager::RegisterEvent(const JUX_GUID& sender, const CJuxString& name)
{
    std::lock_guard<std::mutex> guard(m_eventsLock);
    unsigned id = m_nextEventId++;
    m_events.emplace(id, EventEntry{sender, name, {}});
    return static_cast<int>(id);
}

// Subscriptions live inside the event's entry and go with it; Unsubscribe then reports their ids
// as unknown.
int CServicesManager::UnregisterEvent(int eventId)
{
    std::lock_guard<std::mutex> guard(m_eventsLock);
    return m_events.erase(static_cast<unsigned>(eventId)) ? ResultOk : ResultUnknownId;
}

int CServicesManager::FireEvent(int eventId, CEventArg* first, CEventArg* second, bool sync)
{
    std::unique_lock<std::mutex> events(m_eventsLock);
    auto it = m_events.find(static_cast<unsigned>(eventId));
    if (it == m_events.end()) {
        events.unlock();
        FreeIfUnowned(first);
        FreeIfUnowned(second);
        return ResultUnknownId;
    }
    std::unique_lock<std::mutex> queues(m_queuesLock);
    // Taken before the first delivery; otherwise a fast queue could bring the count to 0 and
    // delete the argument while later subscribers still need it.
    LONG added = static_cast<LONG>(it->second.subscriptions.size());
    AddRefs(first, added);
    AddRefs(second, added);
    LONG used = 0;
    int result = sync ? SendToSubscribers(events, queues, it->first, first, second, true, &used)
                      : PostToSubscribers(it->second, first, second, &used);
    queues.unlock();
    events.unlock();
    // Comes after both unlocks, since the last Release may run the argument's destructor.
    ReleaseUnused(first, added, used);
    ReleaseUnused(second, added, used);
    return result;
}

// Both locks held.
int CServicesManager::PostToSubscribers(const EventEntry& event, CEventArg* first, CEventArg* second, LONG* used)
{
    for (const auto& [subscriptionId, queueId] : event.subscriptions) {
        auto q = m_queues.find(queueId);
        if (q == m_queues.end() || !q->second.receiver || !q->second.queue)
            continue;
        // Counted before the post, so a refused delivery's reference is treated as consumed and
        // FireEvent gives back only the rest.
        ++*used;
        if (!q->second.queue->PostEvent(q->second.receiver, event.sender, event.name, first, second,
                                        PostedPriority))
            return ResultRefused;
    }
    return ResultOk;
}

// Called with both locks held; releases them around every delivery. Visits
// only the subscriptions that existed on entry, each looked up afresh.
int CServicesManager::SendToSubscribers(std::unique_lock<std::mutex>& events, std::unique_lock<std::mutex>& queues,
                                        unsigned eventId, CEventArg* first, CEventArg* second, bool stopOnResult,
                                        LONG* used)
{
    auto it = m_events.find(eventId);
    if (it == m_events.end() || it->second.subscriptions.empty())
        return ResultOk;
    const JUX_GUID sender = it->second.sender;
    const CJuxString name = it->second.name;
    // Ids are handed out in rising order, so a subscription made by a handler lies above this mark
    // and is left out. This also keeps the used count within the references added by FireEvent.
    const unsigned lastId = it->second.subscriptions.rbegin()->first;
    unsigned served = 0;
    bool any = false;
    for (;;) {
        it = m_events.find(eventId);
        if (it == m_events.end())
            return ResultOk;
        auto& subs = it->second.subscriptions;
        // Resumes from the last served id, because an iterator could have been invalidated during
        // the delivery. With ids 1, 2 and 3, if 2 is removed while 1 is served, upper_bound(1)
        // gives 3.
        auto sub = any ? subs.upper_bound(served) : subs.begin();
        QueueEntry entry{nullptr, nullptr};
        for (; sub != subs.end() && sub->first <= lastId; ++sub) {
            auto q = m_queues.find(sub->second);
            if (q != m_queues.end() && q->second.receiver && q->second.queue) {
                entry = q->second;
                break;
            }
        }
        if (!entry.queue)
            return ResultOk;
        served = sub->first;
        any = true;
        ++*used;
        queues.unlock();
        events.unlock();
        int result = entry.queue->SendEvent(entry.receiver, sender, name, first, second);
        // Dropped before relocking: this may be the last share of a destroyed queue, whose
        // destructor then runs with no lock held.
        entry.queue.reset();
        events.lock();
        queues.lock();
        if (stopOnResult && result != 0)
            return result;
    }
}

// With no subscriptions nothing was added, so an unheld argument is freed here. Otherwise three
// added and two used, for example, leave one Release.
void CServicesManager::ReleaseUnused(CEventArg* arg, LONG added, LONG used)
{
    if (!arg)
        return;
    if (added == 0) {
        FreeIfUnowned(arg);
        return;
    }
    for (LONG i = used; i < added; ++i)
        arg->Release();
}

// Stops at the first match and returns 0 if the event is not declared. The queue id is stored
// unchecked.
int CServicesManager::Subscribe(const JUX_GUID& sender, const CJuxString& name, int queueId)
{
    std::lock_guard<std::mutex> guard(m_eventsLock);
    for (auto& [eventId, event] : m_events) {
        if (SameGuid(event.sender, sender) && event.name == name) {
            unsigned id = m_nextSubscriptionId++;
            event.subscriptions.emplace(id, static_cast<unsigned>(queueId));
            return static_cast<int>(id);
        }
    }
    return 0;
}

int CServicesManager::Unsubscribe(int subscriptionId)
{
    std::lock_guard<std::mutex> guard(m_eventsLock);
    for (auto& [eventId, event] : m_events) {
        if (event.subscriptions.erase(static_cast<unsigned>(subscriptionId)))
            return ResultOk;
    }
    return ResultUnknownId;
}

void CServicesManager::SendLoaded()
{
    std::unique_lock<std::mutex> events(m_eventsLock);
    std::unique_lock<std::mutex> queues(m_queuesLock);
    LONG used = 0;
    // Null arguments need no references, so the count is not read afterwards. Passing false lets
    // later subscribers be reached after a non-zero result.
    SendToSubscribers(events, queues, static_cast<unsigned>(m_loadedEventId), nullptr, nullptr, false, &used);
}

}  // namespace Services
