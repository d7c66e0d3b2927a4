// "CL data": the list of every account, saved at exit and soon after
// changes as nested property bags (account key -> position -> contact properties, or a group bag of
// "Group settings" and its members by position), and read back account by
// account in the bags' name order.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CContactList.h"
#include "CContactListModel.h"
#include "CDelayedSaver.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"

namespace {

const char16_t* const kListKey = u"CL data";
const char16_t* const kGroupSettings = u"Group settings";
// The account key starts with the protocol's GUID in text form.
constexpr int kProtocolPrefix = 38;

CJuxString Decimal(unsigned n)
{
    return CJuxString(std::to_string(n).c_str(), 65001);
}

// Adds the item (name, serialised value).
void InsertBag(CPropertyBag& into, const CJuxString& name, const CPropertyBag& value)
{
    std::vector<unsigned char> bytes(value.GetSerializedSize());
    bytes.resize(value.Serialize(bytes.data(), static_cast<unsigned>(bytes.size())));
    into.InsertOwned(std::make_unique<CPropertyItem>(name, std::move(bytes)));
}

void ParseValue(CPropertyBag& into, const CPropertyItem& item)
{
    into.Parse(item.GetData(), item.GetLength());
}

// Items by position: numbered in list order, added in the bag's name order
// ("10" before "2"), so that each one is appended rather than inserted.
class PositionItems {
public:
    void Add(const CPropertyBag& value) { m_values.push_back(&value); }
    void InsertInto(CPropertyBag& into) const
    {
        std::vector<std::pair<CJuxString, unsigned>> names;
        names.reserve(m_values.size());
        for (unsigned i = 0; i < m_values.size(); ++i)
            names.emplace_back(Decimal(i), i);
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, i] : names)
            InsertBag(into, name, *m_values[i]);
    }

private:
    std::vector<const CPropertyBag*> m_values;
};

void BuildAccountBag(const CContactListModel::TopLevelSet& set, CPropertyBag& account)
{
    PositionItems positions;
    std::vector<std::unique_ptr<CPropertyBag>> groups;
    for (const auto& [id, entry] : set) {
        if (entry->IsContact()) {
            if (!static_cast<const ContactEntry*>(entry)->stranger)
                positions.Add(entry->properties);
            continue;
        }
        auto group = std::make_unique<CPropertyBag>();
        PositionItems members;
        for (const auto& [memberId, contact] : static_cast<const GroupEntry*>(entry)->members)
            members.Add(contact->properties);
        members.InsertInto(*group);
        InsertBag(*group, CJuxString(kGroupSettings), entry->properties);
        positions.Add(*group);
        groups.push_back(std::move(group));
    }
    positions.InsertInto(account);
}

}  // namespace

CJuxString CContactList::AccountKey(unsigned account)
{
    auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid));
    CJuxString key = protocols ? protocols->GetAccountName(static_cast<int>(account), true) : CJuxString();
    CJuxLock lock(m_lock);
    if (key.GetLength() > kProtocolPrefix) {
        m_accountKeys[account] = key;
        return key;
    }
    // No name: the account did not answer in time, or has none.
    auto known = m_accountKeys.find(account);
    return known != m_accountKeys.end() && key.GetLength() > 0 ? known->second : key;
}

void CContactList::NoteReportedKey(const CJuxString& key)
{
    if (key.GetLength() >= kProtocolPrefix)
        m_reportedProtocols.insert(key.Substring(0, kProtocolPrefix));
}

void CContactList::SaveAll()
{
    SaveLists(true);
}

void CContactList::SaveLists(bool atExit)
{
    auto* settings = static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid));
    if (!settings)
        return;
    std::vector<unsigned> accounts;
    {
        CJuxLock lock(m_lock);
        // A list half-way through a change is written once the change ends.
        if (!atExit && m_transactionDepth > 0) {
            m_saveAfterTransaction = true;
            return;
        }
        accounts = m_model->Accounts();
    }
    // Names come from the accounts' threads: asked before the lock is taken.
    std::vector<std::pair<unsigned, CJuxString>> keys;
    for (unsigned account : accounts) {
        CJuxString key = AccountKey(account);
        if (key.GetLength() > 0)
            keys.emplace_back(account, key);
    }
    CPropertyBag saved;
    ReadSavedLists(*settings, saved);

    CPropertyBag lists;
    {
        CJuxLock lock(m_lock);
        std::set<CJuxString> loading;
        for (const auto& [account, key] : keys) {
            if (m_loading.count(account)) {
                loading.insert(key);
                continue;
            }
            NoteReportedKey(key);
            const CContactListModel::TopLevelSet* set = m_model->FindAccount(account);
            if (!set)
                continue;
            CPropertyBag accountBag;
            BuildAccountBag(*set, accountBag);
            // Of two accounts with one key only the first is kept.
            InsertBag(lists, key, accountBag);
        }
        KeepSavedLists(lists, saved, loading, atExit);
    }
    std::vector<unsigned char> bytes(lists.GetSerializedSize());
    int size = static_cast<int>(lists.Serialize(bytes.data(), static_cast<unsigned>(bytes.size())));
    settings->WriteBinary(ContactListGuid, CJuxString(kListKey), bytes.data(), &size);
}

