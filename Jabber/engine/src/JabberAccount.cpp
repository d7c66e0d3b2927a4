// The account object and its event handler: requests of the protocols
// manager and reports of the network service.
#include "JabberAccount.h"

#include <sys/random.h>

#include "CAccountStatusEventArg.h"
#include "CEventArgInt.h"
#include "CEventArgString.h"
#include "CMenuItemInfo.h"
#include "CMessageEventArg.h"
#include "CNetworkManager.h"
#include "CServicesManager.h"
#include "JabberPageHooks.h"
#include "JabberTexts.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "CContactList.h"
#include "ContactStatus.h"
#include "JabberAccounts.h"
#include "JabberImages.h"
#include "XmlText.h"

namespace Events = Protocols::Events;

namespace {

// A missing argument reads as 0, so handlers cannot tell it from a real zero. The cast is
// unchecked: the event must really carry a CEventArgInt.
intptr_t IntValue(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->GetValue() : 0;
}

template <class T>
T* Pointer(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->GetPointer<T>() : nullptr;
}

bool Is(const CJuxString& name, const char16_t* what)
{
    return name == CJuxString(what);
}

// The account's own events.
constexpr const char16_t* LoginTimeoutEvent = u"Login timeout";

CJuxString StringArg(CEventArg* arg)
{
    return arg ? static_cast<CEventArgString*>(arg)->GetString() : CJuxString();
}

// A status-menu item (GUI thread).
int OnStatusMenuItem(int accountNumber, INT_PTR status)
{
    // The menu item carries just the account number. The shared pointer found for it keeps the
    // account alive until the event is posted.
    std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber);
    if (!account || !account->Services())
        return 0;
    // The change is made on the account's own thread.
    account->Services()->PostEvent(static_cast<int>(account->Handle()), ProtocolsGuid,
                                   CJuxString(Protocols::Events::SetStatus), new CEventArgInt(status), nullptr, false);
    return 0;
}

}  // namespace

JabberAccount::JabberAccount(Services::CServicesManager* services, int accountNumber, int managerQueue)
    : m_services(services), m_accountNumber(accountNumber), m_managerQueue(managerQueue),
      m_settings(services, accountNumber), m_receive(InitialReceiveCapacity + 1, 0)
{
    // Handlers are registered before the queue is created, because events can reach the account as
    // soon as the queue exists.
    RegisterHandlers();
    if (m_services)
        m_queueId = m_services->CreateQueue(this, CJuxString(u"Vup"));
}

JabberAccount::~JabberAccount()
{
    // No event may reach the account once its members start to go.
    if (m_services && m_queueId)
        m_services->DestroyQueue(m_queueId);
    // Done before the send lock is taken: stopping a PeriodicTimer joins its thread, and that
    // thread could be waiting for the same lock to send.
    StopTimers();
    std::lock_guard<std::mutex> lock(m_sendLock);
    // Besides the current connection there may be one parked in m_closing whose CloseLaterEvent
    // will no longer be handled.
    for (CNetConnection** connection : {&m_connection, &m_closing}) {
        CloseConnection(*connection);
        *connection = nullptr;
    }
    m_compression.End();
    m_router.Clear();
}

CNetworkManager* JabberAccount::Network() const
{
    return m_services ? static_cast<CNetworkManager*>(m_services->GetClient(NetworkServiceGuid)) : nullptr;
}

void JabberAccount::PostToManager(const char16_t* event, CEventArg* second)
{
    if (!m_services) {
        // No event will take the argument over here, so a reference is added and released to let
        // go of a freshly made object.
        if (second) {
            second->AddRef();
            second->Release();
        }
        return;
    }
    // The account number always goes first, so the manager can tell which account reports; the
    // caller's own value travels second.
    m_services->PostEvent(m_managerQueue, JabberProtocolGuid, CJuxString(event), new CEventArgInt(m_accountNumber),
                          second, false);
}

