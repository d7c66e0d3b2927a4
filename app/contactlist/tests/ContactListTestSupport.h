// Shared fixture of the contact-list tests: a services manager, a settings
// store in a file of the test's own, a stand-in protocols manager that knows
// account names and records the messages handed to it, the service, and a
// recording subscriber of every event the service announces.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CMessageEventArg.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CStatusEventArg.h"
#include "ContactListEvents.h"
#include "ProtocolEvents.h"
#include "ProtocolsTestSupport.h"
#include "ServiceGuids.h"

namespace ContactListTest {

using ProtocolsTest::Utf8;
using ProtocolsTest::WaitUntil;

inline CJuxString Text(const std::string& utf8)
{
    return CJuxString(utf8.c_str(), 65001);
}

inline const JUX_GUID ProtoA = {0xA1A1A1A1, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const JUX_GUID ProtoB = {0xB2B2B2B2, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// Stands in for the protocols manager: the real one over a folder without
// plug-ins, answering account names from a table and recording the messages
// it is asked to send.
class FakeProtocols : public CProtocolsManager {
public:
    struct Sent {
        int account;
        MessageRecord message;
        bool silent;
    };

    FakeProtocols(Services::CServicesManager* services, const CJuxString& emptyDir)
        : CProtocolsManager(services, {}, &emptyDir)
    {
    }
    // Tests derive from it; the slot comes after the manager's own.
    virtual ~FakeProtocols() = default;

    void SetAccount(int account, const JUX_GUID& protocol, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_names[account] = {protocol, Text(name)};
    }

    void RemoveAccount(int account)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_names.erase(account);
    }

    // Runs inside GetAccountName, as an account's handler would run.
    void OnGetName(std::function<void()> hook) { m_onGetName = std::move(hook); }

    CJuxString GetAccountName(int account, bool withProtocol) override
    {
        if (m_onGetName)
            m_onGetName();
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_names.find(account);
        if (it == m_names.end())
            return {};
        return withProtocol ? it->second.first.GetString() + it->second.second : it->second.second;
    }

    bool SendMessage(int account, const MessageRecord& message, bool silent) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.push_back({account, message, silent});
        return true;
    }

    std::vector<Sent> TakeSent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_sent, {});
    }

private:
    std::mutex m_lock;
    std::map<int, std::pair<JUX_GUID, CJuxString>> m_names;
    std::vector<Sent> m_sent;
    std::function<void()> m_onGetName;
};

// One announcement as the subscriber saw it: "Contact delete 5/2" style
// text of the name and the integer arguments ("-" for a missing one).
struct Seen {
    std::string name;
    intptr_t first = 0;
    bool hasSecond = false;
    intptr_t second = 0;
    std::string text;  // message text or status code

    std::string Describe() const
    {
        std::string out = name;
        if (name == "Transaction begin" || name == "Transaction end")
            return out;
        out += " " + std::to_string(first);
        if (name == "Contact added" || name == "Contact delete" || name == "Message ack received")
            out += "/" + (hasSecond ? std::to_string(second) : std::string("-"));
        if (!text.empty())
            out += " " + text;
        return out;
    }
};

