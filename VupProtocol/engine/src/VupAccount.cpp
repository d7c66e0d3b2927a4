/*
 * Runs one account on an event queue: OnEvent sorts requests of the protocol manager, events of
 * the network connection and events the account posts to itself. Received bytes go from
 * ReadConnection through HandleIncomingUntil to HandleFrame, which picks a handler by channel.
 * SetConnection keeps m_connection, the sender and the reader in step, and Disconnect is the
 * common way to offline for user requests and lost connections alike. Choices of status, privacy
 * and extended status are only posted here and take effect when the queue delivers them. The
 * extended status list has a lock of its own.
 */
#include "VupAccount.h"

#include <chrono>
#include <cstdlib>

#include "AccountStatusInfo.h"
#include "CAccountStatusEventArg.h"
#include "CContactList.h"
#include "CEventArgInt.h"
#include "CEventArgString.h"
#include "CMenuItemInfo.h"
#include "CMessageEventArg.h"
#include "CProtocolsSettingsStore.h"
#include "CServicesManager.h"
#include "CVupNetwork.h"
#include "CVupPlugin.h"
#include "ContactStatus.h"
#include "DlgPageInfo.h"
#include "IVupClock.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ServiceGuids.h"
#include "VupEngineEvents.h"
#include "VupPageHooks.h"
#include "VupServers.h"
#include "VupOptionsPages.h"
#include "VupText.h"

namespace Ev = Protocols::Events;

namespace {

// A network given in env is used as it is and stays the caller's. Otherwise one is made and left
// in own, which has to live as long as the returned pointer is used.
IVupNetwork* PickNetwork(const VupAccountEnv& env, std::unique_ptr<IVupNetwork>& own)
{
    if (env.network)
        return env.network;
    own = std::make_unique<CVupNetwork>(env.services);
    return own.get();
}

IVupSettingsStore& PickSettings(const VupAccountEnv& env, std::unique_ptr<IVupSettingsStore>& own)
{
    if (env.settings)
        return *env.settings;
    own = std::make_unique<CProtocolsSettingsStore>(env.services);
    return *own;
}

WORD FirstSequence()
{
    std::srand(GetTickCount());
    // The remainder keeps the first sequence within 0 to 0x7FFF.
    return static_cast<WORD>(std::rand() % 0x8000);
}

// A missing argument counts as 0. The cast is not checked at run time, so use this only for events
// whose argument is known to be a CEventArgInt.
intptr_t IntArg(CEventArg* arg) { return arg ? static_cast<CEventArgInt*>(arg)->GetValue() : 0; }

// Null when the event has no argument, which is why the handlers test the result before they write
// through it.
template <class T>
T* PointerArg(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->GetPointer<T>() : nullptr;
}

}  // namespace

// PickNetwork and PickSettings put what they make into m_ownNetwork and m_ownSettings, so the
// class must declare those two before m_network and m_settings, and m_network before m_sender.
// Members are built in the order of their declaration, whatever the order in this list.
VupAccount::VupAccount(int accountNo, int managerQueue, const VupAccountEnv& env)
    : m_accountNo(accountNo),
      m_managerQueue(managerQueue),
      m_env(env),
      m_network(PickNetwork(env, m_ownNetwork)),
      m_settings(PickSettings(env, m_ownSettings), accountNo),
      m_sender(*m_network, FirstSequence()),
      m_keepAlive(env.clock ? *env.clock : RealVupClock()),
      m_reconnect(env.clock ? *env.clock : RealVupClock()),
      m_loginTimer(env.clock ? *env.clock : RealVupClock())
{
    VupServers::Fill(m_servers);
    if (m_env.services)
        m_queueId = m_env.services->CreateQueue(this, CJuxString(u"Vup"));
}

VupAccount::~VupAccount()
{
    // The timers go first: Stop waits for the worker, so no timer body is still running when the
    // queue and the connection are taken away below.
    m_keepAlive.Stop();
    m_reconnect.Stop();
    m_loginTimer.Stop();
    if (m_env.services && m_queueId)
        m_env.services->DestroyQueue(m_queueId);
    // A connection left by an account that never got "Destroy".
    if (m_connection && m_network->Has(m_connection))
        m_network->Destroy(m_connection);
}

int VupAccount::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (sender == ProtocolsGuid)
        return OnRequest(name, first, second);
    if (sender == NetworkServiceGuid) {
        OnNetworkEvent(name, first, second);
        return 0;
    }
    if (sender == VupProtocolGuid)
        return OnOwnEvent(name, first, second);
    return 0;
}

