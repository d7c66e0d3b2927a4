/*
 * Runs the accounts of the protocol plug-ins: it loads a library for each account, posts events to
 * the account's queue and keeps its settings bag. Methods may be called on different threads, so
 * accounts, protocols and kept items each have their own lock. Adding or deleting an account or
 * changing a setting leads to StoreAccountsData, which rewrites the whole stored value. A deletion
 * is posted to the manager's own queue and carried out there. On destruction the accounts are told
 * to close, then saved, then destroyed.
 */
#include "CProtocolsManager.h"

#include <vector>

#include "AppDir.h"
#include "CAccountSettings.h"
#include "CAccountTable.h"
#include "CAccountsData.h"
#include "CEventArgString.h"
#include "CPluginModule.h"
#include "CProtocolTable.h"
#include "CProtocolsEventsClient.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CStatusTable.h"
#include "ProtocolEvents.h"
#include "ProtocolsInternal.h"
#include "ServiceGuids.h"

using namespace ProtocolsInternal;
namespace Events = Protocols::Events;

namespace {

// Atomic because other threads may call Instance while a manager is being made or destroyed.
std::atomic<CProtocolsManager*> g_manager{nullptr};

// Looked up anew at each use; callers must be ready for null and then go on without a store.
CSettingsManager* Settings(Services::CServicesManager* services)
{
    return static_cast<CSettingsManager*>(services->GetClient(SettingsServiceGuid));
}

}  // namespace

CProtocolsManager::CProtocolsManager(Services::CServicesManager* services, ProtocolsManagerHooks hooks,
                                     const CJuxString* programDir)
    : m_services(services),
      m_hooks(std::move(hooks)),
      m_client(std::make_unique<CProtocolsEventsClient>(*this)),
      m_protocols(std::make_unique<CProtocolTable>()),
      m_accounts(std::make_unique<CAccountTable>()),
      m_statusTable(std::make_unique<CStatusTable>()),
      m_programDir(programDir ? *programDir : GetAppDir())
{
    m_clientId = m_services->RegisterClient(ProtocolsGuid, this);
    // The queue comes before the subscription and the accounts, since both are given its id.
    m_queueId = m_services->CreateQueue(m_client.get(), CJuxString(QueueName));
    m_eventAdded = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::Added));
    m_eventDeleted = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::Deleted));
    m_eventAccountChanged = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::AccountChanged));
    m_eventStatusChanged = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::StatusChanged));
    m_eventMessageSent = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::MessageSent));
    m_eventDetailsReceived = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::DetailsReceived));
    m_eventContactDetailsReceived =
        m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::ContactDetailsReceived));
    m_eventSearchResult = m_services->RegisterEvent(ProtocolsGuid, CJuxString(Events::SearchResult));
    m_loadedSubscription = m_services->Subscribe(CoreGuid, CJuxString(u"Loaded"), m_queueId);
    ScanProtocols();
    // Published last, so Instance does not hand out a manager whose protocols are still being
    // scanned.
    g_manager.store(this);
}

CProtocolsManager::~CProtocolsManager()
{
    g_manager.store(nullptr);
    // The queue goes before the accounts, so that no posted deletion or report is handled while
    // they are torn down.
    m_services->DestroyQueue(m_queueId);
    TeardownAccounts();
    m_services->UnregisterClient(m_clientId);
    // Nobody fires these any more; a manager made again declares its own.
    for (int event : {m_eventAdded, m_eventDeleted, m_eventAccountChanged, m_eventStatusChanged, m_eventMessageSent,
                      m_eventDetailsReceived, m_eventContactDetailsReceived, m_eventSearchResult})
        m_services->UnregisterEvent(event);
    // Libraries go last, after the accounts made by their code are destroyed.
    for (HMODULE module : m_retiredModules)
        CPluginModule::Unload(module);
}

CProtocolsManager* CProtocolsManager::Instance()
{
    return g_manager.load();
}

// Plug-ins.

int CProtocolsManager::ScanProtocols()
{
    // Without the program's folder there is no trusted place to load from.
    if (m_programDir.GetLength() == 0)
        return m_protocols->Scan(CJuxString());
    // Scan needs a path ending in a separator, and the program's folder must end in one too:
    // "/opt/app/" gives "/opt/app/Protos/".
    return m_protocols->Scan(m_programDir + CJuxString(u"Protos/"));
}

