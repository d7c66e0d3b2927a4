// The account's entries in the program's menus: what of the program's own
// items applies to the account, the authorization items of a contact, and
// the answer to a contact's authorization request in the message window.
#include "CContactList.h"
#include "CEventArgInt.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "CServicesManager.h"
#include "JabberAccount.h"
#include "JabberAccounts.h"
#include "JabberImages.h"
#include "JabberTexts.h"
#include "MessageRecord.h"
#include "ServiceGuids.h"

namespace {

// Authorization answers, carried out on the account's own thread.
enum AuthorizationAction { Request = 1, Grant, Revoke, Accept, Decline, Ignore };

// Looks the account up by number at the moment of the click, so a menu that outlives its account
// does nothing. The shared pointer holds the account while the event is posted.
void PostAuthorization(int accountNumber, int contact, AuthorizationAction action)
{
    std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber);
    if (!account || !account->Services())
        return;
    account->Services()->PostEvent(static_cast<int>(account->Handle()), JabberProtocolGuid,
                                   CJuxString(JabberAccount::AuthorizationEvent), new CEventArgInt(contact),
                                   new CEventArgInt(action), false);
}

// The callback gets only the contact and the item's param. The param carries the account number,
// so the action is fixed as a template argument, giving one function per action.
template <AuthorizationAction action>
int OnAuthorizationItem(int contact, INT_PTR accountNumber)
{
    PostAuthorization(static_cast<int>(accountNumber), contact, action);
    return 0;
}

// A negative picture makes an item without an icon.
CMenuItemInfo Item(int textId, const char16_t* fallback, MenuItemCallback callback, int accountNumber, int picture)
{
    CMenuItemInfo item(JabberTexts::Get(textId, fallback), reinterpret_cast<void*>(callback), 0);
    item.param = accountNumber;
    if (picture >= 0)
        item.icons.Append(JabberImages::At(picture));
    return item;
}

// Removes, from the last to the first, the items keep() refuses.
template <class Keep>
void Filter(CJuxArray<CMenuItemInfo>& items, Keep keep)
{
    // Going backwards keeps the indices still to be visited valid after Remove(i).
    for (int i = items.Count() - 1; i >= 0; --i) {
        if (!keep(static_cast<int>(items[i].id)))
            items.Remove(i);
    }
}

}  // namespace

// An online account keeps the whole menu; offline, only the items 1002 and 1003 are taken out.
void JabberAccount::FilterRootMenu(CJuxArray<CMenuItemInfo>* items)
{
    if (!items || IsOnline())
        return;
    Filter(*items, [](int id) { return id != 1002 && id != 1003; });
}

// Group 0 stands for contacts outside every group, and some items stay for it even offline.
// Offline, group 0 keeps 2000, 2001, 2002 and 2005, while a real group keeps just 2000 and 2001.
void JabberAccount::FilterGroupMenu(int group, CJuxArray<CMenuItemInfo>* items)
{
    if (!items)
        return;
    bool online = IsOnline();
    Filter(*items, [&](int id) {
        switch (id) {
        case 2000: case 2001: return true;
        case 2002: return online || group == 0;
        case 2003: return online;
        case 2004: return online && group != 0;
        case 2005: return online || group == 0;
        default: return false;
        }
    });
}

// First cuts the program's items down to those that apply, then adds the authorization items while
// online. Items 4008 and 4010 work offline only for a contact outside every group; without a list
// service the contact counts as grouped.
void JabberAccount::FillContactMenu(int contact, CJuxArray<CMenuItemInfo>* items)
{
    if (!items)
        return;
    CContactList* list = ContactListService();
    bool grouped = !list || list->GetContactGroup(contact) != 0;
    bool online = IsOnline();
    Filter(*items, [&](int id) {
        switch (id) {
        case 4001: case 4003: case 4004: case 4005: case 4007: return true;
        case 4008: case 4010: return online || !grouped;
        case 4009: case 4011: return online && grouped;
        default: return false;
        }
    });
    if (!online || !list)
        return;
    JabberImages::Register(m_services);
    unsigned char subscription = 0;
    list->GetByte(contact, CJuxString(u"Subscription"), subscription);
    items->Append(CMenuItemInfo(CMenuItemInfo::Separator));
    // The bits decide: without "to" (0, 2) the user can request, without "from" (0, 1) grant,
    // otherwise revoke. So 0 offers Request and Grant, 2 offers Request and Revoke, and 3 only
    // Revoke.
    if (subscription == 0 || subscription == 2)
        items->Append(Item(27, u"Request authorization", &OnAuthorizationItem<Request>, m_accountNumber,
                           JabberImages::Request));
    if (subscription == 0 || subscription == 1)
        items->Append(Item(28, u"Grant authorization", &OnAuthorizationItem<Grant>, m_accountNumber,
                           JabberImages::Grant));
    else
        items->Append(Item(29, u"Revoke authorization", &OnAuthorizationItem<Revoke>, m_accountNumber,
                           JabberImages::Revoke));
}

// Adds the submenu only while the contact has an authorization request waiting, and puts it at the
// top. The flag is checked under the store's lock, which is released before the menu is built.
void JabberAccount::FillMessageWindowMenu(int contact, CJuxArray<CMenuItemInfo>* items)
{
    if (!items || !IsOnline() || !ContactListService())
        return;
    std::u16string jid = AccountNameOf(contact);
    {
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        ContactRecord* record = jid.empty() ? nullptr : m_store.Find(jid);
        if (!record || !record->authorizationRequest)
            return;
    }
    JabberImages::Register(m_services);
    CMenuInfo menu;
    menu.Append(Item(32, u"Accept", &OnAuthorizationItem<Accept>, m_accountNumber, -1));
    menu.Append(Item(33, u"Decline", &OnAuthorizationItem<Decline>, m_accountNumber, -1));
    menu.Append(Item(34, u"Ignore", &OnAuthorizationItem<Ignore>, m_accountNumber, -1));
    CMenuItemInfo sub(JabberTexts::Get(31, u"Authorization"), menu);
    sub.icons.Append(JabberImages::At(JabberImages::Request));
    items->Insert(0, sub);
}

// Carries out what PostAuthorization posted. If the account has gone offline meanwhile, nothing is
// sent and a waiting request stays waiting.
void JabberAccount::OnAuthorization(int contact, int action)
{
    if (!IsOnline())
        return;
    std::u16string jid = AccountNameOf(contact);
    switch (action) {
    case Request: SendSubscription(jid, "subscribe"); break;
    case Grant: case Accept: SendSubscription(jid, "subscribed"); break;
    case Revoke: case Decline: SendSubscription(jid, "unsubscribed"); break;
    // Ignore lands here: nothing is sent to the contact, but the request is still settled below.
    default: break;
    }
    // Any answer, from the contact's menu too, settles a waiting request;
    // the contact list stops showing its notice as unread.
    int answered = 0;
    // Asking for authorization oneself does not answer the contact's request, so Request leaves
    // the flag alone.
    if (action != Request) {
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        ContactRecord* record = jid.empty() ? nullptr : m_store.Find(jid);
        if (record && record->authorizationRequest) {
            record->authorizationRequest = false;
            // Stays 0 when no request was waiting, so a plain Grant or Revoke posts no notice. The
            // id is copied so that the list is called after the lock is released.
            answered = record->contactId;
        }
    }
    CContactList* list = ContactListService();
    if (answered && list) {
        MessageRecord record;
        record.contact = answered;
        record.kind = MessageRecord::KindAnswered;
        record.image = JabberImages::At(JabberImages::Request);
        list->PostMessageReceived(answered, record);
    }
}
