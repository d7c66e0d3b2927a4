/*
 * Stores the groups and contacts and finds them by id, account or name. m_inList and m_notInList
 * own the entries; the account sets and the groups' member maps hold plain pointers into m_inList,
 * so an entry must leave those when it is freed. Group ids are positive and contact ids negative,
 * and the sign decides which type an entry is cast to. m_byName speeds up the search by name and
 * may hold outdated ids, which a lookup removes. There is no locking here: CContactList calls it
 * under its own lock.
 */
#include "CContactListModel.h"

#include <algorithm>
#include <new>

#include "CPropertyAccess.h"
#include "ContactListEvents.h"

namespace {

unsigned Key(int id)
{
    return static_cast<unsigned>(id);
}

}  // namespace

CContactListModel::CContactListModel(size_t maxNotInList) : m_maxNotInList(maxNotInList) {}

// Null means an unknown account, while a known account without entries gives an empty set.
CContactListModel::TopLevelSet* CContactListModel::FindAccount(unsigned account)
{
    auto it = m_accounts.find(account);
    return it == m_accounts.end() ? nullptr : &it->second;
}

CContactListModel::TopLevelSet& CContactListModel::EnsureAccount(unsigned account)
{
    return m_accounts[account];
}

void CContactListModel::EraseAccount(unsigned account)
{
    m_accounts.erase(account);
}

std::vector<unsigned> CContactListModel::Accounts() const
{
    std::vector<unsigned> accounts;
    for (const auto& [account, set] : m_accounts)
        accounts.push_back(account);
    return accounts;
}

// Takes over the entry. If the id is already in use the old entry stays, the new one is destroyed
// on return and the result is 0.
int CContactListModel::InsertInList(unsigned account, std::unique_ptr<ListEntry> entry)
{
    int id = entry->id;
    auto [it, inserted] = m_inList.try_emplace(Key(id));
    if (!inserted)
        return 0;
    it->second.account = account;
    it->second.entry = std::move(entry);
    return id;
}

// Unlike AddContact, which makes a missing account set, this gives 0 for an account that has none.
int CContactListModel::AddGroup(unsigned account)
{
    TopLevelSet* set = FindAccount(account);
    if (!set)
        return 0;
    std::unique_ptr<GroupEntry> group(new (std::nothrow) GroupEntry(m_nextGroupId));
    if (!group)
        return 0;
    // Counted on before the insertion, so if the id turns out to be taken the next call tries
    // another one.
    ++m_nextGroupId;
    GroupEntry* raw = group.get();
    int id = InsertInList(account, std::move(group));
    if (id != 0)
        (*set)[Key(id)] = raw;
    return id;
}

int CContactListModel::AddContact(unsigned account, int group)
{
    GroupEntry* holder = nullptr;
    if (group != 0) {
        unsigned owner = 0;
        holder = FindGroup(group, &owner);
        // A contact may only go into a group of its own account; a group id that is unknown or
        // belongs elsewhere gives 0.
        if (!holder || owner != account)
            return 0;
    }
    std::unique_ptr<ContactEntry> contact(new (std::nothrow) ContactEntry(m_nextContactId));
    if (!contact)
        return 0;
    ++m_nextContactId;
    contact->group = group;
    ContactEntry* raw = contact.get();
    int id = InsertInList(account, std::move(contact));
    if (id == 0)
        return 0;
    // A new contact's id is the highest of its set: it goes at the end.
    if (holder) {
        holder->members.insert_or_assign(holder->members.end(), Key(id), raw);
    } else {
        TopLevelSet& set = EnsureAccount(account);
        set.insert_or_assign(set.end(), Key(id), raw);
    }
    return id;
}

