/*
 * Runs the real Jabber plug-in inside a small host made of settings, network, contact list and
 * protocols manager, all kept in a temporary folder. Tests add accounts and request statuses
 * through the manager. What comes back as events or warnings is collected in vectors under one
 * lock, and the waiting methods poll copies of those vectors until a condition holds or time runs
 * out. The constructor subscribes before it announces that loading is done, and the destructor
 * takes the parts down in a fixed order.
 */
#include "JabberHarness.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CAccountStatusEventArg.h"
#include "CEventArgInt.h"
#include "CMessageEventArg.h"
#include "CStatusEventArg.h"
#include "ContactListEvents.h"
#include "CContactList.h"
#include "NotingNetwork.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "JabberAccount.h"
#include "JabberSettings.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

namespace fs = std::filesystem;

// The bytes are copied into the result before they go back to the string that handed them out. A
// null buffer gives an empty string.
std::string Utf8Of(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return result;
}

namespace {

// The condition is checked before the clock, so one that already holds succeeds even with a
// timeout of 0, and one that comes true during the last pause still counts. The steady clock keeps
// changes of the system time out of the measure.
template <class Predicate>
bool WaitUntil(Predicate done, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

JabberHarness::JabberHarness()
{
    char name[] = "/tmp/jux_jabber_XXXXXX";
    m_folder = std::string(mkdtemp(name)) + "/";
    fs::path from(JUX_JABBER_PROGRAM_FOLDER);
    fs::create_directories(m_folder + "Protos");
    // The plug-in is copied so that each harness loads a library under its own path; Account
    // relies on that path to find the right one.
    fs::copy(from / "Protos/Jabber", m_folder + "Protos/Jabber", fs::copy_options::recursive);

    m_settings = std::make_unique<CSettingsManager>(m_services, CJuxString((m_folder + "settings.jux").c_str(), 65001));
    m_network = std::make_unique<NotingNetwork>(m_services);
    m_list = std::make_unique<CContactList>(&m_services);
    ProtocolsManagerHooks hooks;
    // The hook captures this, so the harness must outlive the protocols manager, which the
    // destructor ensures.
    hooks.notifyWarning = [this](const CJuxString& text) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_warnings.push_back(Utf8Of(text));
    };
    CJuxString dir(m_folder.c_str(), 65001);
    m_protocols = std::make_unique<CProtocolsManager>(&m_services, hooks, &dir);
    m_queue = m_services.CreateQueue(this, CJuxString(u"Jabber test"));
    // Subscriptions are in place before SendLoaded at the end, so events that follow from it are
    // not missed.
    m_services.Subscribe(ProtocolsGuid, CJuxString(Protocols::Events::StatusChanged), m_queue);
    for (const char16_t* event : {ContactList::Events::MessageReceived, ContactList::Events::MessageAckReceived,
                                  ContactList::Events::ContactStatusChanged})
        m_services.Subscribe(ContactListGuid, CJuxString(event), m_queue);
    m_services.SendLoaded();
}

JabberHarness::~JabberHarness()
{
    // The queue goes before the plug-in whose event arguments it may still
    // hold, and before the list its handler reads.
    m_services.DestroyQueue(m_queue);
    // The manager goes before the list, network and settings that were set up ahead of it, and the
    // folder with the library and settings file is deleted last.
    m_protocols.reset();
    m_list.reset();
    m_network.reset();
    m_settings.reset();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

int JabberHarness::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (sender == ContactListGuid && first) {
        // For contact list events the first argument is the contact's id, from which the alias for
        // the recorded line is looked up, still outside the lock.
        int contact = static_cast<int>(static_cast<CEventArgInt*>(first)->GetValue());
        CJuxString alias;
        m_list->GetString(contact, CJuxString(u"CL Alias"), alias);
        std::string line;
        if (name == CJuxString(ContactList::Events::MessageReceived) && second) {
            const MessageRecord& message = static_cast<CMessageEventArg*>(second)->GetMessage();
            line = "message " + Utf8Of(alias) + ": " + Utf8Of(message.text);
            // This lock ends with the block, before the one below is taken; holding both would
            // block for good, since a std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_lock);
            m_messages.push_back(message);
        }
        else if (name == CJuxString(ContactList::Events::MessageAckReceived) && second)
            line = "ack " + Utf8Of(alias) + " " + std::to_string(static_cast<CEventArgInt*>(second)->GetValue());
        else if (name == CJuxString(ContactList::Events::ContactStatusChanged) && second)
            line = "status " + Utf8Of(alias) + " " +
                   std::to_string(static_cast<CStatusEventArg*>(second)->GetStatus().status);
        std::lock_guard<std::mutex> lock(m_lock);
        // The line stays empty for other events and for those without a second argument, and then
        // nothing is recorded.
        if (!line.empty())
            m_listEvents.push_back(line);
        return 0;
    }
    if (sender == ProtocolsGuid && name == CJuxString(Protocols::Events::StatusChanged) && first && second) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Account number and status are stored as a pair in order of arrival, so one vector serves
        // all accounts and Statuses picks out one of them.
        m_statuses.emplace_back(static_cast<int>(static_cast<CEventArgInt*>(first)->GetValue()),
                                static_cast<CAccountStatusEventArg*>(second)->GetInfo().status);
    }
    return 0;
}