// Most results are written through a pointer carried in the first or second argument. The return
// value is the status itself for GetStatus, 1 for the menu requests and for a
// ContactAddedToNotInList that found a contact list, and 0 for the rest.
int VupAccount::OnRequest(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    // Page lists come from the plug-in's page files.
    if (VupPageHooks::Build(*this, name, first, second))
        return 0;
    if (name == CJuxString(Ev::Create)) {
        OnCreate();
    } else if (name == CJuxString(Ev::Destroy)) {
        OnDestroy();
    } else if (name == CJuxString(Ev::GetAccountName)) {
        if (auto* out = PointerArg<CJuxString>(first))
            *out = m_settings.GetAccountName();
    } else if (name == CJuxString(Ev::GetStatus)) {
        return m_status.load();
    } else if (name == CJuxString(Ev::SetStatus)) {
        OnSetStatus(static_cast<int>(IntArg(first)));
    } else if (name == CJuxString(Ev::GetStatusInfo)) {
        if (auto* info = PointerArg<AccountStatusInfo>(second))
            GetStatusInfo(static_cast<int>(IntArg(first)), *info);
    } else if (name == CJuxString(Ev::GetStatusMenuInfo)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(first))
            GetStatusMenuInfo(*menu);
    } else if (name == CJuxString(Ev::GetImages)) {
        if (auto* images = PointerArg<CJuxArray<int>>(first)) {
            CVupPlugin::Instance().RegisterImages();
            *images = CVupPlugin::Instance().CopyImages();
        }
    } else if (name == CJuxString(Ev::GetContactStatusInfo)) {
        if (auto* status = PointerArg<ContactStatus>(second))
            FillContactStatusInfo(static_cast<int>(IntArg(first)), *status);
    } else if (name == CJuxString(Ev::InitRootMenu)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(second))
            InitRootMenu(*menu);
        return 1;
    } else if (name == CJuxString(Ev::InitGroupMenu)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(second))
            InitGroupMenu(static_cast<int>(IntArg(first)), *menu);
        return 1;
    } else if (name == CJuxString(Ev::InitContactMenu)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(second))
            InitContactMenu(static_cast<int>(IntArg(first)), *menu);
        return 1;
    } else if (name == CJuxString(Ev::InitMessageWindowMenu)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(second))
            InitMessageWindowMenu(static_cast<int>(IntArg(first)), *menu);
        return 1;
    } else if (name == CJuxString(Ev::InitFindMenu)) {
        if (auto* menu = PointerArg<CJuxArray<CMenuItemInfo>>(second))
            InitFindMenu(*menu);
        return 1;
    } else if (name == CJuxString(Ev::GetOptionsDlgInfo)) {
        VupOptionsPages::Append(PointerArg<CJuxArray<DlgPageInfo>>(first));
    } else if (name == CJuxString(Ev::Search)) {
        OnSearch(static_cast<int>(IntArg(first)));
    } else if (name == CJuxString(Ev::CreateGroup) || name == CJuxString(Ev::RenameGroup) ||
               name == CJuxString(Ev::DeleteGroup) || name == CJuxString(Ev::RenameContact) ||
               name == CJuxString(Ev::MoveContact) || name == CJuxString(Ev::DeleteContact)) {
        OnEditRequest(name, first, second);
    } else if (name == CJuxString(Ev::SendMessage)) {
        if (!first)
            return 0;
        const MessageRecord& message = static_cast<CMessageEventArg*>(first)->GetMessage();
        // Only messages of kind 0 go out from here; the others are ignored.
        if (message.kind != 0)
            return 0;
        const ServerListEntry* entry = FindEntryByContactId(message.contact);
        CContactList* list = entry ? nullptr : ContactList();
        // A stranger's entry may have gone with the oldest (the anti-spam
        // question to him is still on its way): his contact names him.
        CJuxString name;
        // An entry is made again only for a contact of this account that is in group 0 and has a
        // stored account name. The last test keeps a name that already has an entry from getting a
        // second one.
        if (list && list->GetContactAccount(message.contact) == static_cast<unsigned>(m_accountNo) &&
            list->GetContactGroup(message.contact) == 0 &&
            list->GetString(message.contact, CJuxString(u"Account name"), name) && name.GetLength() > 0 &&
            !FindContactEntry(name))
            entry = &AddStrangerEntry(name, message.contact);
        if (entry)
            SendTextMessage(*entry, message.text, message.messageId);
    } else if (name == CJuxString(Ev::LangChange)) {
        if (first)
            CVupPlugin::Instance().ChangeLang(static_cast<CEventArgString*>(first)->GetString());
    } else if (name == CJuxString(Ev::ContactAddedToNotInList)) {
        CContactList* list = ContactList();
        if (!list)
            return 0;
        const int contact = static_cast<int>(IntArg(first));
        // The event may come again for the same contact; the test keeps the list at one entry for
        // each contact id.
        if (!FindEntryByContactId(contact)) {
            ServerListEntry entry;
            list->GetString(contact, CJuxString(u"Account name"), entry.item.name);
            entry.contactId = contact;
            m_itemList.push_back(entry);
        }
        return 1;
    }
    return 0;
}

