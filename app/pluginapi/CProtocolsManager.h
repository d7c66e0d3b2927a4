// The protocols manager: finds the protocol plug-ins beside the program, keeps
// the accounts made through them, turns the user interface's requests into
// events to the accounts and checks and re-fires the accounts' reports.
//
// It registers itself under ProtocolsGuid; plug-ins and the other modules call
// its virtual operations directly, from any thread. The order of the virtual
// operations is a binary interface shared with the plug-ins: never reorder
// them and never add a virtual destructor ahead of them.
//
// Threads and locks: the accounts lock is taken before the protocols lock, and
// no account is ever waited for, nor a plug-in's DestroyAccount called, while
// the accounts lock is held (an account's handler calls the account-setting
// operations, which take it). Reports, "Loaded", "Lan changed" and account
// deletion run on the manager's own queue thread, one at a time.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <windows.h>

#include "AccountStatusInfo.h"
#include "CJuxArray.h"
#include "CJuxCriticalSection.h"
#include "CJuxString.h"
#include "CTime.h"
#include "DlgPageInfo.h"
#include "ExactDelete.h"
#include "JUX_GUID.h"
#include "MessageRecord.h"
#include "ProtocolInfo.h"
#include "ProtocolRecord.h"

struct ContactStatus;
struct SavedAccount;
struct StoredAccount;
class CSettingsManager;

class CMenuItemInfo;
class CEventArg;
class CAccountTable;
class CProtocolTable;
class CStatusTable;
class CProtocolsEventsClient;
class CPropertyBag;

namespace Services {
class CServicesManager;
}

// What the manager needs of the appearance and notification services; the
// start-up code wires these to them. Every hook may be left empty.
struct ProtocolsManagerHooks {
    // Text of the main program's language pack; false when the pack lacks it.
    std::function<bool(int id, CJuxString& text)> getString;
    // Name of the current interface language (handed to new accounts).
    std::function<CJuxString()> getLanguage;
    // Shows an account's warning to the user.
    std::function<void(const CJuxString& text)> notifyWarning;
};

class CProtocolsManager {
public:
    // Program folder defaults to GetAppDir(); plug-ins are found in its "Protos/".
    explicit CProtocolsManager(Services::CServicesManager* services, ProtocolsManagerHooks hooks = {},
                               const CJuxString* programDir = nullptr);
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CProtocolsManager();
    CProtocolsManager(const CProtocolsManager&) = delete;
    CProtocolsManager& operator=(const CProtocolsManager&) = delete;

    // The one manager of the program, null before it is made and after it is gone.
    static CProtocolsManager* Instance();

    // Plug-ins.
    virtual int ScanProtocols();
    virtual int GetProtocolCount();
    virtual const ProtocolRecord* FindProtocol(const JUX_GUID& protocol);
    virtual Protocols::ProtocolInfo GetProtocolByIndex(int index);

    // Accounts.
    virtual int AddAccount(const JUX_GUID& protocol);
    virtual int DeleteAccount(int accountNo);
    virtual int GetAccountCount();
    virtual int GetAccountNo(int index);
    virtual CJuxString GetAccountName(int accountNo, bool withProtocol);
    virtual Protocols::ProtocolInfo GetAccountProtocol(int accountNo);
    virtual bool GetAccountValueSize(int accountNo, const CJuxString& key, int* size);
    virtual bool GetAccountBinary(int accountNo, const CJuxString& key, void* buffer, unsigned* size);
    virtual bool GetAccountString(int accountNo, const CJuxString& key, CJuxString& value);
    virtual bool GetAccountDword(int accountNo, const CJuxString& key, int* value);
    virtual bool GetAccountWord(int accountNo, const CJuxString& key, short* value);
    virtual bool GetAccountByte(int accountNo, const CJuxString& key, char* value);
    virtual void SetAccountBinary(int accountNo, const CJuxString& key, const void* data, const int* size);
    virtual void SetAccountString(int accountNo, const CJuxString& key, const CJuxString& value);
    virtual void SetAccountDword(int accountNo, const CJuxString& key, const int* value);
    virtual void SetAccountWord(int accountNo, const CJuxString& key, const short* value);
    virtual void SetAccountByte(int accountNo, const CJuxString& key, const char* value);

