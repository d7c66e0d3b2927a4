// The requests the user interface makes of accounts, and the answers the
// manager gives itself for account 0 (all accounts).
#include <optional>
#include <vector>

#include "CAccountTable.h"
#include "CEventArgString.h"
#include "CMenuItemInfo.h"
#include "CMessageEventArg.h"
#include "CProtocolsManager.h"
#include "CRecordEventArg.h"
#include "CServicesManager.h"
#include "CStatusTable.h"
#include "ContactStatus.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ProtocolsInternal.h"
#include "SearchResultInfo.h"
#include "ServiceGuids.h"

using namespace ProtocolsInternal;
namespace Events = Protocols::Events;

namespace {

// Turns user interface calls into events on an account's queue. FindHandle resolves the account
// number and Post sends; AskAccount and RecordRequest wait for the account to fill a record, while
// Request carries plain arguments and waits only if told to. Records travel as owned copies that
// are copied back after an answer in time. Account 0 has no queue: its status, description and
// menu come from m_summaryStatus and m_statusTable, and SetStatus spreads over the accounts. The
// value -2 tells callers that the account could not be found.
constexpr int kUnknownAccount = -2;

using MenuItems = CJuxArray<CMenuItemInfo>;
using Pages = CJuxArray<DlgPageInfo>;

// Callback of the summary status menu's items.
int OnStatusMenuItem(int accountNo, INT_PTR status)
{
    // The status is the value AppendMenu stored in the item's param. Without a manager instance
    // the click does nothing.
    if (CProtocolsManager* manager = CProtocolsManager::Instance())
        manager->SetStatus(accountNo, static_cast<int>(status));
    return 0;
}

}  // namespace

// Account 0 is refused before the table is asked, so a request that goes through here cannot reach
// a queue for "all accounts".
bool CProtocolsManager::FindHandle(int accountNo, unsigned* handle)
{
    return accountNo != 0 && m_accounts->GetHandle(accountNo, handle);
}

int CProtocolsManager::Post(unsigned handle, const char16_t* name, CEventArg* first, CEventArg* second, bool sync)
{
    // Both arguments are held until the post returns, so callers can pass newly created ones
    // straight in. With sync set the result is the account's answer; otherwise it only tells about
    // queueing.
    CArgRef holdFirst(first);
    CArgRef holdSecond(second);
    return m_services->PostEvent(static_cast<int>(handle), ProtocolsGuid, CJuxString(name), first, second, sync);
}

// Sends a copy of the record and waits. The flag recordFirst puts the copy in the first or second
// argument, with "other" in the remaining place. Every result but a timeout or -2 copies the
// record back, so a caller's record can change even when the account answers with an error code. A
// null record is sent as a null argument.
template <class T>
int CProtocolsManager::RecordRequest(unsigned handle, const char16_t* name, CEventArg* other, bool recordFirst,
                                     T* record)
{
    CRecordEventArg<T>* owned = record ? CRecordEventArg<T>::Create(*record) : nullptr;
    // Post lets go of its own references on return, so this one keeps the copy alive until it has
    // been read.
    CArgRef holdOwned(owned);
    int result = recordFirst ? Post(handle, name, owned, other, true) : Post(handle, name, other, owned, true);
    // A late account keeps writing into the argument's copy, never the caller's.
    if (owned && result != Protocols::RequestTimedOut && result != kUnknownAccount)
        *record = owned->Record();
    return result;
}

CJuxString CProtocolsManager::GetAccountName(int accountNo, bool withProtocol)
{
    JUX_GUID protocol{};
    unsigned handle = 0;
    if (!m_accounts->GetProtocol(accountNo, &protocol) || !m_accounts->GetHandle(accountNo, &handle))
        return {};
    // The prefix is added outside the cache, which holds the bare name, so both forms share one
    // entry.
    CJuxString result = withProtocol ? protocol.GetString() : CJuxString();
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_namesLock);
        KnownName& known = m_accountNames[accountNo];
        if (known.known)
            return result + known.name;
        // Remembered before the lock is released. The lock must not be held during the request
        // below, since OnReport takes it too and would wait as long as the account does.
        generation = known.generation;
    }
    CJuxString name;
    const int answer = RecordRequest(handle, Events::GetAccountName, nullptr, true, &name);
    // A timeout or an empty name is not cached, so the next call asks the account again.
    if (answer != Protocols::RequestTimedOut && answer != kUnknownAccount && name.GetLength() > 0) {
        std::lock_guard<std::mutex> lock(m_namesLock);
        KnownName& known = m_accountNames[accountNo];
        // If the request began at generation 3 and an account change raised it to 4 meanwhile, the
        // name is returned to this caller but not kept.
        if (known.generation == generation) {
            known.name = name;
            known.known = true;
        }
    }
    return result + name;
}

