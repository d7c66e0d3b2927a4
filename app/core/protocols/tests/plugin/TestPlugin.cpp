// A small protocol plug-in for the protocols manager's tests. Its accounts
// answer the manager's requests the way real accounts do, on their own queue
// thread, and log every request they get; the C exports at the end let the
// tests read the log and steer the accounts.
//
// Built in variants: TEST_PLUGIN_GUID_FIRST sets the first GUID byte,
// TEST_PLUGIN_NAME the display name, TEST_PLUGIN_NO_DESTROY leaves out the
// DestroyAccount export.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "AccountStatusInfo.h"
#include "CAccountStatusEventArg.h"
#include "CContactList.h"
#include "CEventArgInt.h"
#include "CEventArgString.h"
#include "CEventsClient.h"
#include "CMenuItemInfo.h"
#include "CMessageEventArg.h"
#include "CNetworkManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "ContactListEvents.h"
#include "ContactStatus.h"
#include "DlgPageInfo.h"
#include "ProtocolExports.h"
#include "SearchResultInfo.h"
#include "ServiceGuids.h"

namespace {

// Implements a protocol plug-in whose accounts are event queue clients: CreateAccount makes a
// TestAccount and returns its queue id as the handle, and DestroyAccount takes it apart again.
// Manager requests arrive in OnEvent on the account's queue thread, are logged there and then
// answered by Answer. The test controls run on the caller's thread and share globals with the
// accounts, with g_lock around the log, the gate and the account map. Log takes g_lock itself and
// the mutex is not recursive, so nothing that logs may run while it is held.
constexpr JUX_GUID kGuid = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

// Replaces the first byte so that each build variant has its own identity; the tests compute their
// GUIDs in the same way and have to use the same byte.
JUX_GUID ProtocolGuid()
{
    JUX_GUID guid = kGuid;
    reinterpret_cast<BYTE*>(&guid)[0] = TEST_PLUGIN_GUID_FIRST;
    return guid;
}

std::string Utf8(const CJuxString& text)
{
    // 65001 is the UTF-8 code page. The bytes are copied before the buffer is handed back, and a
    // null buffer becomes an empty string.
    unsigned char* bytes = text.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return result;
}

intptr_t Value(CEventArg* arg)
{
    // The cast is unchecked: the argument has to be non-null and really an int argument.
    return static_cast<CEventArgInt*>(arg)->GetValue();
}

// Records travel as an address inside an int argument. A null argument gives a null pointer, but
// the type has to match what the sender put in, as nothing checks it.
template <class T>
T* Record(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->GetPointer<T>() : nullptr;
}

// Atomic because CreateAccount stores it while account threads and the controls load it.
std::atomic<Services::CServicesManager*> g_services{nullptr};
std::mutex g_lock;
std::condition_variable g_gateChanged;
std::string g_log;
bool g_failRequests = false;
// Applies to "Get status info" and "Init find menu", the two requests that call Delay.
int g_answerDelayMs = 0;
bool g_gateClosed = false;
bool g_lingerAfterDestroy = false;
// Makes CreateAccount hand out a handle without a queue or an account behind it.
bool g_bogusHandles = false;
ConnectionSettings g_connectTo;  // where the next "Test connect" goes
int g_destroyedAccounts = 0;

// Ends each entry with a newline, which lets the tests search for a complete line. Must be called
// without g_lock held.
void Log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_log += line + "\n";
}

// Dialog id of the pages the accounts offer (0: none); the template is the
// program's, and the page logs its exchanges.
std::atomic<int> g_pageTemplate{0};

DlgPageResult LogPageExchange(HWND, int direction, int item)
{
    Log("page " + std::to_string(direction) + " " + std::to_string(item));
    return DlgPageResult{};
}