bool CContactList::ReadSavedLists(CSettingsManager& settings, CPropertyBag& saved)
{
    int size = 0;
    if (!settings.ReadSize(ContactListGuid, CJuxString(kListKey), &size) || size <= 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    if (!settings.ReadBinary(ContactListGuid, CJuxString(kListKey), bytes.data(), &length))
        return false;
    saved.Parse(bytes.data(), length);
    return true;
}

// Lists of accounts whose protocol reported no account this run (its plug-in
// did not load) stay as they were saved, and so do those of accounts still
// loading; at exit the others are replaced whole.
void CContactList::KeepSavedLists(CPropertyBag& lists, const CPropertyBag& saved, const std::set<CJuxString>& loading,
                                  bool atExit)
{
    for (unsigned i = 0; const CPropertyItem* item = saved.GetAt(i); ++i) {
        const CJuxString& key = item->GetName();
        if (key.GetLength() < kProtocolPrefix)
            continue;
        bool reported = m_reportedProtocols.count(key.Substring(0, kProtocolPrefix)) != 0;
        if (atExit && reported && !loading.count(key))
            continue;
        lists.Insert(*item);  // refused when written anew
    }
}

void CContactList::SaveSoon(int delayMs)
{
    std::lock_guard<std::mutex> guard(m_saverLock);
    if (!m_saver)
        m_saver = std::make_unique<CDelayedSaver>(delayMs, [this] {
            SaveLists(false);
            return true;  // the settings store reports its own failures
        });
}

void CContactList::StopSaving()
{
    std::unique_ptr<CDelayedSaver> saver;
    {
        std::lock_guard<std::mutex> guard(m_saverLock);
        saver = std::move(m_saver);
    }
    saver.reset();
}

void CContactList::SaveAtExit()
{
    if (m_savedAtExit.exchange(true))
        return;
    StopSaving();
    SaveAll();
}

void CContactList::ListChanged()
{
    CJuxLock lock(m_lock);
    // Changes inside a transaction are saved once it ends.
    if (m_transactionDepth > 0) {
        m_saveAfterTransaction = true;
        return;
    }
    std::lock_guard<std::mutex> guard(m_saverLock);
    if (m_saver)
        m_saver->Changed();
}

bool CContactList::LoadAccount(unsigned account)
{
    auto* settings = static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid));
    CPropertyBag lists;
    if (!settings || !ReadSavedLists(*settings, lists))
        return false;

    // Asked of the account before the lock is taken.
    CJuxString key = AccountKey(account);
    if (key.GetLength() == 0)
        return false;
    {
        CJuxLock lock(m_lock);
        NoteReportedKey(key);
    }
    const CPropertyItem* item = lists.Find(key);
    if (!item)
        return false;
    CPropertyBag accountBag;
    ParseValue(accountBag, *item);
    if (accountBag.GetCount() == 0)
        return true;

    BeginTransaction();
    {
        CJuxLock lock(m_lock);
        LoadAccountItems(account, accountBag);
    }
    EndTransaction();
    return true;
}

// Entries come back in the bag's name order ("0", "1", "10", "2", ...);
// the members of a group by their numbers, up to the first one missing.
// Properties are filled before each announcement.
void CContactList::LoadAccountItems(unsigned account, const CPropertyBag& accountBag)
{
    const CJuxString groupSettings(kGroupSettings);
    for (unsigned i = 0; const CPropertyItem* item = accountBag.GetAt(i); ++i) {
        CPropertyBag entry;
        ParseValue(entry, *item);
        const CPropertyItem* settingsItem = entry.Find(groupSettings);
        if (!settingsItem) {
            // Also a damaged entry: a top-level contact without properties.
            int contact = m_model->AddContact(account, 0);
            if (contact == 0)
                continue;
            m_model->FindInList(contact)->entry->properties = std::move(entry);
            m_model->NoteName(contact);
            NotifyContactAdded(contact);
            continue;
        }
        int group = m_model->AddGroup(account);
        if (group == 0)
            continue;
        ParseValue(m_model->FindInList(group)->entry->properties, *settingsItem);
        NotifyGroupAdded(group);
        for (unsigned m = 0; const CPropertyItem* member = entry.Find(Decimal(m)); ++m) {
            int contact = m_model->AddContact(account, group);
            if (contact == 0)
                continue;
            ParseValue(m_model->FindInList(contact)->entry->properties, *member);
            m_model->NoteName(contact);
            NotifyContactAdded(contact);
        }
    }
}