// Finds the account whose handle equals the queue id, then may wait for its name as GetAccountName
// does. An id that matches no account gives an empty string.
CJuxString CProtocolsManager::GetAccountNameOfQueue(int queueId)
{
    for (const AccountHandle& account : m_accounts->Snapshot()) {
        if (static_cast<int>(account.handle) == queueId)
            return GetAccountName(account.number, false);
    }
    return {};
}

// True means only that the account was found and asked; its answer is in *result. "other" is
// optional so that zero can be sent: contact 0 becomes an integer argument 0, while nullopt
// becomes a null argument.
template <class T>
bool CProtocolsManager::AskAccount(int accountNo, const char16_t* name, std::optional<intptr_t> other,
                                   bool recordFirst, T* record, int* result)
{
    unsigned handle = 0;
    if (!FindHandle(accountNo, &handle))
        return false;
    *result = RecordRequest(handle, name, other ? NewIntArg(*other) : nullptr, recordFirst, record);
    return true;
}

// The caller must pass a CJuxArray<int> behind the void pointer, as the cast is unchecked. Success
// needs both a known account and the answer 0.
bool CProtocolsManager::GetImages(int accountNo, void* images)
{
    int result = 0;
    return AskAccount(accountNo, Events::GetImages, std::nullopt, true, static_cast<CJuxArray<int>*>(images),
                      &result) &&
           result == 0;
}

// Here info must point to a ContactStatus. The contact goes first and the record second.
bool CProtocolsManager::GetContactStatusInfo(int accountNo, int contact, void* info)
{
    int result = 0;
    return AskAccount(accountNo, Events::GetContactStatusInfo, contact, false, static_cast<ContactStatus*>(info),
                      &result) &&
           result == 0;
}

namespace {

// The record of a request nobody waits for: handed to its answer when the
// last holder lets go of it.
class CStatusAnswerArg final : public CRecordEventArg<ContactStatus> {
public:
    explicit CStatusAnswerArg(std::function<void(const ContactStatus&)> answer)
        : CRecordEventArg<ContactStatus>(ContactStatus()), m_answer(std::move(answer))
    {
    }

protected:
    // Runs on whichever thread drops the last reference, so the answer must not count on a
    // particular one. A request dropped without being filled in still calls it, with a default
    // ContactStatus. The base part is destroyed after this body, so Record() is still valid here.
    ~CStatusAnswerArg() override
    {
        if (m_answer)
            m_answer(Record());
    }

private:
    std::function<void(const ContactStatus&)> m_answer;
};

}  // namespace

// Returns without waiting. On false the answer is not called; on true it is called once the record
// is let go, which can happen before this method returns.
bool CProtocolsManager::RequestContactStatusInfo(int accountNo, int contact,
                                                 std::function<void(const ContactStatus&)> answer)
{
    unsigned handle = 0;
    if (!FindHandle(accountNo, &handle))
        return false;
    auto* record = new (std::nothrow) CStatusAnswerArg(std::move(answer));
    if (!record)
        return false;
    Post(handle, Events::GetContactStatusInfo, NewIntArg(contact), record, false);
    return true;
}

// The account receives a copy of the items already in the array and the whole copy comes back, so
// entries added earlier survive unless the account removes them.
bool CProtocolsManager::InitRootMenu(int accountNo, MenuItems* items)
{
    int result = 0;
    return AskAccount(accountNo, Events::InitRootMenu, std::nullopt, false, items, &result) && result == 0;
}

bool CProtocolsManager::InitGroupMenu(int accountNo, int group, MenuItems* items)
{
    int result = 0;
    return AskAccount(accountNo, Events::InitGroupMenu, group, false, items, &result) && result == 0;
}

bool CProtocolsManager::InitContactMenu(int accountNo, int contact, MenuItems* items)
{
    int result = 0;
    return AskAccount(accountNo, Events::InitContactMenu, contact, false, items, &result) && result == 0;
}

bool CProtocolsManager::InitMessageWindowMenu(int accountNo, int contact, MenuItems* items)
{
    int result = 0;
    return AskAccount(accountNo, Events::InitMessageWindowMenu, contact, false, items, &result) && result == 0;
}