void VupAccount::OnCreate()
{
    LoadListCache();
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    m_xStatusIndex = m_settings.GetXStatusIndex();
    // Index 0 stands for no extended status, so the valid values run from 0 to Count inclusive,
    // one more than there are rows. A larger stored value falls back to 0.
    if (m_xStatusIndex > static_cast<int>(XStatusList::Count))
        m_xStatusIndex = 0;
    for (unsigned row = 0; row < XStatusList::Count; ++row)
        m_xStatusList.SetText(row, m_settings.GetXStatusText(row, false), m_settings.GetXStatusText(row, true));
}

void VupAccount::OnDestroy()
{
    Disconnect();
    m_keepAlive.Stop();
    // Disconnect stops the other two timers but not this one, so without this line a pending
    // reconnect would outlast the account's "Destroy".
    m_reconnect.Stop();
    m_loginTimer.Stop();
    if (m_connection) {
        m_network->Destroy(m_connection);
        SetConnection(nullptr);
    }
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    for (unsigned row = 0; row < XStatusList::Count; ++row) {
        CJuxString title;
        CJuxString description;
        if (m_xStatusList.GetText(row, title, description)) {
            m_settings.SetXStatusText(row, false, title);
            m_settings.SetXStatusText(row, true, description);
        }
    }
    // The lock is still held here and a std::mutex can't be taken twice by one thread, so
    // SaveListCache must not call anything that locks m_xStatusLock.
    SaveListCache();
    m_settings.SetXStatusIndex(static_cast<BYTE>(m_xStatusIndex));
}

void VupAccount::OnSetStatus(int status)
{
    // Any new choice of status replaces a pending reconnect, even "Connecting", which is otherwise
    // ignored because it is a passing state and not one to ask for.
    CancelReconnect();
    if (status == Protocols::StatusOffline) {
        // With a requested status of 0 there is no login to end, so a repeated request for offline
        // does nothing.
        if (m_requestedStatus != 0)
            Disconnect();
    } else if (status != Protocols::StatusConnecting) {
        ChangeStatus(status);
    }
}

void VupAccount::OnNetworkEvent(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    // Events of a connection the account has left (the login connection
    // after the redirect, a connection of an earlier login) are dropped.
    auto* connection = PointerArg<CNetConnection>(first);
    if (!connection || connection != m_connection)
        return;
    if (name == CJuxString(u"Receive")) {
        ReadConnection();
    } else if (name == CJuxString(u"Connect")) {
        m_reader.Reset();
        // A second argument on "Connect" reports that the attempt failed; without one the
        // connection is up and the reader waits for its first frame.
        if (second) {
            Disconnect();
            ScheduleReconnect();
        }
    } else if (name == CJuxString(u"Close")) {
        // A close without a value is the account's own, reported after it
        // closed; a new connection may have the old one's address by then.
        if (!second || m_requestedStatus == 0)
            return;
        // A service connection that closes before its hello never got
        // anywhere: the user is told, not left "Connecting".
        const bool beforeHello = m_serviceConnection && !m_serviceHello;
        // Disconnect clears both service flags, so beforeHello has to be worked out above and not
        // after this call.
        Disconnect();
        if (beforeHello)
            PostWarning(ConnectionWarning(108, "Socket connect error"));
        ScheduleReconnect();
    }
}