// How each request's arguments are logged: i an int, s a text, m a message,
// r a record (by address), - none.
const std::map<std::u16string, const char*> kArgKinds = {
    {u"Create", "--"},
    {u"Destroy", "--"},
    {u"Lang change", "s-"},
    {u"Get account name", "r-"},
    {u"Get images", "r-"},
    {u"Get contact status info", "ir"},
    {u"Init root menu", "-r"},
    {u"Init group menu", "ir"},
    {u"Init contact menu", "ir"},
    {u"Init message window menu", "ir"},
    {u"Init find menu", "rr"},
    {u"Create group", "s-"},
    {u"Rename group", "is"},
    {u"Delete group", "i-"},
    {u"Rename contact", "is"},
    {u"Move contact", "ii"},
    {u"Delete contact", "i-"},
    {u"Contact added to not in list", "i-"},
    {u"Send message", "m-"},
    {u"Get account details dlg info", "r-"},
    {u"Get contact details dlg info", "ir"},
    {u"Get find user dlg info", "-r"},
    {u"Get options dlg info", "r-"},
    {u"Search", "i-"},
    {u"Set status", "i-"},
    {u"Get status", "--"},
    {u"Get status info", "ir"},
    {u"Get status menu info", "r-"},
};

// Mismatches become visible in the log instead of crashing: an absent argument that was expected
// reads "missing", and one given where none belongs reads "unexpected". With kinds "ii", the
// arguments 5 and 3 are logged as "5,3".
std::string Describe(char kind, CEventArg* arg)
{
    if (!arg)
        return kind == '-' ? "-" : "missing";
    switch (kind) {
    case 'i':
        return std::to_string(Value(arg));
    case 's':
        return Utf8(static_cast<CEventArgString*>(arg)->GetString());
    case 'm':
        return Utf8(static_cast<CMessageEventArg*>(arg)->GetMessage().text);
    case 'r':
        return "rec";
    default:
        return "unexpected";
    }
}

// One account with its own queue. Requests run one after another on that queue, which is why the
// status and the name are used without a lock.
class TestAccount final : public CEventsClient {
public:
    TestAccount(unsigned number, unsigned managerQueue) : m_number(number), m_managerQueue(managerQueue)
    {
        m_queueId = g_services.load()->CreateQueue(this, CJuxString(u"Vup"));
    }
    // The queue goes last: connections were created with its id, and the worker is waited for
    // before the members it uses disappear.
    ~TestAccount()
    {
        if (CNetworkManager* net = Network()) {
            for (CNetConnection* connection : m_connections)
                net->DestroyConnection(connection);
        }
        // Like a connection thread, the lingering worker is joined here; it
        // needs the accounts lock before it can end.
        if (m_linger.joinable()) {
            // A bounded wait instead of a plain join: if the worker cannot finish within two
            // seconds, the log says so and the test run does not hang here.
            if (m_lingerDone.get_future().wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
                m_linger.join();
            } else {
                Log(std::to_string(m_number) + " linger stuck");
                m_linger.detach();
            }
        }
        g_services.load()->DestroyQueue(m_queueId);
    }

    unsigned QueueId() const { return static_cast<unsigned>(m_queueId); }
    unsigned Number() const { return m_number; }

    // Network events are logged and not answered, and events from other senders are ignored. The
    // "Test ..." control events are handled without a log line, so they do not disturb tests that
    // compare the whole log.
    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        if (sender == NetworkServiceGuid) {
            std::string line = std::to_string(m_number) + " net " + Utf8(name);
            if (second)
                line += "(" + std::to_string(Value(second)) + ")";
            Log(line);
            return 0;
        }
        if (!(sender == ProtocolsGuid))
            return 0;
        // A null unit pointer is replaced by an empty literal, because a string must not be built
        // from null.
        std::u16string event(name.GetUnits() ? name.GetUnits() : u"", name.GetLength());
        if (event == u"Test gate") {
            std::unique_lock<std::mutex> lock(g_lock);
            // Waiting releases g_lock, so the log and the controls stay usable while the queue is
            // held. If the gate has been opened again by now, the wait ends at once.
            g_gateChanged.wait(lock, [] { return !g_gateClosed; });
            return 0;
        }
        if (event == u"Test fill list") {
            FillList();
            return 0;
        }
        if (event == u"Test connect") {
            Connect();
            return 0;
        }
        auto kinds = kArgKinds.find(event);
        std::string line = std::to_string(m_number) + " " + Utf8(name);
        if (kinds != kArgKinds.end())
            line += "(" + Describe(kinds->second[0], first) + "," + Describe(kinds->second[1], second) + ")";
        // Logged before answering, so the line of a synchronous request is in place by the time
        // its caller gets the result.
        Log(line);
        return kinds == kArgKinds.end() ? 0 : Answer(event, first, second);
    }