bool CProtocolsManager::InitFindMenu(int accountNo, void* searchResult, MenuItems* items)
{
    unsigned handle = 0;
    if (!FindHandle(accountNo, &handle))
        return false;
    // The account reads an owned copy of the search result: one that answers
    // after the caller gave up waiting still reads live memory.
    CEventArg* result = nullptr;
    // The search result must be a SearchResultInfo. It needs a record of its own, which AskAccount
    // cannot carry, so this method calls RecordRequest directly. A null search result is sent as a
    // null argument.
    if (searchResult)
        result = CRecordEventArg<SearchResultInfo>::Create(*static_cast<const SearchResultInfo*>(searchResult));
    return RecordRequest(handle, Events::InitFindMenu, result, false, items) == 0;
}

// The argument makers run only after the account is found, so nothing is allocated for an unknown
// one. An empty maker stands for a null argument.
bool CProtocolsManager::Request(int accountNo, const char16_t* name, const ArgMaker& first, const ArgMaker& second,
                                bool sync, int* result)
{
    unsigned handle = 0;
    if (!FindHandle(accountNo, &handle))
        return false;
    *result = Post(handle, name, first ? first() : nullptr, second ? second() : nullptr, sync);
    return true;
}

bool CProtocolsManager::CreateGroup(int accountNo, const CJuxString& name)
{
    // This request does not wait: 1 means the event was queued, not that the group exists.
    // Starting from 0 keeps the result false until a post succeeds.
    int queued = 0;
    return Request(accountNo, Events::CreateGroup, [&] { return CreateStringEventArg(name); }, {}, false, &queued) &&
           queued == 1;
}

bool CProtocolsManager::RenameGroup(int accountNo, int group, const CJuxString& name)
{
    // Renaming a group waits for the account, unlike the group and contact changes that only
    // queue. Success is therefore the answer 0, not the queueing result 1.
    int result = -1;
    return Request(accountNo, Events::RenameGroup, [&] { return NewIntArg(group); },
                   [&] { return CreateStringEventArg(name); }, true, &result) &&
           result == 0;
}

bool CProtocolsManager::DeleteGroup(int accountNo, int group)
{
    int queued = 0;
    return Request(accountNo, Events::DeleteGroup, [&] { return NewIntArg(group); }, {}, false, &queued) &&
           queued == 1;
}

bool CProtocolsManager::RenameContact(int accountNo, int contact, const CJuxString& name)
{
    int queued = 0;
    return Request(accountNo, Events::RenameContact, [&] { return NewIntArg(contact); },
                   [&] { return CreateStringEventArg(name); }, false, &queued) &&
           queued == 1;
}

// The contact is the first argument and the target group the second; both are plain integers, so
// swapping them would go unnoticed by the compiler.
bool CProtocolsManager::MoveContact(int accountNo, int contact, int group)
{
    int queued = 0;
    return Request(accountNo, Events::MoveContact, [&] { return NewIntArg(contact); },
                   [&] { return NewIntArg(group); }, false, &queued) &&
           queued == 1;
}

bool CProtocolsManager::DeleteContact(int accountNo, int contact)
{
    int queued = 0;
    return Request(accountNo, Events::DeleteContact, [&] { return NewIntArg(contact); }, {}, false, &queued) &&
           queued == 1;
}

bool CProtocolsManager::ContactAddedToNotInList(int accountNo, int contact)
{
    int queued = 0;
    return Request(accountNo, Events::ContactAddedToNotInList, [&] { return NewIntArg(contact); }, {}, false,
                   &queued) &&
           queued == 1;
}

// True tells the caller only that the account was found. The silent flag suppresses the "sent"
// event, not the sending.
bool CProtocolsManager::SendMessage(int accountNo, const MessageRecord& message, bool silent)
{
    unsigned handle = 0;
    if (!FindHandle(accountNo, &handle))
        return false;
    Post(handle, Events::SendMessage, CreateMessageEventArg(message), nullptr, false);
    if (!silent) {
        // Subscribers get a message argument of their own, apart from the one queued for the
        // account.
        CEventArg* account = NewIntArg(accountNo);
        CEventArg* copy = CreateMessageEventArg(message);
        CArgRef holdAccount(account);
        CArgRef holdCopy(copy);
        m_services->FireEvent(m_eventMessageSent, account, copy, false);
    }
    return true;
}

// Page requests: account 0 answers 0 and sends nothing; unknown account -2.
int CProtocolsManager::AskPages(int accountNo, const char16_t* name, std::optional<intptr_t> other,
                                bool pagesFirst, Pages* pages)
{
    if (accountNo == 0)
        return 0;
    int result = 0;
    // A known account's answer is passed on as it is, including the timeout code, so callers can
    // tell it from -2.
    return AskAccount(accountNo, name, other, pagesFirst, pages, &result) ? result : kUnknownAccount;
}

