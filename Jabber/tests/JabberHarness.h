// The Jabber plug-in as the program runs it: a program folder of its own
// holding Jabber.so and its language packs, the real services manager,
// network service and protocols manager, a recorder of the accounts' status
// reports and warnings, and a look at the live account objects.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CContactList.h"
#include "CEventsClient.h"
#include "CJuxString.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "MessageRecord.h"

class CEventArg;
class NotingNetwork;
class JabberAccount;

std::string Utf8Of(const CJuxString& text);

class JabberHarness : public CEventsClient {
public:
    JabberHarness();
    ~JabberHarness();

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

    CProtocolsManager& Protocols() { return *m_protocols; }
    CContactList& List() { return *m_list; }
    Services::CServicesManager& Bus() { return m_services; }
    Services::CServicesManager& Services() { return m_services; }
    const std::string& Folder() const { return m_folder; }

    struct Login {
        std::string user;
        std::string password;
        std::string server = "localhost";
        std::string host = "127.0.0.1";
        int port = 0;
        bool ssl = false;
        bool compression = true;
        bool allowPlain = false;
        std::string resource = "Jux PDA";
    };
    // A new account with those settings; its number.
    int AddAccount(const Login& login);
    void SetStatus(int account, int status);
    // Waits until the account reported that status; false when it did not.
    bool WaitForStatus(int account, int status, int timeoutMs = 20000);
    // The statuses the account reported, in order.
    std::vector<int> Statuses(int account);
    std::vector<std::string> Warnings();
    // The contact list's reports, one line each: "message <alias>: <text>",
    // "ack <alias> <message id>", "status <alias> <status>".
    std::vector<std::string> ListEvents();
    bool WaitForListEvent(const std::string& line, int timeoutMs = 10000);
    // The records of the messages the contact list received, in order.
    std::vector<MessageRecord> Messages();
    bool WaitForWarning(const std::string& part, int timeoutMs = 20000);
    // The live account object inside the plug-in, or null.
    JabberAccount* Account(int account);
    // Posts a "Close" of the newest connection to the account, as the
    // network service reports one (value: null for the owner's own close).
    void ReportClose(int account, CEventArg* value);

private:
    std::string m_folder;
    Services::CServicesManager m_services;
    std::unique_ptr<CSettingsManager> m_settings;
    std::unique_ptr<NotingNetwork> m_network;
    std::unique_ptr<CContactList> m_list;
    std::unique_ptr<CProtocolsManager> m_protocols;
    int m_queue = 0;
    std::mutex m_lock;
    std::vector<std::pair<int, int>> m_statuses;
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_listEvents;
    std::vector<MessageRecord> m_messages;
};
