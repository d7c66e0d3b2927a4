// Records what the contact list announces of messages: the messages
// received and the acknowledgements (contact, message id).
#pragma once

#include <mutex>
#include <vector>

#include "CEventArgInt.h"
#include "CEventsClient.h"
#include "CMessageEventArg.h"
#include "CServicesManager.h"
#include "ContactListEvents.h"
#include "MessageRecord.h"
#include "ServiceGuids.h"

// Keeps a thread-safe log of incoming messages and acknowledgements for tests to poll. The
// constructor creates one queue for both events, and OnEvent tells them apart by name: an
// acknowledgement is stored as a pair of numbers, any other event as a message, and an event
// without the arguments it needs is dropped. Messages and Acks return copies made under the lock
// OnEvent takes, so a test can read while events still arrive.
class MessageRecorder final : public CEventsClient {
public:
    explicit MessageRecorder(Services::CServicesManager& services) : m_services(services)
    {
        m_queue = services.CreateQueue(this, CJuxString(u"Messages"));
        services.Subscribe(ContactListGuid, CJuxString(ContactList::Events::MessageReceived), m_queue);
        services.Subscribe(ContactListGuid, CJuxString(ContactList::Events::MessageAckReceived), m_queue);
    }
    // The queue goes before the members are destroyed, because it was created with a pointer to
    // this object and OnEvent uses the lock and both vectors.
    ~MessageRecorder() { m_services.DestroyQueue(m_queue); }
    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (name == CJuxString(ContactList::Events::MessageAckReceived)) {
            if (first && second)
                m_acks.emplace_back(static_cast<CEventArgInt*>(first)->GetValue(),
                                    static_cast<CEventArgInt*>(second)->GetValue());
        } else if (second) {
            m_messages.push_back(static_cast<CMessageEventArg*>(second)->GetMessage());
        }
        return 0;
    }
    std::vector<MessageRecord> Messages()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_messages;
    }
    std::vector<std::pair<intptr_t, intptr_t>> Acks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_acks;
    }

private:
    Services::CServicesManager& m_services;
    int m_queue = 0;
    std::mutex m_lock;
    std::vector<MessageRecord> m_messages;
    std::vector<std::pair<intptr_t, intptr_t>> m_acks;
};