int CContactListModel::AddNotInList(unsigned account)
{
    // Ids come from the same counter as those of listed contacts, so one lookup by id can serve
    // both maps.
    std::unique_ptr<ContactEntry> contact(new (std::nothrow) ContactEntry(m_nextContactId));
    if (!contact)
        return 0;
    ++m_nextContactId;
    int id = contact->id;
    auto [it, inserted] = m_notInList.try_emplace(Key(id));
    if (!inserted)
        return 0;
    it->second.account = account;
    it->second.entry = std::move(contact);
    // A flood of strangers must not grow the index without end: the oldest
    // (lowest id) goes, never the one just made.
    while (m_notInList.size() > m_maxNotInList && m_notInList.begin()->first != Key(id)) {
        // The name is forgotten while the entry still exists, since ForgetName reads it from
        // there. With a limit of 2 and ids -9 and -8 stored, adding -7 removes -9; with a limit of
        // 0 the new contact still stays.
        ForgetName(m_notInList.begin()->second.account, *m_notInList.begin()->second.entry);
        m_notInList.erase(m_notInList.begin());
    }
    return id;
}

CContactListModel::Element* CContactListModel::FindInList(int id)
{
    auto it = m_inList.find(Key(id));
    return it == m_inList.end() ? nullptr : &it->second;
}

// Searches listed entries first, then the not-in-list ones. FindGroup and FindContact look only at
// the listed ones.
CContactListModel::Element* CContactListModel::Find(int id)
{
    if (Element* element = FindInList(id))
        return element;
    auto it = m_notInList.find(Key(id));
    return it == m_notInList.end() ? nullptr : &it->second;
}

// Only positive ids are looked up, which is what makes the cast to GroupEntry valid. The account
// is written only when the group is found.
GroupEntry* CContactListModel::FindGroup(int id, unsigned* account)
{
    Element* element = id > 0 ? FindInList(id) : nullptr;
    if (!element)
        return nullptr;
    if (account)
        *account = element->account;
    return static_cast<GroupEntry*>(element->entry.get());
}

// The counterpart for negative ids. A not-in-list contact gives null here, although its id is
// negative too.
ContactEntry* CContactListModel::FindContact(int id, unsigned* account)
{
    Element* element = id < 0 ? FindInList(id) : nullptr;
    if (!element)
        return nullptr;
    if (account)
        *account = element->account;
    return static_cast<ContactEntry*>(element->entry.get());
}

bool CContactListModel::HasName(ListEntry& entry, const CJuxString& name) const
{
    CJuxString value;
    return CPropertyAccess::GetString(entry.properties, CJuxString(ContactList::Keys::AccountName), value) &&
           value == name;
}

// Indexes an entry by the name already in its properties; without a stored name nothing happens.
void CContactListModel::NoteName(int id)
{
    Element* element = Find(id);
    CJuxString name;
    const CJuxString key(ContactList::Keys::AccountName);
    if (element && CPropertyAccess::GetString(element->entry->properties, key, name))
        NoteName(id, name);
}

void CContactListModel::NoteName(int id, const CJuxString& name)
{
    Element* element = Find(id);
    if (!element || !element->entry->IsContact())
        return;
    // Names that come in order are added at the end without a search.
    std::vector<unsigned>& ids = m_byName.try_emplace(m_byName.end(), std::make_pair(element->account, name))->second;
    // The ids under a name are kept sorted and without repeats, so noting the same name twice
    // changes nothing.
    auto at = std::lower_bound(ids.begin(), ids.end(), Key(id));
    if (at == ids.end() || *at != Key(id))
        ids.insert(at, Key(id));
}

// Looks under the name the entry has now. An id left under an earlier name is not found here and
// stays until a lookup of that name removes it.
void CContactListModel::ForgetName(unsigned account, ListEntry& entry)
{
    CJuxString name;
    if (!entry.IsContact() ||
        !CPropertyAccess::GetString(entry.properties, CJuxString(ContactList::Keys::AccountName), name))
        return;
    auto it = m_byName.find({account, name});
    if (it == m_byName.end())
        return;
    std::vector<unsigned>& ids = it->second;
    auto at = std::lower_bound(ids.begin(), ids.end(), Key(entry.id));
    if (at != ids.end() && *at == Key(entry.id))
        ids.erase(at);
    if (ids.empty())
        m_byName.erase(it);
}

