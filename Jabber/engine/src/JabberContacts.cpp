// The account's contacts: displayed statuses, the roster at login and its
// pushes, and the user's edits of groups and contacts.
#include <map>

#include "CContactList.h"
#include "CServicesManager.h"
#include "ContactListEvents.h"
#include "ContactListRef.h"
#include "ContactStatus.h"
#include "JabberAccount.h"
#include "JabberImages.h"
#include "ServiceGuids.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* RosterNs = u"jabber:iq:roster";
constexpr const char16_t* SubscriptionKey = u"Subscription";
constexpr const char16_t* DefaultGroup = u"General";

// Copies by the stored length, and a null buffer becomes an empty string.
std::u16string Units(const CJuxString& text)
{
    const WCHAR* units = text.GetUnits();
    return units ? std::u16string(units, static_cast<size_t>(text.GetLength())) : std::u16string();
}

CJuxString Text(const std::u16string& text)
{
    return CJuxString(text.c_str());
}

// The value works as two bits, 1 for "to" and 2 for "from", so "both" is 3. A missing or unknown
// text gives 0, the same as "none".
int SubscriptionValue(const char16_t* text)
{
    std::u16string_view value = text ? text : u"";
    return value == u"both" ? 3 : value == u"to" ? 1 : value == u"from" ? 2 : 0;
}

// The way back from SubscriptionValue. The extra value 4 gives null, which makes SetRosterItem
// leave the attribute out; any other value outside 1 to 3 reads as "none".
const char16_t* SubscriptionText(int value)
{
    switch (value) {
    case 1: return u"to";
    case 2: return u"from";
    case 3: return u"both";
    case 4: return nullptr;
    default: return u"none";
    }
}

// Only a missing name falls back to the user part of the JID; a name that is present but empty
// stays empty.
std::u16string ItemAlias(XmlNode* item, const std::u16string& jid)
{
    const char16_t* name = item->FindAttribute("name");
    return name ? std::u16string(name) : XmlText::JidUserPart(jid);
}

// Only the first group of an item counts. An item without one, or with an empty element that has
// no text, goes to DefaultGroup, so a roster contact always ends up in some group.
std::u16string ItemGroup(XmlNode* item)
{
    XmlNode* group = item->FindFirstChild("group");
    return group && group->Text() ? std::u16string(group->Text()) : std::u16string(DefaultGroup);
}

}  // namespace

CContactList* JabberAccount::ContactListService() const
{
    return m_services ? static_cast<CContactList*>(m_services->GetClient(ContactListGuid)) : nullptr;
}

// Serves contacts and groups alike, since both keep their roster name under the same key: the JID
// for a contact, the group's name for a group. Without the service or the string the result is
// empty, which callers treat as "not found".
std::u16string JabberAccount::AccountNameOf(int id) const
{
    CContactList* list = ContactListService();
    CJuxString name;
    if (!list || !list->GetString(id, CJuxString(ContactList::Keys::AccountName), name))
        return std::u16string();
    return Units(name);
}

namespace {

// Statuses from the strongest; a status outside the list never wins.
constexpr int kStatusRank[] = {5, 2, 6, 7, 8, 9, 14, 13, 11, 10, 12, 3};

}  // namespace

// The first status in rank order that equals either argument wins: for 11 and 2 the walk meets 2
// first and returns it. When neither is ranked, a is returned if both are nonzero, otherwise 0, so
// 1 and 0 give 0.
int JabberAccount::MergeStatus(int a, int b)
{
    for (int status : kStatusRank) {
        if (a == status || b == status)
            return status;
    }
    return a != 0 && b != 0 ? a : 0;
}

// Recomputes the contact's overall status from its resources, stores it in the bare record and
// tells the contact list. A JID without a record is ignored, and one without a contact id is
// updated but not announced.
void JabberAccount::UpdateContactStatus(const std::u16string& jid)
{
    int contactId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        ContactRecord* record = m_store.Find(jid);
        if (!record)
            return;
        // The fallback when no resource has a ranked status. A bare JID without resources keeps
        // the status it had; with resources, or for a JID that itself names a resource, the old
        // value would be stale and 0 is used.
        int value = !record->resources.empty() || jid.find(u'/') != std::u16string::npos ? 0 : record->bare.status;
        // Folding the resources with MergeStatus from 0 gives the strongest
        // ranked status among them, or 0 when none is ranked.
        for (int status : kStatusRank) {
            if (record->ResourcesWithStatus(status)) {
                value = status;
                break;
            }
        }
        record->bare.status = value;
        // Copied under the lock, so that the list is notified after the lock is released and the
        // record is not touched again.
        contactId = record->contactId;
    }
    CContactList* list = ContactListService();
    if (!list || !contactId)
        return;
    ContactStatus status;
    GetContactStatusInfo(contactId, status);
    list->NotifyContactStatusChanged(contactId, status);
}

