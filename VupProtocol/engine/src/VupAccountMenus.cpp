// The account's items in the program's root, group, contact, message-window
// and find menus. Their callbacks run on the GUI thread and post the command
// to the account's queue, where VupAccount::OnMenuCommand carries it out.
#include <cstdlib>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "CServicesManager.h"
#include "CSnacAuthReply.h"
#include "CSnacRelayMessage.h"
#include "MessageRecord.h"
#include "CVupPlugin.h"
#include "CAccountNameContext.h"
#include "ProtocolStatus.h"
#include "ServiceGuids.h"
#include "VupAccount.h"
#include "VupEngineEvents.h"

namespace {

// Builds the menus to suit the account's state and carries out the commands chosen from them. The
// Init methods filter the program's items by id and insert the account's own, which carry the
// account number as their parameter. A click on a command item runs PostCommand, which looks the
// account up by that number and queues the command through PostMenuCommand; OnMenuCommand then
// checks the state again, since it may have changed since the menu was built. Items that open a
// dialog skip the queue and call the account directly.
template <VupAccount::MenuCommand command>
int PostCommand(int subject, INT_PTR account)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(static_cast<int>(account)))
        found->PostMenuCommand(command, subject);
    return 0;
}

// The command is a template argument because a callback receives just the subject and the account
// number; each command thus gets a function of its own.
template <VupAccount::MenuCommand command>
CMenuItemInfo Item(int textId, const char* fallback, int picture, int account)
{
    CVupPlugin& plugin = CVupPlugin::Instance();
    CMenuItemInfo item(plugin.Text(textId, fallback), reinterpret_cast<void*>(&PostCommand<command>), 0);
    item.icons.Append(plugin.Picture(picture));
    item.param = account;
    return item;
}

// Returns the first match, or the last one if asked for, and -1 when the id is not in the menu.
int IndexOfId(const CJuxArray<CMenuItemInfo>& menu, DWORD id, bool last)
{
    int found = -1;
    for (int i = 0; i < menu.Count(); ++i) {
        if (menu[i].id == id) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// The items that open a dialog: on the GUI thread, where the menu runs.
int AddContactCallback(int, INT_PTR account)
{
    // The account is found by number at the time of the click, so one that has gone since does
    // nothing; the shared pointer keeps it alive during the call.
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(static_cast<int>(account)))
        found->ShowAddContactDialog(CJuxString(), CJuxString(), CJuxString());
    return 0;
}

// Gives an empty string when the services or the contact list are not available.
CJuxString ContactString(int item, const char16_t* key)
{
    CJuxString value;
    Services::CServicesManager* services = CVupPlugin::Instance().GetServices();
    if (auto* list = services ? static_cast<CContactList*>(services->GetClient(ContactListGuid)) : nullptr)
        list->GetString(item, CJuxString(key), value);
    return value;
}

int AddContactToGroupCallback(int group, INT_PTR account)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(static_cast<int>(account)))
        found->ShowAddContactDialog(CJuxString(), CJuxString(), ContactString(group, u"Account name"));
    return 0;
}

int AddToContactListCallback(int contact, INT_PTR account)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(static_cast<int>(account)))
        found->ShowAddContactDialog(ContactString(contact, u"Account name"), ContactString(contact, u"CL Alias"),
                                    CJuxString());
    return 0;
}

int RequestAuthCallback(int contact, INT_PTR account)
{
    if (std::shared_ptr<VupAccount> found = CVupPlugin::Instance().FindAccount(static_cast<int>(account)))
        found->ShowAuthRequestDialog(contact);
    return 0;
}

// Like Item, but with the callback given directly, for actions that run at once and need no
// command.
CMenuItemInfo DialogItem(int (*callback)(int, INT_PTR), int textId, const char* fallback, int picture, int account)
{
    CVupPlugin& plugin = CVupPlugin::Instance();
    CMenuItemInfo item(plugin.Text(textId, fallback), reinterpret_cast<void*>(callback), 0);
    item.icons.Append(plugin.Picture(picture));
    item.param = account;
    return item;
}

}  // namespace

void VupAccount::PostMenuCommand(MenuCommand command, int subject)
{
    // Without a queue there is nowhere to deliver the command, so the click is dropped. The
    // command is the first event argument, the subject the second.
    if (m_env.services && m_queueId)
        m_env.services->PostEvent(m_queueId, VupProtocolGuid, CJuxString(VupEvents::MenuCommand),
                                  new CEventArgInt(command), new CEventArgInt(subject), false);
}