int VupAccount::OnOwnEvent(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (name == CJuxString(VupEvents::ReadOn)) {
        // Cleared before the read, so that ReadConnection can post the next slice. If it were
        // still set, the rest of a long backlog would wait for the next "Receive".
        m_readOnPosted = false;
        // The connection may have gone while the event waited in the queue.
        if (m_connection)
            ReadConnection();
    } else if (name == CJuxString(VupEvents::ConnectToBos)) {
        ConnectToBos();
    } else if (name == CJuxString(VupEvents::LoginTimeout)) {
        OnLoginTimeout(static_cast<int>(IntArg(first)));
    } else if (name == CJuxString(VupEvents::ApplyXStatus)) {
        ApplyXStatus(static_cast<int>(IntArg(first)));
    } else if (name == CJuxString(VupEvents::ApplyPrivacy)) {
        SetPrivacyStatus(static_cast<BYTE>(IntArg(first)), false);
    } else if (name == CJuxString(VupEvents::MenuCommand)) {
        OnMenuCommand(static_cast<int>(IntArg(first)), static_cast<int>(IntArg(second)));
    } else if (name == CJuxString(VupEvents::ApplyStatus)) {
        OnSetStatus(static_cast<int>(IntArg(first)));
    } else {
        return OnDialogEvent(name, first, second);
    }
    return 0;
}

void VupAccount::HandleIncoming(IFlapSource& source)
{
    // The largest time point is never reached, so this reads on until the source runs out, the
    // stream breaks or the connection changes.
    HandleIncomingUntil(source, std::chrono::steady_clock::time_point::max());
}

// True only when the time ran out and the connection is still the same one, that is, when there
// may be more to read later. A broken stream or a change of connection gives false.
bool VupAccount::HandleIncomingUntil(IFlapSource& source, std::chrono::steady_clock::time_point deadline)
{
    CNetConnection* reading = m_connection;
    bool late = false;
    CFlapReader::Result result = m_reader.Read(source, [&](const BYTE* frame, int length) {
        HandleFrame(frame, length);
        // The clock is read after the frame has been handled, so each slice gets through at least
        // one waiting frame, even if the deadline passed before it began.
        late = std::chrono::steady_clock::now() >= deadline;
        // A frame may itself close or replace the connection (a redirect, a server close).
        // Returning false then stops the reader, so bytes of the old stream are not taken for the
        // new one.
        return m_connection == reading && !late;
    });
    if (result == CFlapReader::Result::BadHeader && m_connection == reading) {
        // The stream lost its frame boundaries: start over.
        Disconnect();
        ScheduleReconnect();
        return false;
    }
    return late && m_connection == reading;
}

void VupAccount::ReadConnection()
{
    // Bound to the connection current at the start. A frame that replaces m_connection does not
    // switch the source halfway through a read.
    struct Source final : IFlapSource {
        IVupNetwork& network;
        CNetConnection* connection;
        Source(IVupNetwork& n, CNetConnection* c) : network(n), connection(c) {}
        int Available() override { return network.BytesAvailable(connection); }
        int Read(BYTE* buffer, int size) override { return network.Read(connection, buffer, size); }
    } source(*m_network, m_connection);
    // A long backlog (a flood) is read a slice at a time: what waits in the
    // queue meanwhile (the user's requests among it) is answered in between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadSliceMs.load());
    // The flag allows one waiting ReadOn at a time. Further "Receive" events during a flood would
    // otherwise each add another to the queue.
    if (HandleIncomingUntil(source, deadline) && !m_readOnPosted) {
        m_readOnPosted = true;
        PostToSelf(VupEvents::ReadOn, nullptr);
    }
}

void VupAccount::HandleFrame(const BYTE* frame, int length)
{
    // Checked before frame[1], the channel, is read; the handlers can count on a whole header.
    if (length < CFlapPacket::HeaderSize)
        return;
    switch (frame[1]) {
    case 1: HandleSignOn(frame, length); break;
    case 2: HandleSnac(frame, length); break;
    case 4: HandleServerClose(frame, length); break;
    default: break;  // keep-alive and others
    }
}