// Fills the pictures and, in most cases, the status the contact list shows. out.status stays as
// the caller set it when there is no list service, or when a known contact is outside every group;
// such a contact gets only the NotInList picture.
void JabberAccount::GetContactStatusInfo(int contactId, ContactStatus& out)
{
    out.statusImages.RemoveAll();
    out.extraImages.RemoveAll();
    CContactList* list = ContactListService();
    if (!list)
        return;
    JabberImages::Register(m_services);
    std::u16string jid = AccountNameOf(contactId);
    bool grouped = list->GetContactGroup(contactId) != 0;
    CJuxArray<int> picture;
    {
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        ContactRecord* record = jid.empty() ? nullptr : m_store.Find(jid);
        if (record && grouped) {
            out.status = record->bare.status;
            // Status 1 has a picture of its own for the account, but a contact with it gets none;
            // statusImages then stays empty.
            int position = record->bare.status == 1 ? -1 : JabberImages::StatusPosition(record->bare.status);
            if (position >= 0)
                picture.Append(JabberImages::At(position));
        } else if (record) {
            picture.Append(JabberImages::At(JabberImages::NotInList));
        } else {
            out.status = 0;
            picture.Append(JabberImages::At(grouped ? JabberImages::FirstStatus : JabberImages::NotInList));
        }
    }
    if (picture.Count())
        out.statusImages.Append(picture);
    unsigned char subscription = 0;
    // 1 and 3 both contain "to", so only 0 and 2 get the authorization mark, and only when the
    // value is stored for the contact at all.
    if (list->GetByte(contactId, CJuxString(SubscriptionKey), subscription) && subscription != 1 &&
        subscription != 3) {
        CJuxArray<int> extra;
        extra.Append(JabberImages::At(JabberImages::NeedsAuthorization));
        out.extraImages.Append(extra);
    }
}

// Sets every listed contact that has a status back to 0. The records are changed in one pass under
// the lock and the list is told afterwards, inside one transaction, so that it can take the
// changes as a batch.
void JabberAccount::GoneOffline()
{
    CContactList* list = ContactListService();
    if (list)
        list->BeginTransaction();
    std::vector<std::u16string> changed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        for (int i = 0; ContactRecord* record = m_store.At(i); ++i) {
            if (record->contactId && record->bare.status > 0) {
                m_store.ClearResources(record);
                record->bare.status = 0;
                // JIDs are kept rather than record pointers, because the lock is released before
                // UpdateContactStatus looks each record up again. With the resources cleared and
                // the bare status 0, it computes 0 and announces it.
                changed.push_back(record->jid);
            }
        }
    }
    for (const std::u16string& jid : changed)
        UpdateContactStatus(jid);
    if (list)
        list->EndTransaction();
}

// Keeps the record and the contact list in step. The record is updated even when the contact is
// not listed yet. The byte has to be stored before GetContactStatusInfo runs, since that reads it
// back to decide on the authorization mark.
void JabberAccount::WriteSubscription(ContactRecord* record, int subscription)
{
    record->subscription = subscription;
    CContactList* list = ContactListService();
    if (!list || !record->contactId)
        return;
    unsigned char value = static_cast<unsigned char>(subscription);
    list->SetByte(record->contactId, CJuxString(SubscriptionKey), value);
    ContactStatus status;
    GetContactStatusInfo(record->contactId, status);
    list->NotifyContactStatusChanged(record->contactId, status);
}

// Returns the new group's id, or 0 on failure. The name goes under both keys: AccountNameOf and
// GroupsByName find the group by the first, and the second is its alias. The group is announced
// only once both are set.
int JabberAccount::CreateGroup(const CJuxString& name)
{
    CContactList* list = ContactListService();
    if (!list)
        return 0;
    int group = list->AddGroup(static_cast<unsigned>(m_accountNumber));
    if (!group)
        return 0;
    list->SetString(group, CJuxString(ContactList::Keys::AccountName), name);
    list->SetString(group, CJuxString(ContactList::Keys::Alias), name);
    list->NotifyGroupAdded(group);
    return group;
}