// Returns the position of the contact's x-status in m_xStatusList. Callers treat only values above
// 0 as an x-status; an offline contact or one without GUIDs gives 0.
int VupAccount::ShownXStatus(const ServerListEntry& entry)
{
    const CTLV* guids = entry.userInfo.GetTLV(0x000D);
    if (entry.status < Protocols::StatusOnline || !guids || !guids->GetData())
        return 0;
    std::lock_guard<std::mutex> lock(m_xStatusLock);
    // A GUID takes 16 bytes, so 48 bytes of data are searched as three GUIDs.
    return m_xStatusList.IndexOf(guids->GetData(), guids->GetDataLength() / 16);
}

void VupAccount::InitRootMenu(CJuxArray<CMenuItemInfo>& menu)
{
    if (m_status.load() < Protocols::StatusOnline) {
        // Runs backwards, so removing an item does not shift those still to be looked at.
        for (int i = menu.Count() - 1; i >= 0; --i) {
            if (menu[i].id == 1002 || menu[i].id == 1003)
                menu.Remove(i);
        }
        return;
    }
    // The account's items go behind the last item 1004; without one, none are added.
    int at = IndexOfId(menu, 1004, true);
    if (at < 0)
        return;
    // With that item at index 4, the update item lands at 5 and "Add contact" at 6; if the list is
    // loaded by setting, "Add contact" takes 5.
    if (!m_settings.GetLoadContactList())
        menu.Insert(++at, Item<MenuUpdateList>(0, "Update contact list", 35, m_accountNo));
    menu.Insert(++at, DialogItem(&AddContactCallback, 43, "Add contact", 36, m_accountNo));
}

void VupAccount::InitGroupMenu(int group, CJuxArray<CMenuItemInfo>& menu)
{
    const bool online = m_status.load() >= Protocols::StatusOnline;
    bool deleteKept = false;
    for (int i = menu.Count() - 1; i >= 0; --i) {
        const DWORD id = menu[i].id;
        // Items 2000 and 2001 stay in any state, the others depend on being online and on the
        // group. Offline in group 5, only those two remain.
        const bool keep = id == 2000 || id == 2001 || ((id == 2002 || id == 2005) && (online || group == 0)) ||
                          (id == 2003 && online) || (id == 2004 && online && group != 0);
        if (!keep)
            menu.Remove(i);
        else if (id == 2005)
            deleteKept = true;
    }
    // "Add contact" appears just where item 2005 was kept, set off by a separator.
    if (deleteKept) {
        menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
        menu.Append(DialogItem(&AddContactToGroupCallback, 43, "Add contact", 36, m_accountNo));
    }
}

void VupAccount::InitContactMenu(int contact, CJuxArray<CMenuItemInfo>& menu)
{
    const bool online = m_status.load() >= Protocols::StatusOnline;
    CContactList* list = ContactList();
    // Group 0 means the contact is not in the list. Without a contact list to ask, it is taken as
    // being in it.
    const bool inList = !list || list->GetContactGroup(contact) != 0;
    const ServerListEntry* entry = FindEntryByContactId(contact);
    for (int i = menu.Count() - 1; i >= 0; --i) {
        const DWORD id = menu[i].id;
        // Ids outside these three lines are removed. Offline, 4008 and 4010 stay but 4009 and 4011
        // go.
        bool keep = id == 4001 || id == 4003 || id == 4004 || id == 4005 || id == 4007;
        keep = keep || ((id == 4008 || id == 4010) && (online || !inList));
        keep = keep || ((id == 4009 || id == 4011) && online && inList);
        if (!keep) {
            menu.Remove(i);
            continue;
        }
        // Inserted behind the current index, which the backward loop has already passed, so the
        // new item is not filtered by its id.
        if (id == 4001 && entry && ShownXStatus(*entry) > 0)
            menu.Insert(i + 1, Item<MenuRequestXStatus>(31, "Request x-status", 37, m_accountNo));
        if (id == 4010 && online && !inList)
            menu.Insert(i, DialogItem(&AddToContactListCallback, 44, "Add to contact list", 36, m_accountNo));
    }
    // The items below change data kept on the server, so they are offered only while online.
    if (!online)
        return;
    if (entry && !IsAuthorized(*entry))
        menu.Insert(1, DialogItem(&RequestAuthCallback, 32, "Authorization request", 33, m_accountNo));
    bool visible = false;
    bool invisible = false;
    bool ignored = false;
    CJuxString name;
    if (list)
        list->GetString(contact, CJuxString(u"Account name"), name);
    // Each list gets one item, to add or to remove, depending on whether the contact is on it now.
    GetListMembership(name, visible, invisible, ignored);
    menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    menu.Append(visible ? Item<MenuRemoveVisible>(23, "Remove from visible list", 30, m_accountNo)
                        : Item<MenuAddVisible>(22, "Add to visible list", 30, m_accountNo));
    menu.Append(invisible ? Item<MenuRemoveInvisible>(25, "Remove from invisible list", 31, m_accountNo)
                          : Item<MenuAddInvisible>(24, "Add to invisible list", 31, m_accountNo));
    menu.Append(ignored ? Item<MenuRemoveIgnore>(27, "Remove from ignore list", 32, m_accountNo)
                        : Item<MenuAddIgnore>(26, "Add to ignore list", 32, m_accountNo));
}