int JabberHarness::AddAccount(const Login& login)
{
    int account = m_protocols->AddAccount(JabberProtocolGuid);
    // An id of 0 or below means failure and is passed on without writing settings for it.
    if (account <= 0)
        return account;
    JabberSettings settings(&m_services, account);
    settings.SetName(CJuxString(login.user.c_str(), 65001));
    settings.SetPassword(CJuxString(login.password.c_str(), 65001));
    settings.SetServer(CJuxString(login.server.c_str(), 65001));
    // Manual is always on, so the connection uses the host and port given in the login, which a
    // test can set apart from the server's name.
    settings.SetManual(true);
    settings.SetManualServer(CJuxString(login.host.c_str(), 65001));
    settings.SetManualPort(login.port);
    settings.SetSsl(login.ssl);
    settings.SetCompression(login.compression);
    settings.SetAllowPlain(login.allowPlain);
    settings.SetResource(CJuxString(login.resource.c_str(), 65001));
    return account;
}

void JabberHarness::SetStatus(int account, int status)
{
    m_protocols->SetStatus(account, status);
}

std::vector<int> JabberHarness::Statuses(int account)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<int> out;
    for (auto [number, status] : m_statuses) {
        if (number == account)
            out.push_back(status);
    }
    return out;
}

// Only the latest status counts: with 1, 2, 0 recorded, waiting for 2 times out. A status that is
// already the latest succeeds at once, without waiting for a new report.
bool JabberHarness::WaitForStatus(int account, int status, int timeoutMs)
{
    return WaitUntil(
        [&] {
            std::vector<int> seen = Statuses(account);
            return !seen.empty() && seen.back() == status;
        },
        timeoutMs);
}

std::vector<std::string> JabberHarness::Warnings()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_warnings;
}

// Looks for a part of the text among all warnings so far, including those that came before the
// call.
bool JabberHarness::WaitForWarning(const std::string& part, int timeoutMs)
{
    return WaitUntil(
        [&] {
            for (const std::string& warning : Warnings()) {
                if (warning.find(part) != std::string::npos)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

std::vector<std::string> JabberHarness::ListEvents()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_listEvents;
}

// Unlike warnings, the whole line has to match, for example "ack", the alias and the number with
// single spaces between. Earlier events count too.
bool JabberHarness::WaitForListEvent(const std::string& line, int timeoutMs)
{
    return WaitUntil(
        [&] {
            for (const std::string& seen : ListEvents()) {
                if (seen == line)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

std::vector<MessageRecord> JabberHarness::Messages()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

// Returns a plain pointer that does not keep the account alive, so use it only while the account
// exists. It is null when the library is not loaded or the account is not found.
JabberAccount* JabberHarness::Account(int account)
{
    std::string path = m_folder + "Protos/Jabber/Jabber.so";
    // RTLD_NOLOAD never loads the library, it only finds one already in the process. It still
    // takes a reference, which dlclose gives back below.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    using Find = std::shared_ptr<JabberAccount> (*)(int);
    // The symbol is the mangled C++ name of FindAccountByKey(int), so a change to its name or
    // parameters breaks this lookup at run time, not at build time.
    auto find = reinterpret_cast<Find>(dlsym(module, "_Z16FindAccountByKeyi"));
    JabberAccount* found = find ? find(account).get() : nullptr;
    dlclose(module);
    return found;
}

// Plays the network's part by posting a Close event straight to the account's own queue, with the
// network's latest connection as first argument and the caller's value as second.
void JabberHarness::ReportClose(int account, CEventArg* value)
{
    JabberAccount* live = Account(account);
    const int queue = live ? static_cast<int>(live->Handle()) : 0;  // none: the arguments are freed
    m_services.PostEvent(queue, NetworkServiceGuid, CJuxString(u"Close"),
                         new CEventArgInt(reinterpret_cast<intptr_t>(m_network->Last())), value, false);
}
