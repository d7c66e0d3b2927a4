// The server-side list as the account keeps it: lookups, the list cache,
// the list's arrival at login and its reconciliation with the contact list.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "CContactList.h"
#include "CPacketWriter.h"
#include "CSnacListReply.h"
#include "ContactStatus.h"
#include "IVupSettingsStore.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"
#include "VupText.h"

namespace {

// Keeps m_itemList, the account's copy of the server list, in step with the contact list. A
// requested list gathers in m_arrivingList packet by packet, TakeArrivedList swaps it in, and
// BuildContactList then matches it by name against existing groups and contacts, creating, moving
// or deleting what differs. Look-ups by name or contact id go through two indexes of positions
// that are rebuilt lazily, so code that moves or removes entries has to call ItemListChanged.
// Contacts without a server item live in the same vector with group and item id 0 and are carried
// across each new list.
const CJuxString kListCache(u"CL data");
const CJuxString kAccountNameKey(u"Account name");
const CJuxString kAliasKey(u"CL Alias");

// The alias is optional in an item; without a usable TLV 0x0131 the account name stands in.
CJuxString AliasOf(const ServerListItem& item)
{
    const CTLV* tlv = item.data.GetTLV(0x0131);
    if (!tlv || tlv->GetDataLength() == 0 || !tlv->GetData())
        return item.name;
    return VupText::Decode(tlv->GetData(), tlv->GetDataLength(), VupText::CodePageUtf8);
}

struct UnitsLess {
    bool operator()(const CJuxString& a, const CJuxString& b) const { return a < b; }
};

}  // namespace

// Indexes the entries from the given position to the end; 0 means a full rebuild. As emplace keeps
// what is there, the lowest position wins, just as in a scan from the front: with one name at
// positions 3 and 7, the index holds 3.
void VupAccount::IndexItemList(size_t from)
{
    if (from == 0) {
        m_nameIndex.clear();
        m_idIndex.clear();
    }
    for (size_t i = from; i < m_itemList.size(); ++i) {
        const ServerListEntry& entry = m_itemList[i];
        // Id 0 means no contact and is shared by many entries, so it is left out.
        if (entry.contactId)
            m_idIndex.emplace(entry.contactId, i);
        if (entry.item.type == ServerListItem::Contact)
            m_nameIndex.emplace(entry.item.name, i);
    }
    // Entries past this size are not indexed yet. Only a full rebuild clears the stale mark, since
    // indexing the tail cannot mend positions that have shifted.
    m_indexedSize = m_itemList.size();
    if (from == 0)
        m_indexStale = false;
}

// Gives an entry its contact id without forcing a rebuild. The entry must be an element of
// m_itemList, because its position is worked out from its address.
void VupAccount::SetEntryContact(ServerListEntry& entry, int contact)
{
    entry.contactId = contact;
    const size_t at = static_cast<size_t>(&entry - m_itemList.data());
    if (m_indexStale || at >= m_indexedSize || !contact)
        return;  // indexed at the next look-up
    // If the id is already indexed at a later position, the earlier one takes over, which keeps
    // the lowest-position rule of IndexItemList.
    auto [indexed, added] = m_idIndex.emplace(contact, at);
    if (!added && indexed->second > at)
        indexed->second = at;
}

// Appends an ungrouped entry flagged as a stranger. The returned reference holds only until
// m_itemList next changes size; trimming runs before the append, so it cannot move the new entry.
ServerListEntry& VupAccount::AddStrangerEntry(const CJuxString& name, int contact)
{
    if (++m_strangerCount > m_strangerTrimAt)
        KeepStrangersBounded();
    ServerListEntry stranger;
    stranger.item.name = name;
    stranger.stranger = true;
    stranger.contactId = contact;
    m_itemList.push_back(std::move(stranger));
    return m_itemList.back();
}

