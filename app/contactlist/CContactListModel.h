// The data of the contact list: every account's top-level set, the index of
// the groups and contacts in the list, and the index of the not-in-list
// contacts. It owns every entry (through the two indexes) and hands out the
// ids. Not thread-safe: the service guards it with its lock.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "ContactListEntry.h"
#include "ContactListRef.h"

class CContactListModel {
public:
    // An account's groups and the contacts in no group, by id (unsigned).
    using TopLevelSet = std::map<unsigned, ListEntry*>;

    struct Element {
        unsigned account = 0;
        std::unique_ptr<ListEntry> entry;
    };

    static constexpr int FirstGroupId = 1;
    static constexpr int FirstContactId = static_cast<int>(0x80000001u);

    explicit CContactListModel(size_t maxNotInList);

    // Accounts.
    TopLevelSet* FindAccount(unsigned account);
    TopLevelSet& EnsureAccount(unsigned account);
    void EraseAccount(unsigned account);
    std::vector<unsigned> Accounts() const;

    // New entries; 0 when the account or the group does not allow it.
    int AddGroup(unsigned account);
    int AddContact(unsigned account, int group);
    // A new not-in-list contact; the oldest one goes when there are too many.
    int AddNotInList(unsigned account);

    // A group, a contact in the list or a not-in-list contact.
    Element* Find(int id);
    Element* FindInList(int id);
    GroupEntry* FindGroup(int id, unsigned* account = nullptr);
    ContactEntry* FindContact(int id, unsigned* account = nullptr);
    ContactEntry* FindContactByName(unsigned account, const CJuxString& name, bool includeNotInList);
    // The contact's "Account name" was set: it is found by it from now on.
    void NoteName(int id);
    // The same when the name just set is known.
    void NoteName(int id, const CJuxString& name);

    // Frees a group or contact of the list; it must be out of every set.
    void FreeInList(int id);
    bool DeleteNotInList(int id);
    void DeleteAccountNotInList(unsigned account);
    bool IsNotInList(int id) const;
    size_t NotInListCount() const { return m_notInList.size(); }

    bool GetAccountItems(unsigned account, CJuxArray<ContactListRef>& items);

    // Frees everything.
    void Clear();

private:
    bool HasName(ListEntry& entry, const CJuxString& name) const;
    // Takes the contact out of the name index.
    void ForgetName(unsigned account, ListEntry& entry);
    int InsertInList(unsigned account, std::unique_ptr<ListEntry> entry);

    size_t m_maxNotInList;
    int m_nextGroupId = FirstGroupId;
    int m_nextContactId = FirstContactId;
    std::map<unsigned, TopLevelSet> m_accounts;
    // Looked up at every read and write of a property: hashed.
    std::unordered_map<unsigned, Element> m_inList;
    std::map<unsigned, Element> m_notInList;
    // Contacts by account and "Account name". A contact renamed since keeps
    // its old place until a search finds it no longer matches.
    struct NameKeyLess {
        bool operator()(const std::pair<unsigned, CJuxString>& a, const std::pair<unsigned, CJuxString>& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    // The ids of a name in ascending order: mostly one, so not a set.
    std::map<std::pair<unsigned, CJuxString>, std::vector<unsigned>, NameKeyLess> m_byName;
};