// Takes the account offline from any state. It may be called again when already offline: the
// status event and the contacts' updates are sent only when the status really changes. It does not
// touch the reconnect timer, so callers that lost the connection against the user's wish call
// ScheduleReconnect afterwards.
int VupAccount::Disconnect()
{
    m_requestedStatus = 0;
    m_keepAlive.Stop();
    m_loginTimer.Stop();
    if (m_connection) {
        CNetConnection* old = m_connection;
        // The member is cleared before the connection is destroyed, so an event that the
        // destruction causes no longer matches m_connection and OnNetworkEvent drops it.
        SetConnection(nullptr);
        m_network->Destroy(old);
    }
    m_serviceConnection = false;
    m_serviceHello = false;
    m_loginReply.ClearHost();
    m_arrivingList.clear();  // a list asked for and cut off comes again at the next login
    m_listRequested = false;
    if (m_status.load() == Protocols::StatusOffline)
        return 0;
    // Stored before the event is built, because PostStatusChanged reads the status from m_status.
    m_status.store(Protocols::StatusOffline);
    PostStatusChanged();
    CContactList* list = ContactList();
    if (!list)
        return 0;
    for (ServerListEntry& entry : m_itemList) {
        if (entry.status == 0)
            continue;
        // Set before the pictures are made: FillContactStatusInfo looks up the entry and draws the
        // status found there.
        entry.status = 0;
        ContactStatus status;
        FillContactStatusInfo(entry.contactId, status);
        list->NotifyContactStatusChanged(entry.contactId, status);
    }
    return 0;
}

void VupAccount::PostWarning(const CJuxString& text)
{
    if (!m_env.services)
        return;
    m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Ev::Warning), new CEventArgInt(m_accountNo),
                              CreateStringEventArg(text), false);
}

void VupAccount::PostAccountChanged()
{
    if (m_env.services)
        m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Ev::AccountChanged),
                                  new CEventArgInt(m_accountNo), nullptr, false);
}

void VupAccount::PostStatusChanged()
{
    if (!m_env.services)
        return;
    AccountStatusInfo info;
    // Filled in now, so the event carries the status of this moment even if it changes again
    // before the manager handles it.
    GetStatusInfo(m_status.load(), info);
    m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Ev::StatusChanged),
                              new CEventArgInt(m_accountNo), CreateAccountStatusEventArg(info), false);
}

void VupAccount::PostToSelf(const char16_t* name, CEventArg* first)
{
    if (m_env.services && m_queueId)
        m_env.services->PostEvent(m_queueId, VupProtocolGuid, CJuxString(name), first, nullptr, false);
    else if (first) {
        // Without a queue nobody takes the argument over. AddRef followed by Release lets an
        // argument that has no holder yet free itself.
        first->AddRef();
        first->Release();
    }
}

// A status without a row leaves info as the caller passed it.
void VupAccount::GetStatusInfo(int status, AccountStatusInfo& info)
{
    AccountStatusInfo row;
    if (CVupPlugin::Instance().GetStatusRow(status, row))
        info = row;
}

// Use this and not a plain assignment. The sender would go on writing to the old connection, and
// half a frame left in the reader would be joined to the first bytes of the new stream.
void VupAccount::SetConnection(CNetConnection* connection)
{
    m_connection = connection;
    m_sender.SetConnection(connection);
    m_reader.Reset();
}

// May be null, without services among other cases, so each caller tests the result.
CContactList* VupAccount::ContactList()
{
    return m_env.services ? static_cast<CContactList*>(m_env.services->GetClient(ContactListGuid)) : nullptr;
}

DWORD VupAccount::OwnerNumber()
{
    std::string digits = VupText::Encode(m_settings.GetAccountName(), VupText::CodePageUtf8);
    // Reads the leading digits only: "12345" gives 12345, while a name that starts with a letter
    // gives 0.
    return static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 10));
}

// Returns before anything has changed: OnOwnEvent passes the choice to OnSetStatus later, so
// GetStatus may still report the old status right after this call.
void VupAccount::PostStatusChoice(int status) { PostToSelf(VupEvents::ApplyStatus, new CEventArgInt(status)); }

void VupAccount::PostPrivacyChoice(int mode) { PostToSelf(VupEvents::ApplyPrivacy, new CEventArgInt(mode)); }

int VupAccount::GetXStatus()
{
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    return m_xStatusIndex;
}

void VupAccount::GetXStatusList(XStatusList& out)
{
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    // The caller gets a copy and can go through it without holding the lock.
    out = m_xStatusList;
}

bool VupAccount::SetXStatusText(unsigned row, const CJuxString& name, const CJuxString& description)
{
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    return m_xStatusList.SetText(row, name, description);
}

void VupAccount::SetXStatus(int number) { PostToSelf(VupEvents::ApplyXStatus, new CEventArgInt(number)); }