// The account's items hold groups and contacts together; an entry whose contact is 0 stands for
// the group itself. The map is empty when the service is missing or the list cannot be read.
std::map<std::u16string, int> JabberAccount::GroupsByName()
{
    std::map<std::u16string, int> groups;
    CContactList* list = ContactListService();
    CJuxArray<ContactListRef> items(4096);  // a long list grows in few steps
    if (!list || !list->GetAccountItems(static_cast<unsigned>(m_accountNumber), items))
        return groups;
    for (int i = 0; i < items.Count(); ++i) {
        if (items[i].contact == 0)
            groups.emplace(AccountNameOf(items[i].group), items[i].group);  // the first of a name wins
    }
    return groups;
}

// Returns the new contact's id, or 0 on failure. All values are stored before NotifyContactAdded,
// so whoever handles the notice can read them.
int JabberAccount::AddRosterContact(const std::u16string& jid, const std::u16string& alias, int group,
                                    int subscription)
{
    CContactList* list = ContactListService();
    if (!list)
        return 0;
    int contact = list->AddContact(static_cast<unsigned>(m_accountNumber), group);
    if (!contact)
        return 0;
    // Built once and reused, as a first login calls this for each contact in the roster.
    static const CJuxString nameKey(ContactList::Keys::AccountName);
    static const CJuxString aliasKey(ContactList::Keys::Alias);
    static const CJuxString subscriptionKey(SubscriptionKey);
    list->SetString(contact, nameKey, Text(jid));
    list->SetString(contact, aliasKey, Text(alias));
    unsigned char value = static_cast<unsigned char>(subscription);
    list->SetByte(contact, subscriptionKey, value);
    list->NotifyContactAdded(contact);
    return contact;
}

// Brings the contact list in line with the full roster at login. Each roster item takes its
// contact and group out of the two maps; what remains in them afterwards is no longer in the
// roster. ApplyStatus runs last, when the records are complete, and also when there is no contact
// list; a reply that is not a roster result changes nothing.
void JabberAccount::OnRosterResult(XmlNode* iq)
{
    XmlNode* query = iq->FindFirstChild("query");
    if (!iq->AttributeIs("type", u"result") || !query || !query->AttributeIs("xmlns", RosterNs))
        return;
    CContactList* list = ContactListService();
    if (!list) {
        ApplyStatus();
        return;
    }
    // What the contact list holds for the account, by name.
    std::map<std::u16string, int> groups;
    // The group is kept beside the contact so that the loop can tell whether the roster has moved
    // it.
    std::map<std::u16string, std::pair<int, int>> contacts;  // JID -> (contact, group)
    CJuxArray<ContactListRef> items(4096);
    list->GetAccountItems(static_cast<unsigned>(m_accountNumber), items);
    for (int i = 0; i < items.Count(); ++i) {
        if (items[i].contact == 0)
            groups.emplace(AccountNameOf(items[i].group), items[i].group);
        else
            contacts.emplace(AccountNameOf(items[i].contact), std::make_pair(items[i].contact, items[i].group));
    }
    // Groups already matched in this pass. If two items name "Friends", the first takes it from
    // groups into resolved and the second finds it here; without this map the second would create
    // a duplicate group.
    std::map<std::u16string, int> resolved;
    list->BeginTransaction();
    for (XmlNode* item : query->Children()) {
        if (item->Name() != "item")
            continue;
        const char16_t* jidText = item->FindAttribute("jid");
        if (!jidText || !*jidText)
            continue;
        std::u16string jid = jidText;
        int subscription = SubscriptionValue(item->FindAttribute("subscription"));
        ContactRecord* record = m_store.Add(jid);
        std::u16string groupName = ItemGroup(item);
        {
            std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
            record->subscription = subscription;
            record->stranger = false;
            record->hasAlias = true;
            record->alias = ItemAlias(item, jid);
            record->hasGroup = true;
            record->group = groupName;
        }
        int group = 0;
        if (auto known = resolved.find(groupName); known != resolved.end()) {
            group = known->second;
        } else if (auto existing = groups.find(groupName); existing != groups.end()) {
            group = existing->second;
            groups.erase(existing);
        } else {
            group = CreateGroup(Text(groupName));
        }
        resolved[groupName] = group;
        // A listed contact keeps its id and is only moved or updated where it differs, so what the
        // list stores for it is not lost.
        auto existing = contacts.find(record->jid);
        if (existing != contacts.end()) {
            auto [contact, oldGroup] = existing->second;
            m_store.SetContactId(record, contact);
            if (oldGroup != group)
                list->MoveContact(contact, group);
            // A missing byte counts as a difference too, so contacts stored without a subscription
            // get one now.
            unsigned char stored = 0;
            if (!list->GetByte(contact, CJuxString(SubscriptionKey), stored) || stored != subscription)
                WriteSubscription(record, subscription);
            // Taken out of the map so that the clean-up below does not delete it.
            contacts.erase(existing);
        } else {
            m_store.SetContactId(record, AddRosterContact(record->jid, record->alias, group, subscription));
        }
    }
    // Listed contacts the roster no longer has; strangers outside every group stay.
    for (auto& [jid, entry] : contacts) {
        auto [contact, group] = entry;
        if (group) {
            list->DeleteContact(contact);
            m_store.Remove(jid);
        } else if (!jid.empty()) {
            m_store.SetContactId(m_store.Add(jid), contact);
        }
    }
    // These are the groups no roster item named. They go last, after the contacts that stay have
    // been moved out of them.
    for (auto& [name, group] : groups)
        list->DeleteGroup(group);
    list->EndTransaction();
    ApplyStatus();
}