// Drops the oldest strangers, those nearest the front, when the count passes the trim mark. It
// goes below the cap by a quarter, so the scan is not repeated for each new stranger. With a cap
// of 1000, say, 1000 strangers are cut to 749, and the one being added makes 750.
void VupAccount::KeepStrangersBounded()
{
    CContactList* list = ContactList();
    // A stranger taken into a group, or with a shown contact, keeps his entry.
    auto isStranger = [](const ServerListEntry& entry) {
        return entry.stranger && entry.item.type == ServerListItem::Contact && entry.item.groupId == 0 &&
               entry.item.itemId == 0;
    };
    auto shown = [list](const ServerListEntry& entry) {
        return list && entry.contactId && list->GetContactAccount(entry.contactId) != 0 &&
               !list->IsNotInList(entry.contactId);
    };
    size_t count = 0;
    // Nothing before the first stranger can move, so that part of the index stays valid.
    size_t first = m_itemList.size();
    for (size_t i = 0; i < m_itemList.size(); ++i) {
        if (isStranger(m_itemList[i])) {
            first = std::min(first, i);
            ++count;
        }
    }
    // Room for the one being added.
    const size_t keep = MaxStrangers - MaxStrangers / 4 - 1;
    size_t drop = count > keep ? count - keep : 0;
    if (drop > 0 && first < m_itemList.size()) {
        // The index loses what points at the moved part and takes it anew.
        if (!m_indexStale && first < m_indexedSize) {
            // Only index records that point exactly at this position are removed; a name or id
            // whose first entry lies before the moved part keeps its record.
            for (size_t i = first; i < m_indexedSize; ++i) {
                const ServerListEntry& entry = m_itemList[i];
                auto byId = m_idIndex.find(entry.contactId);
                if (byId != m_idIndex.end() && byId->second == i)
                    m_idIndex.erase(byId);
                auto byName = m_nameIndex.find(entry.item.name);
                if (byName != m_nameIndex.end() && byName->second == i)
                    m_nameIndex.erase(byName);
            }
            m_indexedSize = first;
        }
        auto from = m_itemList.begin() + static_cast<std::ptrdiff_t>(first);
        // Survivors keep their order. Shown strangers are passed over without using up the quota,
        // so fewer than planned may go.
        auto end = std::remove_if(from, m_itemList.end(), [&](const ServerListEntry& entry) {
            if (drop == 0 || !isStranger(entry) || shown(entry))
                return false;
            --drop;
            --count;
            return true;
        });
        m_itemList.erase(end, m_itemList.end());
        if (m_indexedSize > m_itemList.size())
            m_indexStale = true;
    }
    // Recounted from the list, plus the one about to be added. If, with a cap of 1000, all 1000
    // are shown and stay, the count is 1001 and the next trim waits until it exceeds 1251.
    m_strangerCount = count + 1;
    // Shown strangers beyond the cap are counted again only after a quarter more.
    m_strangerTrimAt = std::max(MaxStrangers, count + 1 + MaxStrangers / 4);
}

// Brings the index up to date as far as needed, then looks the key up. The result points into
// m_itemList, so it must not be kept across a change of that vector.
template <typename Key, typename Matches>
ServerListEntry* VupAccount::FindIndexed(std::map<Key, size_t>& index, const Key& key, Matches matches)
{
    // An indexed size above the list's size shows that entries were erased: with 10 indexed and 9
    // left, positions may be off by one and everything is indexed again.
    if (m_indexStale || m_indexedSize > m_itemList.size())
        IndexItemList(0);
    else if (m_indexedSize < m_itemList.size())
        IndexItemList(m_indexedSize);  // entries added at the end
    // The entry is checked against the key once more, because a record can outlive its entry's id:
    // SetEntryContact adds the new id but does not remove the old one.
    auto indexed = index.find(key);
    if (indexed != index.end() && indexed->second < m_itemList.size() && matches(m_itemList[indexed->second]))
        return &m_itemList[indexed->second];
    return nullptr;
}

