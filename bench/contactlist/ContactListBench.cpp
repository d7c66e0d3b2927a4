// 5,000 contacts in 100 groups over 3 accounts: adding them all inside one
// transaction, saving "CL data" and reloading it, each under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CEventsClient.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ContactListEvents.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kAccounts = 3;
constexpr int kGroups = 100;
constexpr int kContacts = 5000;

// Reads the text as UTF-8, code page 65001.
CJuxString Text(const std::string& text)
{
    return CJuxString(text.c_str(), 65001);
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The protocols manager over a folder without plug-ins, naming three accounts.
class NamingProtocols : public CProtocolsManager {
public:
    NamingProtocols(Services::CServicesManager* services, const CJuxString& dir)
        : CProtocolsManager(services, {}, &dir)
    {
    }

    // The name depends on the number alone, so an account is called the same when the list is
    // saved and when it is reloaded. With the protocol asked for, account 2 is the GUID text
    // followed directly by "account2".
    CJuxString GetAccountName(int account, bool withProtocol) override
    {
        return (withProtocol ? VupProtocolGuid.GetString() : CJuxString()) + Text("account" + std::to_string(account));
    }
};

// A subscriber of every announcement, as the contact-list control is.
class Listener : public CEventsClient {
public:
    // The queue has to exist first, because its id is what the four subscriptions are made with.
    explicit Listener(Services::CServicesManager& services) : m_services(services)
    {
        m_queueId = services.CreateQueue(this, CJuxString(u"Listener"));
        for (const char16_t* name : {ContactList::Events::TransactionBegin, ContactList::Events::TransactionEnd,
                                     ContactList::Events::GroupAdded, ContactList::Events::ContactAdded})
            services.Subscribe(ContactListGuid, CJuxString(name), m_queueId);
    }
    ~Listener() { m_services.DestroyQueue(m_queueId); }

    // Does nothing, so the figures contain the cost of announcing but no work by a subscriber.
    int OnEvent(const JUX_GUID&, const CJuxString&, CEventArg*, CEventArg*) override { return 0; }

private:
    Services::CServicesManager& m_services;
    int m_queueId = 0;
};

// Member order matters: services comes first because the others are built on it, and being
// destroyed last it is still there when the listener destroys its queue.
struct Program {
    explicit Program(const std::string& dir)
        : settings(services, Text(dir + "/settings.jux")), protocols(&services, Text(dir + "/"))
    {
    }

    // Both the list and the listener exist before SendLoaded is called.
    void StartList()
    {
        list = std::make_unique<CContactList>(&services);
        listener = std::make_unique<Listener>(services);
        services.SendLoaded();
    }

    // Undoes StartList in reverse order. Destroying the list object is what forces the next
    // StartList to work from the stored data.
    void StopList()
    {
        listener.reset();
        list.reset();
    }

    // Addresses the list's own queue directly, as the announcement of one account by the protocols
    // service.
    void Added(unsigned account)
    {
        services.PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(Protocols::Events::Added),
                           new CEventArgInt(account), nullptr, true);
    }

    Services::CServicesManager services;
    CSettingsManager settings;
    NamingProtocols protocols;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<Listener> listener;
};

// What an account does when its server sends the whole list.
void AddAll(CContactList& list)
{
    // The two keys are built once, outside the loops, so the 5,000 contacts don't pay for them
    // again.
    const CJuxString name(ContactList::Keys::AccountName);
    const CJuxString alias(ContactList::Keys::Alias);
    list.BeginTransaction();
    for (int g = 0; g < kGroups; ++g) {
        // Groups go round the accounts: 0, 1, 2, 3 belong to accounts 1, 2, 3, 1. Account 1 ends
        // up with 34 groups and the other two with 33.
        unsigned account = static_cast<unsigned>(g) % kAccounts + 1;
        int group = list.AddGroup(account);
        list.SetString(group, name, Text("group " + std::to_string(g)));
        list.SetString(group, alias, Text("Group " + std::to_string(g)));
        // Announced after the name and alias are stored, so a subscriber that reads the group
        // finds them. Contacts follow the same order below.
        list.NotifyGroupAdded(group);
        for (int c = 0; c < kContacts / kGroups; ++c) {
            int contact = list.AddContact(account, group);
            // With 50 contacts to a group the ids cannot overlap: group 7, contact 12 is
            // 100007012, and group 8 starts at 100008000.
            std::string id = std::to_string(100000000 + g * 1000 + c);
            list.SetString(contact, name, Text(id));
            list.SetString(contact, alias, Text("Contact " + id));
            list.SetByte(contact, CJuxString(u"In visible list"), 1);
            list.NotifyContactAdded(contact);
        }
    }
    list.EndTransaction();
}

void BM_ContactListAddSaveReload(benchmark::State& state)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/jux_contactlist_bench_XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string dir = pattern;
    // Large starting values, since the lowest time of the rounds is kept to weigh down disturbance
    // from other processes.
    double addMs = 1e9, saveMs = 1e9, reloadMs = 1e9;
    size_t bytes = 0;
    {
        // The inner block destroys the program, and with it the settings manager that uses the
        // folder, before the folder is removed.
        Program program(dir);
        for (auto _ : state) {
            // Every round starts from an empty saved list.
            int none = 0;
            program.settings.WriteBinary(ContactListGuid, CJuxString(u"CL data"), nullptr, &none);
            program.StartList();
            // The accounts are announced before the clock starts, so the add time covers AddAll
            // alone.
            for (unsigned account = 1; account <= kAccounts; ++account)
                program.Added(account);
            auto start = Clock::now();
            AddAll(*program.list);
            auto added = Clock::now();
            program.list->SaveAll();
            auto saved = Clock::now();
            addMs = std::min(addMs, Ms(start, added));
            saveMs = std::min(saveMs, Ms(added, saved));
            program.StopList();

            // A new list object has nothing in memory, so the contacts must come from what SaveAll
            // stored. Stopping and starting are left out of the times.
            program.StartList();
            start = Clock::now();
            // The reload is timed as the announcements of the three accounts, up to the return of
            // the last one.
            for (unsigned account = 1; account <= kAccounts; ++account)
                program.Added(account);
            auto reloaded = Clock::now();
            reloadMs = std::min(reloadMs, Ms(start, reloaded));
            int size = 0;
            program.settings.ReadSize(ContactListGuid, CJuxString(u"CL data"), &size);
            bytes = static_cast<size_t>(size);
            program.StopList();
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    state.counters["add_ms"] = addMs;
    state.counters["save_ms"] = saveMs;
    state.counters["reload_ms"] = reloadMs;
    state.counters["cl_data_bytes"] = static_cast<double>(bytes);
    // Exactly 50 ms still passes. One figure above it marks the whole benchmark as failed.
    if (addMs > 50 || saveMs > 50 || reloadMs > 50)
        state.SkipWithError("below target: add, save and reload each under 50 ms");
}
BENCHMARK(BM_ContactListAddSaveReload)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