// Applies the server's changes to single items, with the same rules for alias and group as
// OnRosterResult. Items without a JID or subscription, or with a subscription other than the five
// known words, are skipped.
void JabberAccount::OnRosterPush(XmlNode* iq, IqContext& context)
{
    // Only the account's own server speaks for its roster.
    std::u16string own = m_boundJid.empty() ? Units(m_settings.GetOwnJid()) : m_boundJid;
    // A missing or empty sender passes, since a server may leave it out of its own pushes. The
    // bound JID is preferred, and the configured one stands in before binding.
    if (context.from && *context.from && !ContactStore::SameContact(context.from, own))
        return;
    // The push is confirmed before the list is looked up, so the server gets its answer even when
    // nothing can be applied.
    SendIqResult(nullptr, context.id);
    CContactList* list = ContactListService();
    XmlNode* query = context.child;
    if (!list || !query)
        return;
    std::map<std::u16string, int> groups;
    bool groupsRead = false;
    for (XmlNode* item : query->Children()) {
        if (item->Name() != "item")
            continue;
        const char16_t* jidText = item->FindAttribute("jid");
        const char16_t* subscriptionText = item->FindAttribute("subscription");
        if (!jidText || !*jidText || !subscriptionText)
            continue;
        std::u16string jid = jidText;
        std::u16string_view kind = subscriptionText;
        if (kind == u"remove") {
            ContactRecord* record = m_store.Find(jid);
            // The contact id lives in the record, so the list entry has to be deleted before the
            // record is removed.
            if (record && record->contactId)
                list->DeleteContact(record->contactId);
            m_store.Remove(jid);
            continue;
        }
        if (kind != u"to" && kind != u"both" && kind != u"from" && kind != u"none")
            continue;
        std::u16string alias = ItemAlias(item, jid);
        ContactRecord* record = m_store.Add(jid);
        record->stranger = false;  // in the roster now
        std::u16string groupName = ItemGroup(item);
        // Read at the first item that needs a group and kept for the rest of the push; a push that
        // only removes contacts does not read the list at all.
        if (!groupsRead) {
            groups = GroupsByName();
            groupsRead = true;
        }
        // A name not in the map is inserted with 0, and the reference writes the new id back into
        // the map. A second item with the same new group then reuses it instead of creating
        // another.
        int& group = groups[groupName];
        if (!group)
            group = CreateGroup(Text(groupName));
        if (record->contactId) {
            bool aliasChanged = !record->hasAlias || record->alias != alias;
            if (aliasChanged) {
                record->hasAlias = true;
                record->alias = alias;
                list->SetString(record->contactId, CJuxString(ContactList::Keys::Alias), Text(alias));
            }
            // A change of group is handled by MoveContact alone; NotifyContactChanged is sent only
            // when the alias changed and the contact stays where it is.
            if (!record->hasGroup || record->group != groupName) {
                record->hasGroup = true;
                record->group = groupName;
                list->MoveContact(record->contactId, group);
            } else if (aliasChanged) {
                list->NotifyContactChanged(record->contactId);
            }
        } else {
            record->hasAlias = true;
            record->alias = alias;
            record->hasGroup = true;
            record->group = groupName;
            m_store.SetContactId(record, AddRosterContact(record->jid, alias, group, record->subscription));
        }
        // Compared last on purpose: a contact added just above was stored with the record's
        // earlier value. If that was 0 and the push says "from", 2 differs from 0 and
        // WriteSubscription corrects the record and the list together.
        int subscription = SubscriptionValue(subscriptionText);
        if (subscription != record->subscription)
            WriteSubscription(record, subscription);
    }
}