ServerListEntry* VupAccount::FindEntryByContactId(int contact)
{
    if (contact == 0)
        return nullptr;  // 0 is "no contact yet": the master group, the privacy item, ...
    return FindIndexed(m_idIndex, contact, [contact](const ServerListEntry& entry) {
        return entry.contactId == contact;
    });
}

// Names may repeat across groups; this gives the first entry of the name, whichever group it is
// in.
ServerListEntry* VupAccount::FindContactEntry(const CJuxString& name)
{
    return FindIndexed(m_nameIndex, name, [&name](const ServerListEntry& entry) {
        return entry.item.type == ServerListItem::Contact && entry.item.name == name;
    });
}

ServerListEntry* VupAccount::FindPrivacyEntry()
{
    for (ServerListEntry& entry : m_itemList) {
        if (entry.item.type == ServerListItem::Privacy)
            return &entry;
    }
    return nullptr;
}

// True for a contact without a server item, also when it has no contact id yet, as after loading
// the cache. An entry whose contact is reported by IsNotInList is a stranger's and does not count
// as local.
bool VupAccount::IsLocalEntry(const ServerListEntry& entry, CContactList& list)
{
    return entry.item.type == ServerListItem::Contact && entry.item.groupId == 0 && entry.item.itemId == 0 &&
           !(entry.contactId && list.IsNotInList(entry.contactId));
}

// Gives the lowest id from 1024 up that no entry uses. Group ids count as used too, since the
// result serves as either: with item 1024 and group 1025 taken, it is 1026.
WORD VupAccount::NewItemId()
{
    std::set<WORD> used;
    for (const ServerListEntry& entry : m_itemList) {
        used.insert(entry.item.itemId);
        if (entry.item.type == ServerListItem::Group)
            used.insert(entry.item.groupId);
    }
    WORD id = 1024;
    while (used.count(id) && id != 0xFFFF)
        ++id;
    return id;
}

// Packets gathered for an earlier request are thrown away, so two lists never mix. The flag sends
// the coming items to m_arrivingList, leaving the current list usable until the new one is
// complete.
void VupAccount::RequestList()
{
    SendBareSnac(0x13, 0x04, static_cast<DWORD>(std::rand()));
    m_arrivingList.clear();
    m_listRequested = true;
}

// Replaces the list with the one that arrived, carrying over what the server's items do not
// contain. Contact ids of grouped entries are not carried over; BuildContactList assigns them
// next.
void VupAccount::TakeArrivedList()
{
    std::map<CJuxString, const ServerListEntry*, UnitsLess> known;  // the first of a name
    for (const ServerListEntry& old : m_itemList) {
        if (old.item.type == ServerListItem::Contact)
            known.emplace(old.item.name, &old);
    }
    // This has to come before the loop that moves old entries out, because the map points into
    // m_itemList and would otherwise lead to emptied entries.
    for (ServerListEntry& entry : m_arrivingList) {
        auto old = entry.item.type == ServerListItem::Contact ? known.find(entry.item.name) : known.end();
        if (old == known.end())
            continue;
        // Copied, not moved: several arriving entries may share a name, and each takes its live
        // state from the first old entry of that name.
        entry.status = old->second->status;
        entry.userInfo = old->second->userInfo;
        entry.authRequested = old->second->authRequested;
    }
    // Entries of no server item (top-level contacts, strangers) stay; the
    // reconciliation keeps those whose contacts are still there.
    for (ServerListEntry& old : m_itemList) {
        if (old.item.type == ServerListItem::Contact && old.item.groupId == 0 && old.item.itemId == 0)
            m_arrivingList.push_back(std::move(old));
    }
    m_itemList.swap(m_arrivingList);
    m_arrivingList.clear();
    m_listRequested = false;
    ItemListChanged();
}

