// "CL data": the list of every account, saved at exit and soon after
// changes as nested property bags (account key -> position -> contact properties, or a group bag of
// "Group settings" and its members by position), and read back account by
// account in the bags' name order.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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
#include "ContactListTestHooks.h"
#include "ServiceGuids.h"

namespace {

std::mutex g_hookLock;
std::function<void()> g_accountKeyHook;
std::atomic<bool> g_hasAccountKeyHook{false};

void RunAccountKeyHook()
{
    if (!g_hasAccountKeyHook.load())
        return;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_accountKeyHook;
    }
    if (hook)
        hook();
}

const char16_t* const kListKey = u"CL data";
const char16_t* const kGroupSettings = u"Group settings";
// The account key starts with the protocol's GUID in text form.
constexpr int kProtocolPrefix = 38;

CJuxString Decimal(unsigned n)
{
    return CJuxString(std::to_string(n).c_str(), 65001);
}

std::vector<unsigned char> Serialized(const CPropertyBag& bag)
{
    std::vector<unsigned char> bytes(bag.GetSerializedSize());
    bytes.resize(bag.Serialize(bytes.data(), static_cast<unsigned>(bytes.size())));
    return bytes;
}

// Adds the item (name, serialised value).
void InsertBag(CPropertyBag& into, const CJuxString& name, const CPropertyBag& value)
{
    into.InsertOwned(std::make_unique<CPropertyItem>(name, Serialized(value)));
}

void ParseValue(CPropertyBag& into, const CPropertyItem& item)
{
    into.Parse(item.GetData(), item.GetLength());
}

// Items by position: numbered in list order, added in the bag's name order
// ("10" before "2"), so that each one is appended rather than inserted.
class PositionItems {
public:
    void Add(std::vector<unsigned char>&& value) { m_values.push_back(std::move(value)); }
    void InsertInto(CPropertyBag& into)
    {
        std::vector<std::pair<CJuxString, unsigned>> names;
        names.reserve(m_values.size());
        for (unsigned i = 0; i < m_values.size(); ++i)
            names.emplace_back(Decimal(i), i);
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, i] : names)
            into.InsertOwned(std::make_unique<CPropertyItem>(name, std::move(m_values[i])));
    }

private:
    std::vector<std::vector<unsigned char>> m_values;
};

// An account's list as bytes, copied under the lock and made into bags
// after it: each entry's serialised properties in the set's order, a
// group's followed by its members'. Of the strangers only the newest
// MaxStrangers: the list control drops the older ones of a flood, and may
// not have caught up with it yet.
struct ListSnapshot {
    struct Entry {
        std::vector<unsigned char> properties;
        size_t members = 0;
        bool group = false;
    };
    std::vector<Entry> entries;
};

ListSnapshot Snapshot(const CContactListModel::TopLevelSet& set)
{
    auto isStranger = [](const ListEntry* entry) {
        return entry->IsContact() && static_cast<const ContactEntry*>(entry)->stranger;
    };
    size_t strangers = 0;
    for (const auto& [id, entry] : set)
        strangers += isStranger(entry) ? 1 : 0;
    size_t skipped = strangers > CContactList::MaxStrangers ? strangers - CContactList::MaxStrangers : 0;
    ListSnapshot snapshot;
    for (const auto& [id, entry] : set) {
        if (entry->IsContact()) {
            if (skipped > 0 && isStranger(entry))
                --skipped;  // ids grow: the oldest come first
            else
                snapshot.entries.push_back({Serialized(entry->properties), 0, false});
            continue;
        }
        const auto& members = static_cast<const GroupEntry*>(entry)->members;
        snapshot.entries.push_back({Serialized(entry->properties), members.size(), true});
        for (const auto& [memberId, contact] : members)
            snapshot.entries.push_back({Serialized(contact->properties), 0, false});
    }
    return snapshot;
}

void BuildAccountBag(ListSnapshot& snapshot, CPropertyBag& account)
{
    std::vector<ListSnapshot::Entry>& entries = snapshot.entries;
    PositionItems positions;
    for (size_t i = 0; i < entries.size(); ++i) {
        ListSnapshot::Entry& entry = entries[i];
        if (!entry.group) {
            positions.Add(std::move(entry.properties));
            continue;
        }
        CPropertyBag group;
        PositionItems members;
        for (size_t m = 0; m < entry.members && i + 1 < entries.size(); ++m)
            members.Add(std::move(entries[++i].properties));
        members.InsertInto(group);
        group.InsertOwned(std::make_unique<CPropertyItem>(CJuxString(kGroupSettings), std::move(entry.properties)));
        positions.Add(Serialized(group));
    }
    positions.InsertInto(account);
}

// Lists of accounts whose protocol reported no account this run (its plug-in
// did not load) stay as they were saved, and so do those of accounts still
// loading; at exit the others are replaced whole. reported: the protocols
// whose accounts reported.
void KeepSavedLists(CPropertyBag& lists, const CPropertyBag& saved, const std::set<CJuxString>& loading,
                    const std::set<CJuxString>& reported, bool atExit)
{
    for (unsigned i = 0; const CPropertyItem* item = saved.GetAt(i); ++i) {
        const CJuxString& key = item->GetName();
        if (key.GetLength() < kProtocolPrefix)
            continue;
        if (atExit && reported.count(key.Substring(0, kProtocolPrefix)) && !loading.count(key))
            continue;
        lists.Insert(*item);  // refused when written anew
    }
}

}  // namespace

void SetAccountKeyHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hasAccountKeyHook.store(static_cast<bool>(hook));
    g_accountKeyHook = std::move(hook);
}

CJuxString CContactList::AccountKey(unsigned account)
{
    auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid));
    RunAccountKeyHook();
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

    // Only the entries' bytes are copied under the lock; the bags are made
    // after it.
    std::vector<std::pair<CJuxString, ListSnapshot>> snapshots;
    std::set<CJuxString> loading;
    std::set<CJuxString> reported;
    {
        CJuxLock lock(m_lock);
        for (const auto& [account, key] : keys) {
            if (m_loading.count(account)) {
                loading.insert(key);
                continue;
            }
            NoteReportedKey(key);
            if (const CContactListModel::TopLevelSet* set = m_model->FindAccount(account))
                snapshots.emplace_back(key, Snapshot(*set));
        }
        reported = m_reportedProtocols;
    }
    CPropertyBag lists;
    for (auto& [key, snapshot] : snapshots) {
        CPropertyBag accountBag;
        BuildAccountBag(snapshot, accountBag);
        // Of two accounts with one key only the first is kept.
        InsertBag(lists, key, accountBag);
    }
    KeepSavedLists(lists, saved, loading, reported, atExit);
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
    StopQueue();
    StopSaving();
    SaveAll();
}

void CContactList::StopQueue()
{
    if (int queue = m_queueId.exchange(0))
        m_services->DestroyQueue(queue);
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