int CProtocolsManager::GetProtocolCount()
{
    return m_protocols->Count();
}

// The pointer leads into the protocol table, so a new ScanProtocols makes it invalid.
const ProtocolRecord* CProtocolsManager::FindProtocol(const JUX_GUID& protocol)
{
    return m_protocols->Find(protocol);
}

Protocols::ProtocolInfo CProtocolsManager::GetProtocolByIndex(int index)
{
    return m_protocols->GetByIndex(index);
}

// Accounts.

int CProtocolsManager::CreateAccountFromPlugin(const JUX_GUID& protocol, CPropertyBag* settings)
{
    // Takes ownership at once, so the bag is freed on the early returns below as well.
    std::unique_ptr<CPropertyBag> bag(settings);
    const ProtocolRecord* record = m_protocols->Find(protocol);
    if (!record)
        return 0;
    // The scan has already dropped its own load. Each account takes one for itself, so two
    // accounts of a protocol hold two references and deleting one leaves the other's code in
    // place.
    HMODULE module = CPluginModule::Load(record->libraryPath);
    if (!module)
        return 0;
    PluginExports exports = CPluginModule::Bind(module);
    if (!exports.createAccount) {
        CPluginModule::Unload(module);
        return 0;
    }

    // The plug-in is told its number while the account is made, so the number is taken first; if
    // the plug-in returns 0, it is given back for the next attempt.
    int number = m_accounts->Reserve();
    unsigned handle = exports.createAccount(m_services, static_cast<unsigned>(number), static_cast<unsigned>(m_queueId));
    if (handle == 0) {
        m_accounts->Unreserve(number);
        CPluginModule::Unload(module);
        return 0;
    }
    AccountRecord account;
    account.protocol = protocol;
    account.handle = handle;
    account.module = module;
    // A null argument becomes an empty bag, because WithSettings treats an account without a bag
    // as unknown.
    account.settings = bag ? std::move(bag) : std::make_unique<CPropertyBag>();
    m_accounts->Insert(number, std::move(account));

    // The record is already in the table, so the account can read its settings while it handles
    // "Create". The final true waits for that handler; no table lock is held meanwhile.
    Post(handle, Events::Create, nullptr, nullptr, true);

    CJuxString language;
    // The hook goes before the stored language. If neither gives one, an empty string is posted.
    if (m_hooks.getLanguage) {
        language = m_hooks.getLanguage();
    } else if (CSettingsManager* store = Settings(m_services)) {
        store->ReadString(AppearanceGuid, CJuxString(u"Lang"), language);
    }
    Post(handle, Events::LangChange, CreateStringEventArg(language), nullptr, false);

    CEventArg* added = NewIntArg(number);
    CArgRef hold(added);
    // Sent after "Create" has been handled, so a listener that looks the account up finds it set
    // up.
    m_services->FireEvent(m_eventAdded, added, nullptr, false);
    return number;
}

int CProtocolsManager::AddAccount(const JUX_GUID& protocol)
{
    // Storing is done here and not in CreateAccountFromPlugin, since LoadAccounts uses that method
    // too and would rewrite the value for each account it reads.
    int number = CreateAccountFromPlugin(protocol, new CPropertyBag());
    if (number != 0)
        StoreAccountsData();
    return number;
}

// Returns 0 for whatever number is given, as the work is still to be done: the account exists
// until the manager's queue gets to the event. An account can therefore ask for its own deletion
// without waiting for its own queue.
int CProtocolsManager::DeleteAccount(int accountNo)
{
    CEventArg* arg = NewIntArg(accountNo);
    CArgRef hold(arg);
    m_services->PostEvent(m_queueId, ProtocolsGuid, CJuxString(OwnDeleteAccount), arg, nullptr, false);
    return 0;
}