private:
    static CNetworkManager* Network()
    {
        return static_cast<CNetworkManager*>(g_services.load()->GetClient(NetworkServiceGuid));
    }

    // Opens a connection as an account logging in does.
    void Connect()
    {
        CNetworkManager* net = Network();
        if (!net) {
            Log(std::to_string(m_number) + " no network");
            return;
        }
        // The settings are copied under the lock and used after its release, since the Log call
        // below takes the same lock.
        ConnectionSettings settings;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            settings = g_connectTo;
        }
        CNetConnection* connection = net->CreateConnection(m_queueId);
        // Remembered before opening, so the destructor also destroys a connection whose opening
        // failed.
        m_connections.push_back(connection);
        Log(std::to_string(m_number) + " open " + std::to_string(net->OpenConnection(connection, settings)));
    }

    static CProtocolsManager* Manager()
    {
        return static_cast<CProtocolsManager*>(g_services.load()->GetClient(ProtocolsGuid));
    }

    // Static because the menu item stores it as a plain function address. The item's param carries
    // the status, 2 for the entry this plug-in offers.
    static int SetStatusFromMenu(int account, INT_PTR status)
    {
        if (CProtocolsManager* manager = Manager())
            manager->SetStatus(account, static_cast<int>(status));
        return 0;
    }

    // A worker of the account still busy with its settings after "Destroy".
    void StartLingering()
    {
        unsigned number = m_number;
        m_linger = std::thread([this, number] {
            // Long enough for the "Destroy" event to be over, so the settings call below overlaps
            // with the account being taken down.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (CProtocolsManager* manager = Manager())
                manager->SetAccountString(static_cast<int>(number), CJuxString(u"Late"), CJuxString(u"yes"));
            Log(std::to_string(number) + " linger done");
            // Signalled last: once the destructor sees it, "linger done" is already in the log and
            // joining takes hardly any time.
            m_lingerDone.set_value();
        });
    }

    // 0 is what the manager maps to true, so the failing answer is 1.
    int BoolAnswer() const { return g_failRequests ? 1 : 0; }

    // Answers late when asked to; true when it did.
    bool Delay()
    {
        // The value is copied first so that the sleep happens without the lock; otherwise logging
        // and the controls would stall for the whole delay.
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            delay = g_answerDelayMs;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        return delay > 0;
    }

    void AppendMenuItem(CJuxArray<CMenuItemInfo>* items, const char16_t* text)
    {
        if (items)
            items->Append(CMenuItemInfo(CMenuItemInfo::Item, CJuxString(text)));
    }

    // Picks the reply by event name and returns it as the request's result. Out-values are written
    // into the records behind the arguments, and events without a result of their own end in the 0
    // at the bottom.
    int Answer(const std::u16string& event, CEventArg* first, CEventArg* second)
    {
        CProtocolsManager* manager = Manager();
        if (event == u"Create") {
            CJuxString name;
            // If no name is stored in the settings, the default "Test account" stays.
            if (manager && manager->GetAccountString(static_cast<int>(m_number), CJuxString(u"Name"), name))
                m_name = name;
        } else if (event == u"Destroy") {
            // Leaves a trace in the settings that shows the account could still save while being
            // destroyed.
            if (manager)
                manager->SetAccountString(static_cast<int>(m_number), CJuxString(u"Saved"), CJuxString(u"yes"));
            bool linger = false;
            {
                std::lock_guard<std::mutex> lock(g_lock);
                linger = g_lingerAfterDestroy;
            }
            if (linger)
                StartLingering();
        } else if (event == u"Get account name") {
            *Record<CJuxString>(first) = m_name;
        } else if (event == u"Get images") {
            // The image is added even when a failure is to be reported, so the result and the list
            // are independent of each other.
            Record<CJuxArray<int>>(first)->Append(101);
            return BoolAnswer();
        } else if (event == u"Get contact status info") {
            // Contacts created by FillList report the status stored there; for others the id is
            // echoed, so contact 5 gets status 5.
            auto known = m_contactStatus.find(static_cast<int>(Value(first)));
            if (known != m_contactStatus.end())
                *Record<ContactStatus>(second) = known->second;
            else
                Record<ContactStatus>(second)->status = static_cast<int>(Value(first));
            return BoolAnswer();
        } else if (event == u"Init find menu" && Delay()) {
            // A late answer still reads the search result it was given.
            auto* found = Record<SearchResultInfo>(first);
            // This branch stands before the general menu branch and is taken only after a delay.
            // Without one, Delay returns false and the request gets its ordinary menu item below.
            Log(std::to_string(m_number) + " answered " + (found ? Utf8(found->nickname) : "nothing"));
            return BoolAnswer();
        } else if (event == u"Init root menu" || event == u"Init group menu" || event == u"Init contact menu" ||
                   event == u"Init message window menu" || event == u"Init find menu") {
            AppendMenuItem(Record<CJuxArray<CMenuItemInfo>>(second), event.c_str());
            return BoolAnswer();
        } else if (event == u"Rename group") {
            return BoolAnswer();
        } else if (event == u"Get options dlg info" || event == u"Get account details dlg info" ||
                   event == u"Get contact details dlg info" || event == u"Get find user dlg info") {
            // The page list is the first argument for options and account details, but the second
            // for contact details and find user, where the first is a contact or absent.
            auto* pages = Record<CJuxArray<DlgPageInfo>>(event == u"Get options dlg info" ||
                                                                 event == u"Get account details dlg info"
                                                             ? first
                                                             : second);
            DlgPageInfo page;
            page.title = CJuxString(event.c_str());
            // With template 0 the page has only its title; otherwise it also gets the dialog and
            // the handlers that a displayed page needs.
            if (int templateId = g_pageTemplate.load()) {
                page.dialogId = templateId;
                page.exchange = &LogPageExchange;
                page.command = &DlgPageNoCommand;
            }
            pages->Append(page);
            return 7;
        } else if (event == u"Search") {
            // Makes the answer depend on the argument: a search for 2 returns 42.
            return 40 + static_cast<int>(Value(first));
        } else if (event == u"Set status") {
            m_status = static_cast<int>(Value(first));
            AccountStatusInfo info;
            info.status = m_status;
            // Reports the change as an event to the manager's queue, with the plug-in's own GUID
            // as the sender and the account number as the first argument. Posting it means the
            // account does not wait for the manager.
            g_services.load()->PostEvent(static_cast<int>(m_managerQueue), ProtocolGuid(), CJuxString(u"Status changed"),
                                  new CEventArgInt(m_number), CreateAccountStatusEventArg(info), false);
        } else if (event == u"Get status") {
            return m_status;
        } else if (event == u"Get status info") {
            // Sleeps before touching the record, so with a long delay the writes below happen
            // after the caller has given up.
            bool late = Delay();
            auto* info = Record<AccountStatusInfo>(second);
            info->status = static_cast<int>(Value(first));
            info->text = CJuxString(u"Account status");
            info->images.Append(200 + info->status);
            // Logged after the record is filled, so a test that sees "answered" knows the late
            // writes are done.
            if (late)
                Log(std::to_string(m_number) + " answered");
        } else if (event == u"Get status menu info") {
            // One entry that sets the account online, as a real status menu does.
            if (auto* items = Record<CJuxArray<CMenuItemInfo>>(first)) {
                CMenuItemInfo item(CJuxString(u"Account status"), reinterpret_cast<void*>(&SetStatusFromMenu), 0);
                item.param = 2;
                items->Append(item);
            }
        }
        return 0;
    }

    // Fills the contact list as a logged-in account does: groups Friends
    // (cid, ann online, Bea) and Work (eve, dan away) in one transaction,
    // then the statuses, then a message from Bea. A status is drawn as the
    // picture 60 + status.
    void FillList()
    {
        auto* list = static_cast<CContactList*>(g_services.load()->GetClient(ContactListGuid));
        if (!list) {
            Log(std::to_string(m_number) + " no contact list");
            return;
        }
        // Sets the alias and passes the id through, so adding and naming fit into one expression.
        auto named = [&](int id, const char16_t* name) {
            list->SetString(id, CJuxString(ContactList::Keys::Alias), CJuxString(name));
            return id;
        };
        list->BeginTransaction();
        int friends = named(list->AddGroup(m_number), u"Friends");
        int work = named(list->AddGroup(m_number), u"Work");
        // A zero id means that the group was not created. The transaction is closed on this path
        // too, since it was already begun.
        if (!friends || !work) {
            list->EndTransaction();
            Log(std::to_string(m_number) + " list refused");  // the service does not know the account yet
            return;
        }
        list->NotifyGroupAdded(friends);
        list->NotifyGroupAdded(work);
        std::map<int, int> statuses;
        int bea = 0;
        for (auto [group, name, status] : {std::tuple{friends, u"cid", 0}, {friends, u"ann", 2}, {friends, u"Bea", 0},
                                           {work, u"eve", 0}, {work, u"dan", 3}}) {
            int contact = named(list->AddContact(m_number, group), name);
            list->NotifyContactAdded(contact);
            // Kept until the transaction has ended, because the statuses are announced after it.
            statuses[contact] = status;
            if (std::u16string(name) == u"Bea")
                bea = contact;
        }
        list->EndTransaction();
        // Every contact's status is stored for later "Get contact status info" requests, but only
        // a non-zero one is announced: ann with 2 and dan with 3.
        for (auto [contact, status] : statuses) {
            ContactStatus info;
            info.status = status;
            // The pictures are a list of lists; this adds one place holding one picture, 63 for
            // dan with status 3.
            CJuxArray<int> place;
            place.Append(60 + status);
            info.statusImages.Append(place);
            m_contactStatus[contact] = info;
            if (status)
                list->NotifyContactStatusChanged(contact, info);
        }
        MessageRecord message;
        message.contact = bea;
        message.text = CJuxString(u"hello");
        list->PostMessageReceived(bea, message);
        // Comes after the message has been posted, so waiting for this line covers the whole fill.
        Log(std::to_string(m_number) + " list filled");
    }

    unsigned m_number;
    // Where "Status changed" is posted; given by the manager when it creates the account.
    unsigned m_managerQueue;
    int m_queueId = 0;
    int m_status = 0;
    CJuxString m_name{u"Test account"};
    std::map<int, ContactStatus> m_contactStatus;  // of the contacts it put in the list
    std::vector<CNetConnection*> m_connections;
    std::thread m_linger;
    std::promise<void> m_lingerDone;
};