int CProtocolsManager::GetAccountDetailsDlgInfo(int accountNo, Pages* pages)
{
    return AskPages(accountNo, Events::GetAccountDetailsDlgInfo, std::nullopt, true, pages);
}

int CProtocolsManager::GetContactDetailsDlgInfo(int accountNo, int contact, Pages* pages)
{
    return AskPages(accountNo, Events::GetContactDetailsDlgInfo, contact, false, pages);
}

// No other argument is sent, yet the pages go second and the first argument is null, unlike the
// account details and options requests.
int CProtocolsManager::GetFindUserDlgInfo(int accountNo, Pages* pages)
{
    return AskPages(accountNo, Events::GetFindUserDlgInfo, std::nullopt, false, pages);
}

int CProtocolsManager::GetOptionsDlgInfo(int accountNo, Pages* pages)
{
    return AskPages(accountNo, Events::GetOptionsDlgInfo, std::nullopt, true, pages);
}

// Waits only for the account's reply to the request; the hits arrive separately as SearchResult
// reports through OnReport.
int CProtocolsManager::Search(int accountNo, int page)
{
    if (accountNo == 0)
        return 0;
    int result = 0;
    return Request(accountNo, Events::Search, [&] { return NewIntArg(page); }, {}, true, &result) ? result
                                                                                                  : kUnknownAccount;
}

int CProtocolsManager::SetStatus(int accountNo, int status)
{
    if (accountNo != 0) {
        int result = 0;
        return Request(accountNo, Events::SetStatus, [&] { return NewIntArg(status); }, {}, false, &result)
                   ? result
                   : kUnknownAccount;
    }

    // All accounts: with any account connected only the connected ones
    // change; with all offline every account connects.
    std::vector<AccountHandle> accounts = m_accounts->Snapshot();
    // The first pass only decides the mode. With two accounts connected and one offline, the two
    // get the new status and the third is skipped; with all three offline, all three get it.
    bool anyConnected = false;
    for (const AccountHandle& account : accounts) {
        int current = 0;
        if (GetStatus(account.number, &current) == 0 && Protocols::IsConnected(current)) {
            anyConnected = true;
            break;
        }
    }
    int result = 0;
    for (const AccountHandle& account : accounts) {
        if (anyConnected) {
            // Asked again because an account may have gone or disconnected since the first pass.
            int current = 0;
            if (GetStatus(account.number, &current) != 0 || !Protocols::IsConnected(current))
                continue;
        }
        result = Post(account.handle, Events::SetStatus, NewIntArg(status), nullptr, false);
    }
    // This is the result of the last post, or 0 when there was nothing to post to.
    return result;
}

// The account's answer is itself the status, so it goes to *status, while the return value says
// only whether the account was found. Passing null for status is allowed.
int CProtocolsManager::GetStatus(int accountNo, int* status)
{
    if (accountNo == 0) {
        if (status)
            *status = m_summaryStatus.load();
        return 0;
    }
    int result = 0;
    if (!Request(accountNo, Events::GetStatus, {}, {}, true, &result))
        return kUnknownAccount;
    if (status)
        *status = result;
    return 0;
}

// For account 0 the result is 0 even if the table has no such row; info then keeps what the caller
// put in it.
int CProtocolsManager::GetStatusInfo(int accountNo, int status, AccountStatusInfo* info)
{
    if (accountNo == 0) {
        if (info)
            m_statusTable->Find(status, info);
        return 0;
    }
    int result = 0;
    return AskAccount(accountNo, Events::GetStatusInfo, status, false, info, &result) ? result : kUnknownAccount;
}

void CProtocolsManager::GetConnectTime(int accountNo, CTime& time)
{
    int seconds = 0;
    // Without a saved logon date the time is built from 0 seconds, the start of the Unix epoch.
    if (!GetAccountDword(accountNo, CJuxString(LogonDateKey), &seconds))
        seconds = 0;
    time = CTime(static_cast<DWORD>(seconds));
}

int CProtocolsManager::GetStatusMenuInfo(int accountNo, MenuItems* menu)
{
    if (accountNo == 0) {
        // The summary status decides which row is checked, and a click comes back through
        // OnStatusMenuItem to SetStatus.
        if (menu)
            m_statusTable->AppendMenu(m_summaryStatus.load(), &OnStatusMenuItem, menu);
        return 0;
    }
    int result = 0;
    return AskAccount(accountNo, Events::GetStatusMenuInfo, std::nullopt, true, menu, &result) ? result
                                                                                               : kUnknownAccount;
}