// Routes the list family's SNACs: subtype 0x03 starts loading, 0x06 brings list items, and the
// others go to the edit and authorization handlers.
void VupAccount::HandleListSnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    if (header.GetSubtype() == 0x03) {
        if (m_settings.GetLoadContactList()) {
            RequestList();
        } else {
            // With loading switched off, the list in hand is reconciled as it is and login goes on
            // without asking the server.
            BuildContactList();
            if (m_status.load() == Protocols::StatusConnecting)
                FinishLogin();
        }
        return;
    }
    switch (header.GetSubtype()) {
    case 0x0E: HandleEditAck(frame, length); return;
    case 0x19: HandleAuthRequest(frame, length); return;
    case 0x1B: HandleAuthReply(frame, length); return;
    case 0x06: break;
    default: return;
    }
    CSnacListReply reply;
    if (!reply.Unpack(frame, length))
        return;  // a list that does not parse never reconciles anything
    // A list nobody asked for joins the one in hand.
    std::vector<ServerListEntry>& into = m_listRequested ? m_arrivingList : m_itemList;
    for (const ServerListItem& item : reply.GetItems()) {
        ServerListEntry entry;
        entry.item = item;
        into.push_back(std::move(entry));
    }
    // A long list comes in several packets; reconciling before the last would delete contacts that
    // are merely still to come.
    if (!reply.IsLastPacket())
        return;
    if (m_listRequested)
        TakeArrivedList();
    BuildContactList();
    // Login waits for the list and is finished here once. A list arriving afterwards only has the
    // privacy mode set again.
    if (m_status.load() == Protocols::StatusConnecting)
        FinishLogin();
    else
        SetPrivacyStatus(m_privacyMode, true);
}

// Returns the new group's contact-list id, or 0 if none could be made. The names are set before
// the notification, so that whoever reacts to it can already read them.
int VupAccount::CreateGroupForItem(CContactList& list, const ServerListItem& item)
{
    const int group = list.AddGroup(static_cast<unsigned>(m_accountNo));
    if (!group)
        return 0;
    list.SetString(group, kAccountNameKey, item.name);
    list.SetString(group, kAliasKey, item.name);
    list.NotifyGroupAdded(group);
    return group;
}

int VupAccount::CreateContactForItem(CContactList& list, int group, const ServerListItem& item,
                                     const CJuxString& alias)
{
    // A contact of no group is a stranger let through.
    const int contact = group ? list.AddContact(static_cast<unsigned>(m_accountNo), group)
                              : list.AddStrangerContact(static_cast<unsigned>(m_accountNo));
    if (!contact)
        return 0;
    list.SetString(contact, kAccountNameKey, item.name);
    list.SetString(contact, kAliasKey, alias);
    list.NotifyContactAdded(contact);
    return contact;
}

