// An account stand-in for the network tests: its own event queue on a real
// services manager and network service; it records every event and, in
// "Receive", runs a handler (by default it reads everything).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CEventArgInt.h"
#include "CEventsClient.h"
#include "CNetworkManager.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

namespace jux::nettest {

struct NetEvent {
    std::string name;
    intptr_t connection = 0;
    // Tells an event without a second argument from one whose value is 0. In "Connect", a value
    // means an error.
    bool hasValue = false;
    intptr_t value = 0;
};

class NetTestOwner : public CEventsClient {
public:
    using ReceiveHandler = std::function<void(CNetConnection* connection, int added)>;

    NetTestOwner()
    {
        // The queue comes first, because connections are created with its number and report to it.
        m_queue = m_services.CreateQueue(this, CJuxString(u"Vup"));
        m_net = std::make_unique<CNetworkManager>(m_services);
        m_net->SetWarningHandler([this](const CJuxString& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_warnings.push_back(Utf8(text));
        });
        // Reads until ReadData returns 0 or less, so nothing is left waiting. The lock is held
        // only while appending, not during ReadData.
        m_onReceive = [this](CNetConnection* c, int) {
            char buffer[65536];
            int n;
            while ((n = m_net->ReadData(c, buffer, sizeof(buffer))) > 0) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_received.append(buffer, static_cast<size_t>(n));
            }
        };
    }

    ~NetTestOwner()
    {
        // The service must go first: its warning handler uses m_lock and the lists, which are
        // declared after m_net and would otherwise be destroyed before it. Its queue must also
        // outlive it.
        m_net.reset();
        m_services.DestroyQueue(m_queue);
    }

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        NetEvent event;
        event.name = Utf8(name);
        // The changed name matches nothing a test waits for, so an event from another sender shows
        // up as a time-out, and "Receive" does not run the handler.
        if (!(sender == NetworkServiceGuid)) {
            event.name = "wrong sender: " + event.name;
        }
        // The cast gives null for a missing argument or one of another type, and the field then
        // keeps its default.
        if (auto* a = dynamic_cast<CEventArgInt*>(first)) {
            event.connection = a->GetValue();
        }
        if (auto* b = dynamic_cast<CEventArgInt*>(second)) {
            event.hasValue = true;
            event.value = b->GetValue();
        }
        if (event.name == "Receive") {
            ReceiveHandler handler;
            {
                // The handler is copied under the lock and called without it, because it may take
                // m_lock itself, as the default one does; the mutex is not recursive and would
                // deadlock.
                std::lock_guard<std::mutex> guard(m_lock);
                handler = m_onReceive;
            }
            handler(reinterpret_cast<CNetConnection*>(event.connection), static_cast<int>(event.value));
        }
        // Recorded only after the handler has returned, so a test that sees "Receive" knows that
        // its data has already been handled.
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
        m_changed.notify_all();
        return 0;
    }

    static std::string Utf8(const CJuxString& text)
    {
        // 65001 is the UTF-8 code page. The buffer is copied into the string before it is given
        // back, and a null buffer gives an empty string.
        unsigned char* bytes = text.GetBuffer(65001);
        std::string out = bytes != nullptr ? reinterpret_cast<char*>(bytes) : "";
        text.FreeBuffer(bytes);
        return out;
    }

    CNetworkManager& Net() { return *m_net; }
    Services::CServicesManager& Services() { return m_services; }
    int Queue() const { return m_queue; }

    void SetReceiveHandler(ReceiveHandler handler)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_onReceive = std::move(handler);
    }

    // The first event of that name (after `skip` of them), or an empty one on time-out.
    NetEvent WaitFor(const std::string& name, int timeoutMs = 5000, size_t skip = 0)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        NetEvent found;
        // Each wake-up scans the whole log from the start, so an event that arrived before the
        // call is found too. With skip 1 the second event of that name is returned. The predicate
        // runs with the lock held.
        m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            size_t seen = 0;
            for (const NetEvent& e : m_events) {
                // The name is compared first, so seen counts only events of that name.
                if (e.name == name && seen++ == skip) {
                    found = e;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    bool WaitReceived(size_t size, int timeoutMs = 5000)
    {
        // Polls, because appending received bytes does not signal m_changed. Only the sleeps count
        // towards the limit, so the real wait can be somewhat longer.
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            if (Received().size() >= size) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Lets a handler set with SetReceiveHandler store what it read under the lock.
    void AppendReceived(const char* data, size_t size)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.append(data, size);
    }

    std::string Received()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

    std::vector<NetEvent> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }

    size_t Count(const std::string& name)
    {
        size_t n = 0;
        // Works on a copy of the log, so the lock is free while counting.
        for (const NetEvent& e : Events()) {
            n += e.name == name;
        }
        return n;
    }

    std::vector<std::string> Warnings()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_warnings;
    }

    // A connection opened to 127.0.0.1:port (or as set), its "Connect" awaited.
    CNetConnection* Connect(ConnectionSettings settings, NetEvent* connect = nullptr)
    {
        CNetConnection* c = m_net->CreateConnection(m_queue);
        // If opening fails at once, no "Connect" is awaited and the caller's event stays as it
        // was. The connection is returned all the same, for the caller to destroy.
        if (m_net->OpenConnection(c, settings) != 0) {
            return c;
        }
        // Finds the oldest "Connect" in the log, so this helper suits the first connection of an
        // owner. After a time-out the event has an empty name.
        NetEvent e = WaitFor("Connect");
        if (connect != nullptr) {
            *connect = e;
        }
        return c;
    }

    static ConnectionSettings To(int port, const char16_t* host = u"127.0.0.1")
    {
        ConnectionSettings s;
        s.host = CJuxString(host);
        s.port = port;
        return s;
    }

private:
    // Declared before m_net, which is built on it.
    Services::CServicesManager m_services;
    int m_queue = 0;
    std::unique_ptr<CNetworkManager> m_net;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<NetEvent> m_events;
    std::vector<std::string> m_warnings;
    std::string m_received;
    ReceiveHandler m_onReceive;
};

}  // namespace jux::nettest