ContactEntry* CContactListModel::FindContactByName(unsigned account, const CJuxString& name, bool includeNotInList)
{
    auto it = m_byName.find({account, name});
    if (it == m_byName.end())
        return nullptr;
    // The first a walk of the account's set would meet (groups by id, each
    // group's members by id, then the contacts in no group), else the
    // not-in-list contact of the lowest id.
    ContactEntry* best = nullptr;
    std::pair<unsigned, unsigned> bestPlace{};
    ContactEntry* stranger = nullptr;
    for (auto id = it->second.begin(); id != it->second.end();) {
        Element* element = Find(static_cast<int>(*id));
        // The index is only a hint, so each id is checked against the entry itself before it
        // counts.
        if (!element || element->account != account || !element->entry->IsContact() ||
            !HasName(*element->entry, name)) {
            id = it->second.erase(id);  // gone or renamed
            continue;
        }
        auto* contact = static_cast<ContactEntry*>(element->entry.get());
        if (IsNotInList(contact->id)) {
            if (!stranger)
                stranger = contact;
        } else {
            // A contact is placed by its group, or by its own id when it has none. Contact -10 in
            // group 3 gets (3, 4294967286) and ungrouped contact -20 gets (4294967276,
            // 4294967276), so the grouped one wins.
            const std::pair<unsigned, unsigned> place{Key(contact->group ? contact->group : contact->id),
                                                      Key(contact->id)};
            if (!best || place < bestPlace) {
                best = contact;
                bestPlace = place;
            }
        }
        ++id;
    }
    // The loop may have removed the last id, and an empty entry would stay in the index for
    // nothing.
    if (it->second.empty())
        m_byName.erase(it);
    return best ? best : includeNotInList ? stranger : nullptr;
}

// Destroys the entry but does not touch the account sets or member maps; the caller removes those
// pointers under the same hold of the lock.
void CContactListModel::FreeInList(int id)
{
    auto it = m_inList.find(Key(id));
    if (it == m_inList.end())
        return;
    ForgetName(it->second.account, *it->second.entry);
    m_inList.erase(it);
}

bool CContactListModel::DeleteNotInList(int id)
{
    auto it = m_notInList.find(Key(id));
    if (it == m_notInList.end())
        return false;
    ForgetName(it->second.account, *it->second.entry);
    m_notInList.erase(it);
    return true;
}

void CContactListModel::DeleteAccountNotInList(unsigned account)
{
    for (auto it = m_notInList.begin(); it != m_notInList.end();) {
        if (it->second.account == account) {
            // The name goes before the entry, and erase gives the next position, so the walk goes
            // on safely past the removed one.
            ForgetName(account, *it->second.entry);
            it = m_notInList.erase(it);
        } else {
            ++it;
        }
    }
}

bool CContactListModel::IsNotInList(int id) const
{
    return m_notInList.count(Key(id)) != 0;
}

bool CContactListModel::GetAccountItems(unsigned account, CJuxArray<ContactListRef>& items)
{
    TopLevelSet* set = FindAccount(account);
    if (!set)
        return false;
    // Appends to whatever items already holds. Group 3 with member -9 and an ungrouped contact -4
    // give {3, 0}, {3, -9}, {0, -4}: each group comes just before its members, and ungrouped
    // contacts come last.
    for (auto& [id, entry] : *set) {
        if (entry->IsContact()) {
            items.Append(ContactListRef{0, entry->id});
            continue;
        }
        items.Append(ContactListRef{entry->id, 0});
        for (auto& [memberId, member] : static_cast<GroupEntry*>(entry)->members)
            items.Append(ContactListRef{entry->id, member->id});
    }
    return true;
}

void CContactListModel::Clear()
{
    // The sets of plain pointers go before the maps that own the entries. The id counters are not
    // set back, so ids are not handed out again.
    m_accounts.clear();
    m_inList.clear();
    m_notInList.clear();
    m_byName.clear();
}
