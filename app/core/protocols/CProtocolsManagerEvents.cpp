// The manager's handling of "Loaded", "Lan changed", its own posts and the
// accounts' reports, all on its queue thread; and the summary status.
#include <vector>

#include "CAccountStatusEventArg.h"
#include "CAccountTable.h"
#include "CEventArgString.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CStatusTable.h"
#include "CSummaryStatus.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ProtocolsInternal.h"
#include "ServiceGuids.h"

using namespace ProtocolsInternal;
namespace Events = Protocols::Events;

// Readies the status table and the saved accounts on the first call, then relays what accounts
// report to the rest of the program. A status report takes two steps: OnReport checks the sender
// and posts the report back to the manager's queue, then OnOwnStatusChanged folds it into
// m_summaryStatus and fires it on. AnnounceSummary publishes that summary with a null first
// argument. The table must be built and named before the first announcement, which copies its text
// and pictures from there.
void CProtocolsManager::OnLoaded()
{
    if (m_loaded)
        return;  // the saved accounts are re-created once
    m_loaded = true;
    m_services->Subscribe(GuiGuid, CJuxString(u"Lan changed"), m_queueId);
    m_statusTable->Build();
    LoadStatusNames();
    AnnounceSummary();
    LoadAccounts();
    m_accountsRead = true;
}

void CProtocolsManager::LoadStatusNames()
{
    m_statusTable->LoadNames(m_hooks.getString);
}

void CProtocolsManager::OnLanguageChanged(CEventArg* first)
{
    // Names are reloaded before the announcement so that it carries the new language. Without a
    // first argument the accounts are not told.
    LoadStatusNames();
    AnnounceSummary();
    if (!first)
        return;
    // Posting only queues, so the lock is never held while an account works.
    CJuxLock lock(m_accounts->Lock());
    for (const AccountHandle& account : m_accounts->Snapshot()) {
        m_services->PostEvent(static_cast<int>(account.handle), ProtocolsGuid, CJuxString(Events::LangChange), first,
                              nullptr, false);
    }
}

void CProtocolsManager::AnnounceSummary()
{
    AccountStatusInfo info;
    // Account 0 is answered from the status table, so no account is asked here.
    GetStatusInfo(0, m_summaryStatus.load(), &info);
    CEventArg* arg = CreateAccountStatusEventArg(info);
    CArgRef hold(arg);
    m_services->FireEvent(m_eventStatusChanged, nullptr, arg, false);
}

void CProtocolsManager::OnOwnStatusChanged(CEventArg* first, CEventArg* second)
{
    if (second) {
        int reported = static_cast<CAccountStatusEventArg*>(second)->GetInfo().status;
        SummaryUpdate update = CSummaryStatus::Update(reported, m_summaryStatus.load(), [this] {
            std::vector<int> statuses;
            for (const AccountHandle& account : m_accounts->Snapshot()) {
                // GetStatus waits for each account in turn; accounts that have gone since the
                // snapshot are left out.
                int status = 0;
                if (GetStatus(account.number, &status) == 0)
                    statuses.push_back(status);
            }
            return statuses;
        });
        // Stored before announcing, because AnnounceSummary reads m_summaryStatus again.
        m_summaryStatus.store(update.status);
        if (update.announce)
            AnnounceSummary();
    }
    m_services->FireEvent(m_eventStatusChanged, first, second, false);
}

void CProtocolsManager::OnReport(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (!first)
        return;
    int accountNo = static_cast<int>(IntValue(first));

    JUX_GUID protocol{};
    if (!m_accounts->GetProtocol(accountNo, &protocol) || !(protocol == sender))
        return;  // an account speaks only for itself
    // Dispatched without the accounts lock: it only queues events, and the
    // warning hook calls into another module.

    if (name == CJuxString(Events::AccountChanged)) {
        {
            std::lock_guard<std::mutex> lock(m_namesLock);
            // Dropping the name before the event is fired makes a subscriber that asks for it get
            // a fresh one. The new generation also stops a GetAccountName already waiting from
            // caching its older answer.
            KnownName& known = m_accountNames[accountNo];
            known.known = false;
            ++known.generation;
        }
        m_services->FireEvent(m_eventAccountChanged, first, second, false);
    } else if (name == CJuxString(Events::DetailsReceived)) {
        m_services->FireEvent(m_eventDetailsReceived, first, second, false);
    } else if (name == CJuxString(Events::ContactDetailsReceived)) {
        m_services->FireEvent(m_eventContactDetailsReceived, first, second, false);
    } else if (name == CJuxString(Events::SearchResult)) {
        m_services->FireEvent(m_eventSearchResult, first, second, false);
    } else if (name == CJuxString(Events::StatusChanged)) {
        if (!second)
            return;
        // The moment of connecting is saved as the logon date that GetConnectTime later reads.
        if (static_cast<CAccountStatusEventArg*>(second)->GetInfo().status == Protocols::StatusConnecting) {
            int now = static_cast<int>(CTime().GetUnixTime());
            SetAccountDword(accountNo, CJuxString(LogonDateKey), &now);
        }
        // Queued instead of handled here, so the synchronous status requests behind the summary do
        // not run inside this report.
        m_services->PostEvent(m_queueId, ProtocolsGuid, CJuxString(OwnStatusChanged), first, second, false);
    } else if (name == CJuxString(Events::Warning)) {
        if (!second)
            return;
        Warn(static_cast<CEventArgString*>(second)->GetString());
    }
}