void VupAccount::InitMessageWindowMenu(int contact, CJuxArray<CMenuItemInfo>& menu)
{
    const ServerListEntry* entry = FindEntryByContactId(contact);
    // The answers are offered only while the contact has an authorization request pending.
    if (m_status.load() < Protocols::StatusOnline || !ContactList() || !entry || !entry->authRequested)
        return;
    CVupPlugin& plugin = CVupPlugin::Instance();
    CMenuInfo answers;
    answers.Append(Item<MenuAcceptAuth>(40, "Accept", 33, m_accountNo));
    answers.Append(Item<MenuDeclineAuth>(41, "Decline", 33, m_accountNo));
    answers.Append(Item<MenuIgnoreAuth>(42, "Ignore", 33, m_accountNo));
    CMenuItemInfo sub(plugin.Text(39, "Authorization"), answers);
    sub.icons.Append(plugin.Picture(33));
    menu.Insert(0, sub);
    if (ShownXStatus(*entry) > 0)
        menu.Append(Item<MenuRequestXStatus>(31, "Request x-status", 37, m_accountNo));
}

void VupAccount::InitFindMenu(CJuxArray<CMenuItemInfo>& menu)
{
    if (m_status.load() >= Protocols::StatusOnline)
        menu.Insert(0, DialogItem(&AddToContactListCallback, 43, "Add contact", 36, m_accountNo));
}

void VupAccount::OnMenuCommand(int command, int subject)
{
    // Read afresh, because the command waited in the queue and the connection may have gone
    // meanwhile.
    const bool online = m_status.load() >= Protocols::StatusOnline;
    switch (command) {
    case MenuUpdateList:
        if (online && !m_listRequested)  // one list asked for at a time
            RequestList();
        return;
    // The six list commands work from the contact id and return before the entry lookup, so the
    // contact needs no entry here.
    case MenuAddVisible: AddToPrivacyList(subject, ServerListItem::Visible); return;
    case MenuRemoveVisible: RemoveFromPrivacyList(subject, ServerListItem::Visible); return;
    case MenuAddInvisible: AddToPrivacyList(subject, ServerListItem::Invisible); return;
    case MenuRemoveInvisible: RemoveFromPrivacyList(subject, ServerListItem::Invisible); return;
    case MenuAddIgnore: AddToPrivacyList(subject, ServerListItem::Ignore); return;
    case MenuRemoveIgnore: RemoveFromPrivacyList(subject, ServerListItem::Ignore); return;
    default: break;
    }
    ServerListEntry* entry = FindEntryByContactId(subject);
    if (!entry)
        return;
    // Ignoring sends nothing to the server and so works offline too; it only clears the request,
    // and its answers leave the menu.
    if (command == MenuIgnoreAuth) {
        if (entry->authRequested)
            ReportRequestAnswered(entry->contactId);
        entry->authRequested = 0;
    } else if (command == MenuAcceptAuth || command == MenuDeclineAuth) {
        if (!online || !entry->authRequested)
            return;
        // Cleared before the reply is sent: if Accept was queued twice, the second finds no
        // request and returns.
        entry->authRequested = 0;
        ReportRequestAnswered(entry->contactId);
        const CJuxString name = entry->item.name;
        // 1 grants the authorization, 0 refuses it.
        const BYTE granted = command == MenuAcceptAuth ? 1 : 0;
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacAuthReply packet(sequence, static_cast<DWORD>(std::rand()), name, granted);
            return packet.Pack(buffer);
        });
    } else if (command == MenuRequestXStatus) {
        // Looked up again, since the contact may have dropped its x-status after the menu was
        // shown.
        const int index = ShownXStatus(*entry);
        if (index < 1)
            return;
        const CAccountNameContext context(m_settings.GetAccountName());
        const CJuxString name = entry->item.name;
        const DWORD high = static_cast<DWORD>(std::rand());
        const DWORD low = static_cast<DWORD>(std::rand());
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacRelayMessage packet(context, sequence, 6, high, low, name, CJuxString(), 0, index);
            return packet.Pack(buffer);
        });
    }
}

// The contact list stops showing the answered request's notice as unread.
void VupAccount::ReportRequestAnswered(int contact)
{
    CContactList* list = ContactList();
    // Contact 0 stands for no contact in the list, so there is no notice to mark as answered.
    if (!list || !contact)
        return;
    MessageRecord record;
    record.contact = contact;
    record.kind = MessageRecord::KindAnswered;
    record.image = CVupPlugin::Instance().Picture(33);
    list->PostMessageReceived(contact, record);
}
