// The service bus: registry of services by GUID, of event queues by id, and
// of declared events with their subscribed queues.
//
// The virtual operations are called by plug-ins through the table of virtual
// operations: their order is a binary interface and must not change.
//
// Threads: any thread may call any operation. Each registry has its own lock;
// the events lock is taken before the queues lock, and no handler is ever
// called while either is held. A queue stays alive while a delivery into it
// is in progress, even when its owner destroys it meanwhile.
//
// Arguments: each delivery consumes one reference that the bus adds. The bus
// releases the references it added but could not deliver; an argument that
// no delivery took (unknown queue, no subscribers) is freed unless someone
// holds a reference of their own.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "CEventArg.h"
#include "CEventsClient.h"
#include "CJuxString.h"
#include "ExactDelete.h"
#include "JUX_GUID.h"

class CEventsQueue;

namespace Services {

class CServicesManager {
public:
    static constexpr int ResultOk = 0;
    static constexpr int ResultUnknownId = -2;
    static constexpr int ResultRefused = -3;
    static constexpr int ResultTimedOut = static_cast<int>(0xCCCCCCCCu);

    CServicesManager();
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CServicesManager();
    CServicesManager(const CServicesManager&) = delete;
    CServicesManager& operator=(const CServicesManager&) = delete;

    virtual int RegisterClient(const JUX_GUID& id, void* service);
    virtual int UnregisterClient(int clientId);
    virtual bool IsClientRegistered(const JUX_GUID& id);
    virtual void* GetClient(const JUX_GUID& id);
    virtual int CreateQueue(CEventsClient* receiver, const CJuxString& name);
    virtual int DestroyQueue(int queueId);
    virtual int PostEvent(int queueId, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                          CEventArg* second, bool sync);
    virtual int RegisterEvent(const JUX_GUID& sender, const CJuxString& name);
    // True on the thread that runs the queue's handlers.
    bool IsQueueThread(int queueId);
    virtual int UnregisterEvent(int eventId);
    virtual int FireEvent(int eventId, CEventArg* first, CEventArg* second, bool sync);
    virtual int Subscribe(const JUX_GUID& sender, const CJuxString& name, int queueId);
    virtual int Unsubscribe(int subscriptionId);

    // Sends "Loaded" synchronously to every subscriber, in subscription order.
    void SendLoaded();

private:
    struct GuidLess {
        bool operator()(const JUX_GUID& a, const JUX_GUID& b) const;
    };
    struct ClientEntry {
        int id;
        void* service;
    };
    struct QueueEntry {
        CEventsClient* receiver;
        std::shared_ptr<CEventsQueue> queue;
    };
    struct EventEntry {
        JUX_GUID sender;
        CJuxString name;
        std::map<unsigned, unsigned> subscriptions;  // subscription id -> queue id
    };

    int Deliver(const QueueEntry& entry, const JUX_GUID& sender, const CJuxString& name, CEventArg* first,
                CEventArg* second, bool sync);
    int SendToSubscribers(std::unique_lock<std::mutex>& events, std::unique_lock<std::mutex>& queues,
                          unsigned eventId, CEventArg* first, CEventArg* second, bool stopOnResult, LONG* used);
    int PostToSubscribers(const EventEntry& event, CEventArg* first, CEventArg* second, LONG* used);
    static void ReleaseUnused(CEventArg* arg, LONG added, LONG used);

    std::mutex m_clientsLock;
    std::map<JUX_GUID, ClientEntry, GuidLess> m_clients;
    std::mutex m_queuesLock;
    std::map<unsigned, QueueEntry> m_queues;
    std::mutex m_eventsLock;
    std::map<unsigned, EventEntry> m_events;

    unsigned m_nextClientId = 0x10000001;
    unsigned m_nextQueueId = 0x20000001;
    unsigned m_nextEventId = 0x30000001;
    unsigned m_nextSubscriptionId = 0x40000001;

    int m_ownClientId = 0;
    int m_loadedEventId = 0;
};

}  // namespace Services

template <>
struct std::default_delete<Services::CServicesManager> : ExactDelete<Services::CServicesManager> {};