// Runs on the manager's thread for "Own delete account"; false for an unknown account.
bool CProtocolsManager::DestroyDeletedAccount(int accountNo)
{
    {
        // Listeners are waited for while the account is still in the table, so they can still ask
        // for its protocol and settings.
        CEventArg* arg = NewIntArg(accountNo);
        CArgRef hold(arg);
        m_services->FireEvent(m_eventDeleted, arg, nullptr, true);
    }
    unsigned handle = 0;
    if (!m_accounts->GetHandle(accountNo, &handle))
        return false;
    // Waits until the account has handled "Destroy". Its record is still in the table, so settings
    // it writes now are accepted.
    Post(handle, Events::Destroy, nullptr, nullptr, true);

    AccountRecord record;
    // Checks again because the account may have been taken out during the wait. From here on this
    // method owns the record.
    if (!m_accounts->Extract(accountNo, &record))
        return false;
    // Outside the accounts lock: the account's queue thread may still be
    // inside a handler that waits for that lock.
    StoreAccountsData();
    // The record's own load keeps the library in place, so the exports can be looked up again
    // instead of being stored per account.
    PluginExports exports = CPluginModule::Bind(record.module);
    if (exports.destroyAccount)
        exports.destroyAccount(record.handle);
    RetireModule(record.module);
    return true;
}

// The library stays loaded until the manager goes: event arguments its code
// made may still wait in other modules' queues.
void CProtocolsManager::RetireModule(HMODULE module)
{
    if (module) {
        CJuxLock lock(m_retiredLock);
        m_retiredModules.push_back(module);
    }
}

void CProtocolsManager::LoadAccounts()
{
    CSettingsManager* store = Settings(m_services);
    if (!store)
        return;
    CJuxString key(AccountsDataKey);
    int size = 0;
    // Nothing stored yet is the normal case of a first start.
    if (!store->ReadSize(ProtocolsGuid, key, &size) || size < 0)
        return;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    // An empty value needs no read; it gives no items and the method ends without a warning.
    if (size > 0 && !store->ReadBinary(ProtocolsGuid, key, bytes.data(), &length))
        return;
    std::vector<StoredAccount> kept;
    for (StoredAccount& item : CAccountsData::Items(bytes.data(), length)) {
        JUX_GUID protocol = item.Protocol();
        if (protocol == JUX_GUID{})
            continue;  // no account of any protocol
        // Accounts get new numbers in the order of the items. With ordinals 1 to 10 of one
        // protocol the text order is 1, 10, 2, so the account stored as 10 becomes the second,
        // 0x10000002. release() passes the bag to CreateAccountFromPlugin, which frees it on
        // failure.
        if (m_protocols->Find(protocol) && CreateAccountFromPlugin(protocol, item.Settings().release()) != 0)
            continue;
        kept.push_back(std::move(item));
    }
    if (kept.empty())
        return;
    // Accounts whose plug-in did not load stay stored as they are, so one
    // start with a missing or refused plug-in loses nothing.
    CJuxString names;
    for (const CJuxString& name : m_protocols->Failed())
        names += (names.GetLength() ? CJuxString(u", ") : CJuxString()) + name;
    // The scan may have no failure to name, for example when the plug-in's folder is gone or the
    // plug-in made no account. The GUID of the first kept account is shown instead.
    if (names.GetLength() == 0)
        names = kept.front().Protocol().GetString();
    Warn(PackText(244, u"Protocol plug-in could not be loaded: ") + names +
         PackText(245, u". Its accounts are kept for the next start."));
    // The kept items are set after the loop, so a write before this point would drop them from the
    // stored value. That is why StoreAccountsData has to stay off until the accounts are read.
    CJuxLock lock(m_keptLock);
    m_keptAccounts = std::move(kept);
}

// The hook's text is used when the hook is set and returns true; otherwise the English text passed
// in.
CJuxString CProtocolsManager::PackText(int id, const char16_t* english)
{
    CJuxString text;
    if (m_hooks.getString && m_hooks.getString(id, text))
        return text;
    return CJuxString(english);
}

void CProtocolsManager::Warn(const CJuxString& text)
{
    if (m_hooks.notifyWarning)
        m_hooks.notifyWarning(text);
    else
        OutputDebugString(CJuxString(text + CJuxString(u"\n")));
}