// Owns the accounts, keyed by the handle the manager holds, which is the account's queue id. Used
// under g_lock.
std::map<unsigned, std::unique_ptr<TestAccount>> g_accounts;

}  // namespace

void GetProtocolInfo(Protocols::ProtocolInfo& info)
{
    info.guid = ProtocolGuid();
    info.picture = CJuxString(u"test_proto.png");
    info.name = CJuxString(TEST_PLUGIN_NAME);
    info.authors = CJuxString(u"The test team");
}

unsigned CreateAccount(Services::CServicesManager* services, unsigned accountNumber, unsigned managerQueueId)
{
    // Has to be stored before the account is built, because its constructor creates the queue
    // through this pointer.
    g_services = services;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_bogusHandles)
            return 0x7FFFFFF0u;  // no queue behind it
    }
    auto account = std::make_unique<TestAccount>(accountNumber, managerQueueId);
    // Read before the move below, which leaves the local pointer empty.
    unsigned handle = account->QueueId();
    std::lock_guard<std::mutex> lock(g_lock);
    g_accounts[handle] = std::move(account);
    return handle;
}

#ifndef TEST_PLUGIN_NO_DESTROY
// A handle that is not in the map, such as the bogus one, is ignored and not counted.
void DestroyAccount(unsigned handle)
{
    // Declared outside the locked block so that the account is destroyed after g_lock is released.
    // Its destructor may log and waits for a worker that logs, and both need that lock.
    std::unique_ptr<TestAccount> account;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_accounts.find(handle);
        if (it == g_accounts.end())
            return;
        account = std::move(it->second);
        g_accounts.erase(it);
        ++g_destroyedAccounts;
    }
}
#endif