    // Requests to accounts. Account 0 stands for all accounts where noted.
    virtual bool GetImages(int accountNo, void* images);  // CJuxArray<int>*
    virtual bool GetContactStatusInfo(int accountNo, int contact, void* info);  // ContactStatus*
    virtual bool InitRootMenu(int accountNo, CJuxArray<CMenuItemInfo>* items);
    virtual bool InitGroupMenu(int accountNo, int group, CJuxArray<CMenuItemInfo>* items);
    virtual bool InitContactMenu(int accountNo, int contact, CJuxArray<CMenuItemInfo>* items);
    virtual bool InitMessageWindowMenu(int accountNo, int contact, CJuxArray<CMenuItemInfo>* items);
    virtual bool CreateGroup(int accountNo, const CJuxString& name);
    virtual bool RenameGroup(int accountNo, int group, const CJuxString& name);
    virtual bool DeleteGroup(int accountNo, int group);
    virtual bool RenameContact(int accountNo, int contact, const CJuxString& name);
    virtual bool MoveContact(int accountNo, int contact, int group);
    virtual bool DeleteContact(int accountNo, int contact);
    virtual bool ContactAddedToNotInList(int accountNo, int contact);
    virtual bool SendMessage(int accountNo, const MessageRecord& message, bool silent);
    virtual int GetAccountDetailsDlgInfo(int accountNo, CJuxArray<DlgPageInfo>* pages);
    virtual int GetContactDetailsDlgInfo(int accountNo, int contact, CJuxArray<DlgPageInfo>* pages);
    virtual int Search(int accountNo, int page);
    virtual int GetFindUserDlgInfo(int accountNo, CJuxArray<DlgPageInfo>* pages);
    // result: the selected SearchResultInfo; the account reads a copy of it.
    virtual bool InitFindMenu(int accountNo, void* result, CJuxArray<CMenuItemInfo>* items);
    virtual int SetStatus(int accountNo, int status);
    virtual int GetStatus(int accountNo, int* status);
    virtual int GetStatusInfo(int accountNo, int status, AccountStatusInfo* info);
    virtual void GetConnectTime(int accountNo, CTime& time);
    virtual int GetStatusMenuInfo(int accountNo, CJuxArray<CMenuItemInfo>* menu);
    virtual int GetOptionsDlgInfo(int accountNo, CJuxArray<DlgPageInfo>* pages);
    // "Get contact status info" without waiting: answer runs once with what
    // the account filled in, on the thread that lets go of the request last
    // (normally the account's, once it has answered). False, and no answer,
    // when there is no such account.
    virtual bool RequestContactStatusInfo(int accountNo, int contact,
                                          std::function<void(const ContactStatus&)> answer);

    int GetQueueId() const { return m_queueId; }
    // The name of the account whose event queue (handle) it is; empty when
    // no account has it.
    CJuxString GetAccountNameOfQueue(int queueId);

private:
    friend class CProtocolsEventsClient;

    using ArgMaker = std::function<CEventArg*()>;

    int CreateAccountFromPlugin(const JUX_GUID& protocol, CPropertyBag* settings);
    void LoadAccounts();
    void TeardownAccounts();
    void StoreAccountsData();
    void WriteAccountsData(CSettingsManager* store, const std::vector<SavedAccount>& saved);
    void Warn(const CJuxString& text);
    // The program's language-pack text, or english when it has none.
    CJuxString PackText(int id, const char16_t* english);
    bool DestroyDeletedAccount(int accountNo);
    void RetireModule(HMODULE module);

    // Common steps of a request: false for account 0 or an unknown account
    // (nothing is sent); otherwise the arguments are made and the event goes
    // to the account's queue, and *result is what PostEvent gave.
    bool FindHandle(int accountNo, unsigned* handle);
    int Post(unsigned handle, const char16_t* name, CEventArg* first, CEventArg* second, bool sync);
    bool Request(int accountNo, const char16_t* name, const ArgMaker& first, const ArgMaker& second, bool sync,
                 int* result);
    // A synchronous request answered in a record that the argument owns; the
    // record is copied back only when the account answered in time.
    template <class T>
    int RecordRequest(unsigned handle, const char16_t* name, CEventArg* other, bool recordFirst, T* record);
    template <class T>
    bool AskAccount(int accountNo, const char16_t* name, std::optional<intptr_t> other, bool recordFirst, T* record,
                    int* result);
    int AskPages(int accountNo, const char16_t* name, std::optional<intptr_t> other, bool pagesFirst,
                 CJuxArray<DlgPageInfo>* pages);

    // On the manager's queue thread.
    void AnnounceSummary();
    void OnOwnStatusChanged(CEventArg* first, CEventArg* second);
    void OnLoaded();
    void OnLanguageChanged(CEventArg* first);
    void OnReport(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second);
    void LoadStatusNames();

    Services::CServicesManager* m_services;
    ProtocolsManagerHooks m_hooks;
    std::unique_ptr<CProtocolsEventsClient> m_client;
    int m_clientId = 0;
    int m_queueId = 0;
    int m_eventAdded = 0;
    int m_eventDeleted = 0;
    int m_eventAccountChanged = 0;
    int m_eventStatusChanged = 0;
    int m_eventMessageSent = 0;
    int m_eventDetailsReceived = 0;
    int m_eventContactDetailsReceived = 0;
    int m_eventSearchResult = 0;
    int m_loadedSubscription = 0;
    bool m_loaded = false;  // on the manager's thread only
    std::unique_ptr<CProtocolTable> m_protocols;
    std::unique_ptr<CAccountTable> m_accounts;
    std::atomic<int> m_summaryStatus{0};
    std::unique_ptr<CStatusTable> m_statusTable;
    CJuxString m_programDir;
    std::atomic<bool> m_accountsRead{false};  // stored accounts re-created
    std::mutex m_storeLock;                   // one "Accounts data" write at a time
    // Stored accounts of protocols that did not load, saved back unchanged.
    CJuxCriticalSection m_keptLock;
    std::vector<StoredAccount> m_keptAccounts;
    // Libraries of destroyed accounts, unloaded when the manager goes.
    CJuxCriticalSection m_retiredLock;
    std::vector<HMODULE> m_retiredModules;
    // Account names as the accounts last gave them, so a busy account does
    // not hold up whoever needs its name (history files, the GUI). "Account
    // changed" forgets one; an answer that was asked for before it is not kept.
    struct KnownName {
        CJuxString name;
        bool known = false;
        unsigned generation = 0;
    };
    std::mutex m_namesLock;
    std::map<int, KnownName> m_accountNames;
};

template <>
struct std::default_delete<CProtocolsManager> : ExactDelete<CProtocolsManager> {};