// "Accounts data" as the accounts are now, written to the store whenever
// they change, so that the settings file has them soon and a crash does not
// lose them. Not before the stored accounts were read back at start-up.
void CProtocolsManager::StoreAccountsData()
{
    if (!m_accountsRead.load())
        return;
    CSettingsManager* store = Settings(m_services);
    if (!store)
        return;
    // Held from the copying to the writing. If two threads could overlap here, the one with the
    // older copy might write last and undo the newer change.
    std::lock_guard<std::mutex> storing(m_storeLock);
    std::vector<SavedAccount> saved;
    m_accounts->ForEach([&](int, const AccountRecord& record) {
        // The bags are copied so that serializing and writing happen after ForEach has released
        // the accounts lock.
        auto copy = std::make_unique<CPropertyBag>();
        if (record.settings)
            *copy = *record.settings;
        saved.push_back({record.protocol, std::move(copy)});
    });
    WriteAccountsData(store, saved);
}

// The accounts in number order, then the kept ones; under m_storeLock.
void CProtocolsManager::WriteAccountsData(CSettingsManager* store, const std::vector<SavedAccount>& saved)
{
    // Holds pointers into saved, which must stay unchanged during the call. The position in this
    // list becomes the ordinal in the item's name.
    std::vector<const SavedAccount*> order;
    for (const SavedAccount& account : saved)
        order.push_back(&account);
    std::vector<unsigned char> bytes;
    {
        CJuxLock lock(m_keptLock);
        bytes = CAccountsData::Serialize(order, m_keptAccounts);
    }
    int size = static_cast<int>(bytes.size());
    store->WriteBinary(ProtocolsGuid, CJuxString(AccountsDataKey), bytes.data(), &size);
}

void CProtocolsManager::TeardownAccounts()
{
    m_accountsRead = false;  // the last write is the one below
    // "Destroy" to every account, the lock released around each wait.
    std::vector<std::pair<int, AccountRecord>> closed;
    int number = 0;
    unsigned handle = 0;
    // The account is looked at first and taken out after the wait, so it can still save settings
    // while it handles "Destroy". If another thread has removed it meanwhile, Extract fails and
    // the loop goes on with the next one.
    while (m_accounts->PeekFirst(&number, &handle)) {
        Post(handle, Events::Destroy, nullptr, nullptr, true);
        AccountRecord record;
        if (m_accounts->Extract(number, &record))
            closed.emplace_back(number, std::move(record));
    }

    // One write for the closed accounts together, made after their "Destroy" handlers so that it
    // has their last settings. The bags can be moved because the records need them no longer.
    if (CSettingsManager* store = Settings(m_services)) {
        std::lock_guard<std::mutex> storing(m_storeLock);
        std::vector<SavedAccount> saved(closed.size());
        for (size_t i = 0; i < closed.size(); ++i) {
            saved[i].protocol = closed[i].second.protocol;
            saved[i].settings = std::move(closed[i].second.settings);
        }
        WriteAccountsData(store, saved);
    }

    // A second pass, so that the accounts are saved before a plug-in's destroyAccount runs. The
    // library is retired and not unloaded, as in a single deletion.
    for (auto& [closedNumber, record] : closed) {
        PluginExports exports = CPluginModule::Bind(record.module);
        if (exports.destroyAccount)
            exports.destroyAccount(record.handle);
        RetireModule(record.module);
    }
}

int CProtocolsManager::GetAccountCount()
{
    return m_accounts->Count();
}

// The index follows the number order and gives 0 when out of range. A deletion between
// GetAccountCount and this call moves later accounts down by one, so a loop has to expect 0.
int CProtocolsManager::GetAccountNo(int index)
{
    return m_accounts->NumberAt(index);
}

Protocols::ProtocolInfo CProtocolsManager::GetAccountProtocol(int accountNo)
{
    Protocols::ProtocolInfo info;
    // Held over both lookups, so the account cannot be removed between them. GetProtocol takes the
    // same lock again on this thread, which a critical section allows. Code that took the two
    // locks in the opposite order could deadlock with this. An unknown account gives a default
    // ProtocolInfo.
    CJuxLock lock(m_accounts->Lock());  // accounts lock before protocols lock
    JUX_GUID protocol{};
    if (m_accounts->GetProtocol(accountNo, &protocol))
        m_protocols->CopyInfo(protocol, info);
    return info;
}