// Test controls.

extern "C" __attribute__((visibility("default"))) void TestPlugin_TakeLog(char* buffer, size_t size)
{
    // Copying and clearing under one lock means no line is lost or read twice between them. At
    // most size - 1 characters are copied, while the log is cleared completely.
    std::lock_guard<std::mutex> lock(g_lock);
    std::snprintf(buffer, size, "%s", g_log.c_str());
    g_log.clear();
}

// Switches are chosen by name and an unknown name changes nothing. Values stay set until the next
// call for the same name.
extern "C" __attribute__((visibility("default"))) void TestPlugin_Set(const char* what, int value)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!std::strcmp(what, "fail"))
        g_failRequests = value != 0;
    else if (!std::strcmp(what, "bogus"))
        g_bogusHandles = value != 0;
    else if (!std::strcmp(what, "linger"))
        g_lingerAfterDestroy = value != 0;
    else if (!std::strcmp(what, "delay"))
        g_answerDelayMs = value;
    else if (!std::strcmp(what, "page template"))
        g_pageTemplate = value;
    g_gateChanged.notify_all();
}

// Unknown names give -1, which cannot be mistaken for a count.
extern "C" __attribute__((visibility("default"))) int TestPlugin_Get(const char* what)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!std::strcmp(what, "accounts"))
        return static_cast<int>(g_accounts.size());
    if (!std::strcmp(what, "destroyed"))
        return g_destroyedAccounts;
    return -1;
}