// Reconciles the contact list with m_itemList. Existing groups and contacts are collected by name,
// and each one claimed by an item is taken out of the collection; what is left at the end has no
// server item and is deleted or, at the top level, kept as local. Contacts are reused rather than
// made anew, so their stored properties survive.
void VupAccount::BuildContactList()
{
    CContactList* list = ContactList();
    if (!list)
        return;
    CJuxArray<ContactListRef> refs(4096);  // a long list grows in few steps
    list->GetAccountItems(static_cast<unsigned>(m_accountNo), refs);
    // Every existing contact of a name (a buddy may stand in several groups).
    std::map<CJuxString, std::vector<int>, UnitsLess> contacts;
    std::map<CJuxString, int, UnitsLess> groups;
    for (int i = 0; i < refs.Count(); ++i) {
        const ContactListRef& ref = refs[i];
        // A group's own record has no contact id, so its group id serves to read the name.
        const int id = ref.contact ? ref.contact : ref.group;
        CJuxString name;
        list->GetString(id, kAccountNameKey, name);
        if (ref.contact)
            contacts[name].push_back(id);
        else
            groups.emplace(name, id);
    }

    // Names on the privacy lists, one set per list.
    const CJuxString keys[3] = {CJuxString(u"In visible list"), CJuxString(u"In invisible list"),
                                CJuxString(u"In ignore list")};
    // The order must match the property names above, as both arrays and the sets share one index.
    const WORD types[3] = {ServerListItem::Visible, ServerListItem::Invisible, ServerListItem::Ignore};
    std::set<CJuxString, UnitsLess> privacy[3];
    for (const ServerListEntry& other : m_itemList) {
        for (int k = 0; k < 3; ++k) {
            if (other.item.type == types[k])
                privacy[k].insert(other.item.name);
        }
    }

    list->BeginTransaction();
    // Groups first, so a contact listed before its group still finds it.
    std::map<WORD, int> groupIds;  // server group id -> contact-list group
    for (ServerListEntry& entry : m_itemList) {
        if (entry.item.type != ServerListItem::Group || entry.item.groupId == 0)
            continue;
        auto existing = groups.find(entry.item.name);
        if (existing != groups.end()) {
            SetEntryContact(entry, existing->second);
            // Claimed, so the deletion at the end passes it by; a second server group of the same
            // name gets a new one.
            groups.erase(existing);
        } else {
            SetEntryContact(entry, CreateGroupForItem(*list, entry.item));
        }
        groupIds.emplace(entry.item.groupId, entry.contactId);
    }
    for (ServerListEntry& entry : m_itemList) {
        if (entry.item.type != ServerListItem::Contact)
            continue;
        // Group id 0 is never in this map, so ungrouped entries are skipped here and dealt with
        // after the loop.
        auto group = groupIds.find(entry.item.groupId);
        if (group == groupIds.end())
            continue;  // contacts of no listed group are not shown
        const CJuxString alias = AliasOf(entry.item);
        auto existing = contacts.find(entry.item.name);
        if (existing != contacts.end()) {
            // The one already in the item's group when there is one.
            std::vector<int>& named = existing->second;
            // Say a name has contact 5 in group 2 and contact 9 in group 3. An item of group 3
            // takes 9 and leaves 5 for an item of group 2; taking the first blindly would move
            // both for nothing.
            auto pick = named.begin();
            if (named.size() > 1) {
                pick = std::find_if(named.begin(), named.end(),
                                    [&](int id) { return list->GetContactGroup(id) == group->second; });
                if (pick == named.end())
                    pick = named.begin();
            }
            const int contact = *pick;
            named.erase(pick);
            if (named.empty())
                contacts.erase(existing);
            if (list->GetContactGroup(contact) != group->second)
                list->MoveContact(contact, group->second);
            SetEntryContact(entry, contact);
            CJuxString shown;
            list->GetString(contact, kAliasKey, shown);
            // An alias is overwritten only if the server stores one; without TLV 0x0131 the alias
            // kept on this side stays.
            if (entry.item.data.GetTLV(0x0131) && shown != alias) {
                list->SetString(contact, kAliasKey, alias);
                list->NotifyContactChanged(contact);
            }
        } else {
            SetEntryContact(entry, CreateContactForItem(*list, group->second, entry.item, alias));
        }
        if (!entry.contactId)
            continue;
        // Privacy-list membership as contact properties.
        bool changed = false;
        BYTE flags[3] = {};
        for (int k = 0; k < 3; ++k) {
            flags[k] = privacy[k].count(entry.item.name) ? 1 : 0;
            unsigned char stored = 0;
            list->GetByte(entry.contactId, keys[k], stored);
            // Compared first, so contacts whose flags already agree cause no write and no
            // notification.
            changed = changed || (stored != 0) != (flags[k] != 0);
        }
        if (changed) {
            for (int k = 0; k < 3; ++k) {
                const unsigned char value = flags[k];
                list->SetByte(entry.contactId, keys[k], value);
            }
            ContactStatus status;
            FillContactStatusInfo(entry.contactId, status);
            list->NotifyContactStatusChanged(entry.contactId, status);
        }
    }
    // What the server no longer lists: contacts in groups and groups go;
    // top-level contacts stay, each with one local entry. The local entries
    // of earlier logins are made again, so they never pile up nor keep a
    // contact that is gone; a stranger's entry stays.
    std::map<int, ServerListEntry> earlier;
    // Entries are sorted into those that stay and local ones. A local entry with a contact is set
    // aside in the map above by contact id, so its live state can be reused; one without a contact
    // is dropped.
    std::vector<ServerListEntry> kept;
    kept.reserve(m_itemList.size());
    for (ServerListEntry& entry : m_itemList) {
        if (!IsLocalEntry(entry, *list))
            kept.push_back(std::move(entry));
        else if (entry.contactId)
            earlier.emplace(entry.contactId, std::move(entry));
    }
    m_itemList.swap(kept);
    ItemListChanged();  // ids given in place above, positions moved
    for (const auto& [name, named] : contacts) {
        for (const int contact : named) {
            // A grouped contact no item claimed was removed from the server's list elsewhere.
            // Group 0 never comes from the server, so contacts there cannot be judged by its
            // absence.
            if (list->GetContactGroup(contact) != 0) {
                list->DeleteContact(contact);
                continue;
            }
            auto before = earlier.find(contact);
            ServerListEntry local = before != earlier.end() ? std::move(before->second) : ServerListEntry();
            // The item is reset to an empty one with just the name, which leaves both ids at 0,
            // the mark IsLocalEntry looks for; status and user info from the earlier entry remain.
            local.item = ServerListItem();
            local.item.name = name;
            local.contactId = contact;
            m_itemList.push_back(std::move(local));
        }
    }
    // Groups go last, when listed contacts have been moved out, because deleting a group takes its
    // members with it.
    for (const auto& [name, group] : groups)
        list->DeleteGroup(group);
    list->EndTransaction();
}