bool CProtocolsManager::GetAccountValueSize(int accountNo, const CJuxString& key, int* size)
{
    // WithSettings tells just whether the account exists, so the key's result is carried out in
    // this variable. An unknown account and a missing key both give false.
    bool found = false;
    m_accounts->WithSettings(accountNo, [&](CPropertyBag& bag) { found = CAccountSettings::GetSize(bag, key, size); });
    return found;
}

bool CProtocolsManager::GetAccountBinary(int accountNo, const CJuxString& key, void* buffer, unsigned* size)
{
    // The copy into the caller's buffer is made under the accounts lock, so another thread cannot
    // replace the value halfway.
    bool found = false;
    m_accounts->WithSettings(accountNo,
                             [&](CPropertyBag& bag) { found = CAccountSettings::GetBinary(bag, key, buffer, size); });
    return found;
}

bool CProtocolsManager::GetAccountString(int accountNo, const CJuxString& key, CJuxString& value)
{
    bool found = false;
    m_accounts->WithSettings(accountNo, [&](CPropertyBag& bag) { found = CAccountSettings::GetString(bag, key, value); });
    return found;
}

bool CProtocolsManager::GetAccountDword(int accountNo, const CJuxString& key, int* value)
{
    // The stored length must be exactly 4 bytes: a value set with SetAccountWord has 2 and is not
    // widened, so reading it here gives false.
    bool found = false;
    m_accounts->WithSettings(accountNo,
                             [&](CPropertyBag& bag) { found = CAccountSettings::GetFixed(bag, key, value, 4); });
    return found;
}

bool CProtocolsManager::GetAccountWord(int accountNo, const CJuxString& key, short* value)
{
    bool found = false;
    m_accounts->WithSettings(accountNo,
                             [&](CPropertyBag& bag) { found = CAccountSettings::GetFixed(bag, key, value, 2); });
    return found;
}

bool CProtocolsManager::GetAccountByte(int accountNo, const CJuxString& key, char* value)
{
    bool found = false;
    m_accounts->WithSettings(accountNo,
                             [&](CPropertyBag& bag) { found = CAccountSettings::GetFixed(bag, key, value, 1); });
    return found;
}

void CProtocolsManager::SetAccountBinary(int accountNo, const CJuxString& key, const void* data, const int* size)
{
    if (!size)
        return;
    auto set = [&](CPropertyBag& bag) { CAccountSettings::SetBinary(bag, key, data, *size); };
    // Storing starts after WithSettings has released the accounts lock. StoreAccountsData takes
    // m_storeLock first and the accounts lock inside it, so calling it from within the lambda
    // would reverse that order and could deadlock.
    if (m_accounts->WithSettings(accountNo, set))
        StoreAccountsData();
}

void CProtocolsManager::SetAccountString(int accountNo, const CJuxString& key, const CJuxString& value)
{
    auto set = [&](CPropertyBag& bag) { CAccountSettings::SetString(bag, key, value); };
    // An unknown account changes nothing, so nothing is written.
    if (m_accounts->WithSettings(accountNo, set))
        StoreAccountsData();
}

void CProtocolsManager::SetAccountDword(int accountNo, const CJuxString& key, const int* value)
{
    // A null value comes to SetBinary as null data with size 4 and is ignored there, so the old
    // setting stays.
    auto set = [&](CPropertyBag& bag) { CAccountSettings::SetBinary(bag, key, value, 4); };
    if (m_accounts->WithSettings(accountNo, set))
        StoreAccountsData();
}

void CProtocolsManager::SetAccountWord(int accountNo, const CJuxString& key, const short* value)
{
    auto set = [&](CPropertyBag& bag) { CAccountSettings::SetBinary(bag, key, value, 2); };
    if (m_accounts->WithSettings(accountNo, set))
        StoreAccountsData();
}

void CProtocolsManager::SetAccountByte(int accountNo, const CJuxString& key, const char* value)
{
    // Stores a single byte, which GetAccountByte can read back but the word and dword getters
    // refuse.
    auto set = [&](CPropertyBag& bag) { CAccountSettings::SetBinary(bag, key, value, 1); };
    if (m_accounts->WithSettings(accountNo, set))
        StoreAccountsData();
}