// A real queue subscribed through the services manager to the service's events.
class Recorder final : public CEventsClient {
public:
    explicit Recorder(Services::CServicesManager& services) : m_services(services)
    {
        m_queueId = m_services.CreateQueue(this, CJuxString(u"Recorder"));
        for (const char16_t* name : ContactList::Events::Announcements)
            m_services.Subscribe(ContactListGuid, CJuxString(name), m_queueId);
    }
    ~Recorder() { m_services.DestroyQueue(m_queueId); }

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        if (!(sender == ContactListGuid))
            return 0;
        Seen seen;
        seen.name = Utf8(name);
        if (first)
            seen.first = static_cast<CEventArgInt*>(first)->GetValue();
        seen.hasSecond = second != nullptr;
        if (seen.name == "Message received" && second) {
            seen.text = Utf8(static_cast<CMessageEventArg*>(second)->GetMessage().text);
        } else if (seen.name == "Contact status changed" && second) {
            seen.text = std::to_string(static_cast<CStatusEventArg*>(second)->GetStatus().status);
        } else if (second) {
            seen.second = static_cast<CEventArgInt*>(second)->GetValue();
        }
        if (m_hook)
            m_hook(seen, first, second);
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(seen);
        return 0;
    }

    // Runs inside the handler of every event, on the recorder's thread.
    void OnEach(std::function<void(const Seen&, CEventArg*, CEventArg*)> hook) { m_hook = std::move(hook); }

    // Waits until count events have arrived in all, then takes them.
    std::vector<std::string> Take(size_t count)
    {
        WaitUntil([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_seen.size() >= count;
        });
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> out;
        for (const Seen& seen : m_seen)
            out.push_back(seen.Describe());
        m_seen.clear();
        return out;
    }

    // Whatever has arrived after a short quiet time.
    std::vector<std::string> Settle()
    {
        size_t before = static_cast<size_t>(-1);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_seen.size() == before)
                break;
            before = m_seen.size();
        }
        return Take(0);
    }

private:
    Services::CServicesManager& m_services;
    int m_queueId = 0;
    std::mutex m_lock;
    std::vector<Seen> m_seen;
    std::function<void(const Seen&, CEventArg*, CEventArg*)> m_hook;
};

class ContactListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/jux_cl_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_dir = std::string(folder) + "/";
        m_settingsPath = m_dir + "settings.jux";
        services = std::make_unique<Services::CServicesManager>();
        settings = std::make_unique<CSettingsManager>(*services, Text(m_settingsPath));
        protocols = std::make_unique<FakeProtocols>(services.get(), Text(m_dir));
        protocols->SetAccount(1, ProtoA, "alice");
        protocols->SetAccount(2, ProtoA, "bob");
        protocols->SetAccount(3, ProtoB, "carol");
        Start();
    }

    void TearDown() override
    {
        Stop();
        protocols.reset();
        settings.reset();
        services.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // One run of the service: it, the subscriber, then "Loaded".
    void Start()
    {
        list = std::make_unique<CContactList>(services.get());
        recorder = std::make_unique<Recorder>(*services);
        services->SendLoaded();
    }

    // The subscriber's queue goes first, then the service (which saves).
    void Stop()
    {
        recorder.reset();
        list.reset();
    }

    void Restart()
    {
        Stop();
        Start();
    }

    // The protocols manager's account events, handled before this returns.
    void Report(const char16_t* name, unsigned account)
    {
        services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(name), new CEventArgInt(account), nullptr,
                            true);
    }
    void Added(unsigned account) { Report(Protocols::Events::Added, account); }

    // Waits until every request posted to the service so far is carried out.
    void Drain()
    {
        services->PostEvent(list->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
    }

    int Group(unsigned account, const std::string& name)
    {
        int id = list->AddGroup(account);
        list->SetString(id, CJuxString(u"Account name"), Text(name));
        return id;
    }

    int Contact(unsigned account, int group, const std::string& name)
    {
        int id = list->AddContact(account, group);
        list->SetString(id, CJuxString(u"Account name"), Text(name));
        return id;
    }

    std::string Name(int id)
    {
        CJuxString value;
        return list->GetString(id, CJuxString(u"Account name"), value) ? Utf8(value) : "?";
    }

    std::vector<unsigned char> SavedList()
    {
        int size = 0;
        if (!settings->ReadSize(ContactListGuid, CJuxString(u"CL data"), &size))
            return {};
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        settings->ReadBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &length);
        return bytes;
    }

    void WriteList(const std::vector<unsigned char>& bytes)
    {
        int size = static_cast<int>(bytes.size());
        settings->WriteBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &size);
    }

    std::unique_ptr<Services::CServicesManager> services;
    std::unique_ptr<CSettingsManager> settings;
    std::unique_ptr<FakeProtocols> protocols;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<Recorder> recorder;

private:
    std::string m_dir;
    std::string m_settingsPath;
};

}  // namespace ContactListTest