// Fills the list from the settings before the server has sent one. A missing, empty or unreadable
// cache leaves m_itemList untouched. The entries have no contact ids until BuildContactList runs.
void VupAccount::LoadListCache()
{
    std::vector<BYTE> cache;
    if (!m_settings.Store().GetBinary(m_accountNo, kListCache, cache) || cache.empty())
        return;
    // The cache is the list reply's body without its closing time.
    cache.insert(cache.end(), 4, 0);
    CSnacListReply reader;
    if (!reader.UnpackItems(cache.data(), static_cast<int>(cache.size())))
        return;
    m_itemList.clear();
    ItemListChanged();
    for (const ServerListItem& item : reader.GetItems()) {
        ServerListEntry entry;
        entry.item = item;
        m_itemList.push_back(entry);
    }
}

// Writes the list in the form LoadListCache reads back. Strangers are left out, as they belong to
// no server list. A single item named "ab" without data takes 15 bytes: 3 of header, 2 for the
// name's length, 2 for the name and 8 for the ids, type and data length.
void VupAccount::SaveListCache()
{
    CContactList* list = ContactList();
    CPacketWriter w;
    w.U8(0);
    w.U16(0);
    WORD count = 0;
    for (const ServerListEntry& entry : m_itemList) {
        if ((list && entry.contactId && list->IsNotInList(entry.contactId)) ||
            (entry.stranger && entry.item.groupId == 0))
            continue;
        const std::string name = VupText::Encode(entry.item.name, VupText::CodePageUtf8);
        // Lengths and count are stored in 16 bits, so an item that would not fit is skipped whole
        // rather than written with a cut length that would derail the reader.
        if (name.size() > 0xFFFF || entry.item.data.GetDataLength() > 0xFFFF || count == 0xFFFF)
            continue;
        w.U16(static_cast<WORD>(name.size()));
        w.Bytes(name);
        w.U16(entry.item.groupId);
        w.U16(entry.item.itemId);
        w.U16(entry.item.type);
        w.U16(static_cast<WORD>(entry.item.data.GetDataLength()));
        w.TlvCol(entry.item.data);
        ++count;
    }
    // The count is known only after the skips, so it is filled in over the zero written at offset
    // 1, just behind the leading byte.
    w.Patch16(1, count);
    m_settings.Store().SetBinary(m_accountNo, kListCache, w.Data(), static_cast<int>(w.Size()));
}