// Closes the gate: every account's queue stops at the gate until it opens.
extern "C" __attribute__((visibility("default"))) void TestPlugin_Gate(int closed)
{
    std::unique_lock<std::mutex> lock(g_lock);
    // Set before the gate events are posted, so a queue that reaches its event finds the gate
    // closed. Requests queued earlier still run first, and accounts created later are not held.
    g_gateClosed = closed != 0;
    if (g_gateClosed) {
        for (auto& [handle, account] : g_accounts)
            g_services.load()->PostEvent(static_cast<int>(handle), ProtocolsGuid, CJuxString(u"Test gate"), nullptr,
                                  nullptr, false);
    }
    // On opening, wakes the queues waiting in OnEvent, which then go on with the requests held
    // back behind the gate event.
    g_gateChanged.notify_all();
}

// Has the account with that number fill the contact list on its own queue.
extern "C" __attribute__((visibility("default"))) void TestPlugin_FillList(int accountNumber)
{
    // The event is only posted here; the work runs on the account's own thread. A number without
    // an account does nothing.
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& [handle, account] : g_accounts) {
        if (account->Number() == static_cast<unsigned>(accountNumber))
            g_services.load()->PostEvent(static_cast<int>(handle), ProtocolsGuid, CJuxString(u"Test fill list"),
                                         nullptr, nullptr, false);
    }
}

// Has the account with that number open a connection to 127.0.0.1:port,
// through the proxy 127.0.0.1:proxyPort of that type (0: none).
extern "C" __attribute__((visibility("default"))) void TestPlugin_Connect(int accountNumber, int port, int proxyType,
                                                                         int proxyPort)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Starts from defaults so that nothing is left over from an earlier call. The settings are
    // shared, so a second call made before the account handles the event would replace them.
    g_connectTo = ConnectionSettings{};
    g_connectTo.host = CJuxString(u"127.0.0.1");
    g_connectTo.port = port;
    g_connectTo.proxyType = proxyType;
    g_connectTo.proxyHost = CJuxString(u"127.0.0.1");
    g_connectTo.proxyPort = proxyPort;
    for (auto& [handle, account] : g_accounts) {
        if (account->Number() == static_cast<unsigned>(accountNumber))
            g_services.load()->PostEvent(static_cast<int>(handle), ProtocolsGuid, CJuxString(u"Test connect"), nullptr,
                                         nullptr, false);
    }
}