// Sends the request only; records and list are the caller's business. A roster set replaces the
// server's whole item, so callers pass the known alias and group even when only one of them
// changes. Null leaves out the name or group.
void JabberAccount::SetRosterItem(const std::u16string& jid, const std::u16string* alias,
                                  const std::u16string* group, int subscription)
{
    auto iq = MakeIq("set", NewIqId().c_str(), nullptr);
    XmlNode* item = iq->AddQuery(RosterNs)->NewChild("item");
    item->AddAttribute("jid", jid.c_str());
    if (alias)
        item->AddAttribute("name", alias->c_str());
    if (const char16_t* text = SubscriptionText(subscription))
        item->AddAttribute("subscription", text);
    if (group)
        item->NewChild("group", group->c_str());
    SendNode(*iq);
}

// Drops the record at once, without waiting for the server. The server's later push then finds no
// record and leaves the list alone, so the contact list entry is up to the caller. The JID must
// not be a reference into the record, which is gone on return.
void JabberAccount::RemoveRosterItem(const std::u16string& jid)
{
    if (!m_store.Find(jid))
        return;
    auto iq = MakeIq("set", NewIqId().c_str(), nullptr);
    XmlNode* item = iq->AddQuery(RosterNs)->NewChild("item");
    item->AddAttribute("jid", jid.c_str());
    item->AddAttribute("subscription", "remove");
    SendNode(*iq);
    m_store.Remove(jid);
}

// Changes the record and the list first and then tells the server. When the server pushes the item
// back, the alias already matches and is not written again. A contact without a record is left as
// it is.
void JabberAccount::RenameContact(int contact, const CJuxString& name)
{
    CContactList* list = ContactListService();
    ContactRecord* record = list ? m_store.Find(AccountNameOf(contact)) : nullptr;
    if (!record)
        return;
    record->hasAlias = true;
    record->alias = Units(name);
    list->SetString(contact, CJuxString(ContactList::Keys::Alias), name);
    list->NotifyContactChanged(contact);
    SetRosterItem(record->jid, &record->alias, record->hasGroup ? &record->group : nullptr, record->subscription);
}

// Works like RenameContact: the record takes the target group's name, the list moves the contact,
// and the roster item goes out with the alias unchanged.
void JabberAccount::MoveContact(int contact, int group)
{
    CContactList* list = ContactListService();
    ContactRecord* record = list ? m_store.Find(AccountNameOf(contact)) : nullptr;
    if (!record)
        return;
    record->hasGroup = true;
    record->group = AccountNameOf(group);
    list->MoveContact(contact, group);
    SetRosterItem(record->jid, record->hasAlias ? &record->alias : nullptr, &record->group, record->subscription);
}

void JabberAccount::RenameGroup(int group, const CJuxString& name)
{
    CContactList* list = ContactListService();
    if (!list)
        return;
    // Read before the strings are overwritten; the loop below finds the members by this old name.
    std::u16string oldName = AccountNameOf(group);
    std::u16string newName = Units(name);
    list->SetString(group, CJuxString(ContactList::Keys::AccountName), name);
    list->SetString(group, CJuxString(ContactList::Keys::Alias), name);
    list->NotifyGroupChanged(group);
    // The roster keeps the members in the renamed group.
    for (int i = 0; ContactRecord* record = m_store.At(i); ++i) {
        // A roster group exists only as a name on its items, so each member needs a roster set of
        // its own.
        if (record->contactId && record->hasGroup && record->group == oldName) {
            record->group = newName;
            SetRosterItem(record->jid, record->hasAlias ? &record->alias : nullptr, &record->group,
                          record->subscription);
        }
    }
}

// With hasGroup the members are removed from the server's roster and the group is deleted. Without
// it, the contacts that have no group are deleted from the list and the store only, with no
// request to the server.
void JabberAccount::DeleteGroup(bool hasGroup, int group)
{
    CContactList* list = ContactListService();
    if (!list)
        return;
    std::u16string name = hasGroup ? AccountNameOf(group) : std::u16string();
    // Members are copied out first, because removing records during the walk could shift the
    // positions At() counts by.
    std::vector<std::pair<std::u16string, int>> members;
    for (int i = 0; ContactRecord* record = m_store.At(i); ++i) {
        if (record->contactId && (hasGroup ? record->hasGroup && record->group == name : !record->hasGroup))
            members.emplace_back(record->jid, record->contactId);
    }
    for (auto& [jid, contact] : members) {
        if (hasGroup) {
            RemoveRosterItem(jid);
        } else {
            list->DeleteContact(contact);
            m_store.Remove(jid);
        }
    }
    if (hasGroup)
        list->DeleteGroup(group);
}

void JabberAccount::DeleteContact(int contact)
{
    CContactList* list = ContactListService();
    if (!list)
        return;
    // The JID is read from the list entry, so this has to come before the entry is deleted.
    RemoveRosterItem(AccountNameOf(contact));
    list->DeleteContact(contact);
}