void JabberAccount::PostTask(std::function<void()> task)
{
    // Without a queue the task is dropped and never runs.
    if (!m_services || !m_queueId)
        return;
    {
        std::lock_guard<std::mutex> lock(m_tasksLock);
        m_tasks.push_back(std::move(task));
    }
    // The task is stored before the event is posted, so the handler finds it. One event runs all
    // the tasks waiting by then, and a later event may find the list empty.
    m_services->PostEvent(m_queueId, JabberProtocolGuid, CJuxString(RunTasksEvent), nullptr, nullptr, false);
}

void JabberAccount::PostAccountChanged() { PostToManager(Events::AccountChanged, nullptr); }

void JabberAccount::PostDetailsReceived(int contact)
{
    // Contact 0 is sent as a missing second argument instead of a zero value.
    PostToManager(Events::DetailsReceived, contact ? new CEventArgInt(contact) : nullptr);
}

void JabberAccount::PostStatus(int status)
{
    AccountStatusInfo info;
    StatusTable::GetStatusInfo(status, info);
    PostToManager(Events::StatusChanged, CreateAccountStatusEventArg(info));
}

void JabberAccount::Warn(int textId, const char16_t* fallback, const std::u16string& detail)
{
    CJuxString text = JabberTexts::Get(textId, fallback);
    CJuxString jid = m_settings.GetOwnJid();
    // Builds "address: text (detail)", leaving out the address part or the brackets when there is
    // nothing to put there.
    if (jid.GetLength())
        text = jid + CJuxString(u": ") + text;
    if (!detail.empty())
        text += CJuxString(u" (") + CJuxString(detail.c_str()) + CJuxString(u")");
    PostToManager(Events::Warning, CreateStringEventArg(text));
}

void JabberAccount::Fail(int textId, const char16_t* fallback, const std::u16string& detail)
{
    // The warning comes first, while the detail is still unchanged: callers pass a reference to a
    // member such as m_connectionTarget, which must still hold its text when the warning is built.
    Warn(textId, fallback, detail);
    Disconnect();
}

int JabberAccount::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    // The sender decides the meaning of an event name, so equal names from the manager and the
    // network service cannot be mixed up. The account's own events carry the plug-in's GUID.
    if (sender == ProtocolsGuid)
        return OnRequest(name, first, second);
    if (sender == NetworkServiceGuid)
        return OnNetwork(name, first, second);
    if (sender == JabberProtocolGuid && Is(name, CloseLaterEvent)) {
        CNetConnection* closing = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            // The pointer is taken out under the lock but closed outside it, so senders do not
            // wait for the close. The swap leaves null behind, which keeps the destructor from
            // closing the same connection again.
            std::swap(closing, m_closing);
        }
        CloseConnection(closing);
        return 0;
    }
    if (sender == JabberProtocolGuid && Is(name, ReadOnEvent)) {
        // Cleared before reading, so that a new ReadOnEvent posted during the loop is not held
        // back by the flag of this one.
        m_readOnPosted = false;
        ReceiveLoop();
        return 0;
    }
    if (sender == JabberProtocolGuid && Is(name, RunTasksEvent)) {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(m_tasksLock);
            // Swapping the list out lets the tasks run without the lock. A task may therefore call
            // PostTask; what it adds waits for a later event.
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
        return 0;
    }
    if (sender == JabberProtocolGuid && Is(name, AuthorizationEvent)) {
        OnAuthorization(static_cast<int>(IntValue(first)), static_cast<int>(IntValue(second)));
        return 0;
    }
    if (sender == JabberProtocolGuid && Is(name, LoginTimeoutEvent)) {
        // A timeout can still be queued when its login is over. One posted for generation 4 is
        // ignored while login 5 runs, and any timeout is ignored once the state has left 1.
        if (m_state.load() == 1 && IntValue(first) == m_loginGeneration)
            Fail(JabberTexts::WarningLoginTimeout, u"The server did not complete the login in time");
    }
    return 0;
}

int JabberAccount::OnNetwork(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    auto* connection = Pointer<CNetConnection>(first);
    // The pointer is compared and not dereferenced, since a late report may name a connection that
    // has already been closed.
    if (!connection || connection != m_connection)
        return 0;  // a report of a connection the account no longer has
    if (Is(name, u"Receive")) {
        ReceiveLoop();
    } else if (Is(name, u"Connect")) {
        // A second argument marks a failed attempt. On success the stream is opened only if the
        // network service is still available.
        if (second) {
            Fail(JabberTexts::WarningConnectFailed, u"Could not connect to the server", m_connectionTarget);
        } else if (CNetworkManager* network = Network()) {
            network->SetKeepAlive(m_connection, 1);
            OpenStream();
        }
    } else if (Is(name, u"Close")) {
        // A close without a value is the account's own, reported after it
        // closed; a new connection may have the old one's address by then.
        if (second && m_requested.load() != 0)
            Fail(JabberTexts::WarningConnectionLost, u"The connection to the server was lost", m_connectionTarget);
    }
    return 0;
}

int JabberAccount::OnRequest(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (Is(name, Events::Create)) {
        m_store.Init();
        JabberImages::Register(m_services);
        return 0;
    }
    if (Is(name, Events::Destroy)) {
        // Disconnects before the store is emptied, so the contact records still exist while the
        // connection is being ended.
        Disconnect();
        m_store.Destroy();
        return 0;
    }
    if (Is(name, Events::GetImages)) {
        JabberImages::Register(m_services);
        // The images are added to whatever the caller's array already holds.
        if (auto* images = Pointer<CJuxArray<int>>(first)) {
            CJuxArray<int> all = JabberImages::All();
            for (int i = 0; i < all.Count(); ++i)
                images->Append(all[i]);
        }
        return 0;
    }
    if (Is(name, Events::GetContactStatusInfo)) {
        if (auto* status = Pointer<ContactStatus>(second))
            GetContactStatusInfo(static_cast<int>(IntValue(first)), *status);
        return 0;
    }
    if (Is(name, Events::GetStatusMenuInfo)) {
        JabberImages::Register(m_services);
        if (auto* items = Pointer<CJuxArray<CMenuItemInfo>>(first))
            StatusTable::AppendStatusMenu(*items, m_requested.load(), &OnStatusMenuItem);
        return 0;
    }
    if (Is(name, Events::SendMessage)) {
        if (!first)
            return 0;
        const MessageRecord& message = static_cast<CMessageEventArg*>(first)->GetMessage();
        // Only messages of kind 0 get an address. For other kinds, or a contact missing from the
        // store, the request ends without sending or warning.
        std::u16string jid = message.kind == 0 ? AccountNameOf(message.contact) : std::u16string();
        if (!jid.empty() && m_store.Find(jid)) {
            // Empty text may come as a null pointer, from which a string must not be built.
            const WCHAR* units = message.text.GetUnits();
            SendChatMessage(jid, units ? std::u16string(units, static_cast<size_t>(message.text.GetLength())) : u"",
                            message.messageId, false);
        }
        return 0;
    }
    if (Is(name, Events::CreateGroup)) {
        CreateGroup(StringArg(first));
        return 0;
    }
    if (Is(name, Events::RenameGroup)) {
        RenameGroup(static_cast<int>(IntValue(first)), StringArg(second));
        return 0;
    }
    if (Is(name, Events::DeleteGroup)) {
        // The same value serves as flag and id: a missing argument and id 0 both give false with
        // 0, any other id gives true with that id.
        DeleteGroup(IntValue(first) != 0, static_cast<int>(IntValue(first)));
        return 0;
    }
    if (Is(name, Events::RenameContact)) {
        RenameContact(static_cast<int>(IntValue(first)), StringArg(second));
        return 0;
    }
    if (Is(name, Events::MoveContact)) {
        MoveContact(static_cast<int>(IntValue(first)), static_cast<int>(IntValue(second)));
        return 0;
    }
    if (Is(name, Events::DeleteContact)) {
        DeleteContact(static_cast<int>(IntValue(first)));
        return 0;
    }
    if (Is(name, Events::GetAccountName)) {
        if (auto* out = Pointer<CJuxString>(first))
            *out = m_settings.GetOwnJid();
        return 0;
    }
    // While a login is under way the answer is 1, whatever status was requested; otherwise it is
    // the requested status.
    if (Is(name, Events::GetStatus))
        return m_state.load() == 1 ? 1 : m_requested.load();
    if (Is(name, Events::SetStatus)) {
        int status = static_cast<int>(IntValue(first));
        // Status 0 disconnects only if a status was requested or the state is not 0, so going
        // offline twice does nothing. Status 1 is ignored because it is the value reported during
        // a login, not one to choose.
        if (status == 0) {
            if (m_requested.load() != 0 || m_state.load() != 0)
                Disconnect();
        } else if (status != 1) {
            ChangeStatus(status);
        }
        return 0;
    }
    if (Is(name, Events::GetStatusInfo)) {
        JabberImages::Register(m_services);
        if (auto* info = Pointer<AccountStatusInfo>(second))
            StatusTable::GetStatusInfo(static_cast<int>(IntValue(first)), *info);
        return 0;
    }
    if (Is(name, Events::InitRootMenu)) {
        // A missing list arrives as null and is passed on as such, here and in the menu and page
        // requests below, so the called methods have to check it.
        FilterRootMenu(Pointer<CJuxArray<CMenuItemInfo>>(second));
        return 1;
    }
    if (Is(name, Events::InitGroupMenu)) {
        FilterGroupMenu(static_cast<int>(IntValue(first)), Pointer<CJuxArray<CMenuItemInfo>>(second));
        return 1;
    }
    if (Is(name, Events::InitContactMenu)) {
        FillContactMenu(static_cast<int>(IntValue(first)), Pointer<CJuxArray<CMenuItemInfo>>(second));
        return 0;
    }
    if (Is(name, Events::InitMessageWindowMenu)) {
        FillMessageWindowMenu(static_cast<int>(IntValue(first)), Pointer<CJuxArray<CMenuItemInfo>>(second));
        return 0;
    }
    if (Is(name, Events::GetOptionsDlgInfo)) {
        JabberPageHooks::AppendOptionsPages(*this, Pointer<CJuxArray<DlgPageInfo>>(first));
        return 0;
    }
    if (Is(name, Events::GetAccountDetailsDlgInfo)) {
        // Account and contact details share one hook, told apart by the contact id: 0 stands for
        // the account. The page list is the first argument here but the second for a contact.
        JabberPageHooks::AppendDetailsPages(*this, 0, Pointer<CJuxArray<DlgPageInfo>>(first));
        return 0;
    }
    if (Is(name, Events::GetContactDetailsDlgInfo)) {
        JabberPageHooks::AppendDetailsPages(*this, static_cast<int>(IntValue(first)),
                                            Pointer<CJuxArray<DlgPageInfo>>(second));
        return 0;
    }
    if (Is(name, Events::LangChange)) {
        // The language pack is shared, so this changes the texts of all accounts and not just this
        // one.
        if (first)
            JabberTexts::ChangeLanguage(static_cast<CEventArgString*>(first)->GetString());
        return 0;
    }
    return 0;
}

std::u16string JabberAccount::NewIqId()
{
    unsigned int random = 0;
    // A failed or short read falls back to the object's address mixed with the counter, which has
    // not yet been raised for this id.
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        random = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)) ^ static_cast<unsigned>(m_iqCounter * 2654435761u);
    char text[40];
    // The counter keeps ids of one account distinct even if the random part repeats. Counter 6 and
    // random 0x1a2b give "jux_7_00001a2b"; the longest id has 24 characters and fits the buffer.
    std::snprintf(text, sizeof text, "jux_%d_%08x", ++m_iqCounter, random);
    return XmlText::Utf8ToUtf16(text);
}

void JabberAccount::SendTrackedIq(std::unique_ptr<XmlNode> iq, int key, const char16_t* to, IqTracker::Answer answer)
{
    std::u16string id = NewIqId();
    iq->AddAttribute("id", id.c_str());
    // Registered before sending, so that even an immediate reply finds its entry. A null addressee
    // is stored as empty text, which makes the tracker accept replies from the own account or the
    // server.
    m_tracker.Add(id, key, to ? std::u16string(to) : std::u16string(), std::move(answer), GetTickCount());
    SendNode(*iq);
}
