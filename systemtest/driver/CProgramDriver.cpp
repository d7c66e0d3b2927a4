/*
 * Drives one in-process run of the program by text: each command line is split into words, matched
 * to a handler and answered with a line that begins with "ok" or "err". Some handlers read the
 * program's managers directly, while others find windows on the screen and tap or type as a user
 * would. They share the run, which "start" creates and "quit" destroys; apart from "ping", "start"
 * and "state", commands are refused without one. Answers that list several records pass through
 * EscapeLine, so that they still fit on one line.
 */
#include "CProgramDriver.h"

#include <sstream>

#include "CChatLogView.h"
#include "CChatPage.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CEventArgInt.h"
#include "CHistoryStore.h"
#include "CJuxModalDialog.h"
#include "CMD5.h"
#include "CMessageWindow.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CStatusToolbar.h"
#include "CTabDialog.h"
#include "ContactListEvents.h"
#include "JabberSettings.h"
#include "ProgramTestSupport.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "jux/Leds.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"
#include "wincrypt.h"

namespace {

CJuxString Text(const std::string& text)
{
    // 65001 is the Windows code page number of UTF-8, the encoding that the command lines are
    // taken to be in.
    return CJuxString(text.c_str(), 65001);
}

std::string Utf8(const std::u16string& text)
{
    // Inside this namespace the plain name finds this overload first, so the leading :: is needed
    // to reach the global one that takes a CJuxString.
    return ::Utf8(CJuxString(text.c_str()));
}

// Runs of white space count as one separator and there is no quoting, so an argument taken from
// these words cannot contain a space. Commands whose text may hold spaces use Tail on the whole
// line instead.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The text after the first n words.
std::string Tail(const std::string& line, int n)
{
    // Each round skips the spaces before a word, finds the space after it and steps past that one.
    // Tail("say bob hi there", 2) moves from 0 to 4 to 8 and gives "hi there". Further spaces stay
    // in the text, and a line with too few words gives an empty string.
    size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = line.find(' ', line.find_first_not_of(' ', at));
        if (at != std::string::npos)
            ++at;
    }
    // The tail is unescaped here, so handlers get real line breaks; the words from Split keep
    // their escapes.
    return at == std::string::npos ? "" : UnescapeLine(line.substr(at));
}

}  // namespace

// The backslash itself is doubled, so that a backslash followed by the letter n in the text cannot
// be mistaken for an escaped line break. Bytes of multi-byte UTF-8 characters pass through
// unchanged, since none of them equals one of these three ASCII characters.
std::string EscapeLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string UnescapeLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash takes the next character with it: n and r become line breaks and anything
        // else stands for itself, which also undoes the doubled backslash. A lone backslash at the
        // very end has nothing to take and is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

CProgramDriver::CProgramDriver(std::string programDir) : m_dir(std::move(programDir)) {}

CProgramDriver::~CProgramDriver() = default;

// Must be called only while a run exists, since the pointer is not checked. Execute ensures this
// for its handlers by refusing commands without a run, and State tests the pointer itself.
CProgram& CProgramDriver::Program()
{
    return m_run->Program();
}

// Goes by the first word alone, and an empty line gives false. "click" and "tap" end in the same
// handler, so this is where they differ.
bool CProgramDriver::AnswersFirst(const std::string& line) const
{
    const Args args = Split(line);
    return !args.empty() && (args[0] == "start" || args[0] == "click" || args[0] == "button" || args[0] == "key");
}

// "starting", "running" (the main window is up) or "stopped".
std::string CProgramDriver::State()
{
    // The order matters: Program() may be used only once the run is known to exist, and the
    // settings are touched only after the main window is up.
    if (!m_run)
        return "ok stopped";
    if (!Program().MainWindow())
        return "ok starting";
    // Asking for the state has this side effect once. If the settings are not there yet, m_quiet
    // stays false and the next "state" tries again.
    if (!m_quiet && Program().Settings()) {
        // The update check would ask a server outside this machine.
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        m_quiet = true;
    }
    return "ok running";
}

// Handlers are picked by the command word together with the number of words. A known command with
// the wrong number therefore falls through to the last line and is reported as unknown.
std::string CProgramDriver::Execute(const std::string& line)
{
    const Args args = Split(line);
    if (args.empty())
        return "err empty command";
    const std::string& command = args[0];
    if (command == "ping")
        return "ok";
    // Any other second word is ignored and gives a start without the preferences.
    if (command == "start")
        return Start(args.size() == 2 && args[1] == "prefs");
    if (command == "state")
        return State();
    // Everything below reaches the program through m_run, so a new command that does so belongs
    // after this test. The three commands above also work before a start and after a quit.
    if (!m_run)
        return "err not started";
    if (command == "add" && args.size() >= 6)
        return AddAccount(args);
    if (command == "status" && args.size() == 3)
        return SetStatus(args);
    if (command == "accounts")
        return Accounts();
    if (command == "contacts")
        return Contacts();
    if (command == "count")
        return Count();
    if (command == "shown")
        return Shown();
    if (command == "open" && args.size() == 2)
        return Open(args[1]);
    if (command == "say" && args.size() >= 3)
        return Say(args[1], Tail(line, 2));
    if (command == "chat" && args.size() == 2)
        return Chat(args[1]);
    if (command == "tabs")
        return Tabs();
    if (command == "pending")
        return Pending();
    if (command == "alerts")
        return Alerts();
    if (command == "history" && args.size() == 2)
        return History(args[1]);
    if (command == "shot" && args.size() == 2)
        return Screenshot(args[1]);
    if ((command == "tap" || command == "click") && args.size() == 3)
        return Tap(args);
    if (command == "doubletap" && args.size() == 2)
        return DoubleTap(args[1]);
    if (command == "type" && args.size() >= 2) {
        // The text goes to whichever window has the focus, so the caller has to set that up first,
        // for instance with a tap.
        const CJuxString typed = Text(Tail(line, 1));
        jux::test::TypeText(static_cast<const WCHAR*>(typed));
        jux::test::RunUntilIdle();
        return "ok";
    }
    if (command == "menu" && args.size() >= 2) {
        // menu <contact> = <entry of its menu>
        const std::string rest = Tail(line, 1);
        // The first " = " divides the two parts, so the contact's name may contain spaces and the
        // entry may even contain another " = ". For "bob = Send file" the separator is at 3, which
        // gives "bob" and, from 3 + 3, "Send file".
        const size_t at = rest.find(" = ");
        return at == std::string::npos ? "err menu <contact> = <entry>" : ContactMenu(rest.substr(0, at), rest.substr(at + 3));
    }
    if (command == "choose") {
        // The choice stays on the run until another "choose" replaces it or "statusbar" clears it.
        // Without any text Tail gives an empty string, which takes an earlier choice back.
        m_run->choose = Tail(line, 1);
        return "ok";
    }
    if (command == "button" && args.size() >= 2)
        return Button(Tail(line, 1));
    if (command == "field" && args.size() >= 2) {
        // field <label words...> = <text>
        const std::string rest = Tail(line, 1);
        // Split in the same way as "menu": a label may have several words, but it ends at the
        // first " = ".
        const size_t at = rest.find(" = ");
        return at == std::string::npos ? "err field <label> = <text>" : Field(rest.substr(0, at), rest.substr(at + 3));
    }
    if ((command == "check" || command == "uncheck") && args.size() >= 2)
        return Check(Tail(line, 1), command == "check");
    if (command == "tab" && args.size() == 2)
        return Tab(std::stoi(args[1]));
    if (command == "key" && args.size() == 2)
        return Key(args[1]);
    if (command == "windows")
        return Windows();
    if (command == "front")
        return Front();
    if (command == "statusbar" && args.size() >= 2) {
        // A tap on the status bar's first button (every account), then the
        // status chosen by its text in the menu.
        HWND toolbar = Program().StatusToolbar().Handle();
        const auto buttons = ToolbarButtons(toolbar);
        if (buttons.empty())
            return "err no status bar";
        // The choice has to be in place before the tap that brings up the menu. It is cleared
        // afterwards so that it does not linger for a later menu, which also drops anything an
        // earlier "choose" had left.
        m_run->choose = Tail(line, 1);
        TapToolbarButton(toolbar, buttons.front().first);
        m_run->choose.clear();
        return "ok";
    }
    if (command == "quit")
        return Quit();
    return "err unknown command: " + line;
}

std::string CProgramDriver::Start(bool preferences)
{
    // A second run beside the first is refused; after "quit" the pointer is empty again and a new
    // start is accepted.
    if (m_run)
        return "err started already";
    m_run = std::make_unique<ProgramRun>(Text(m_dir), preferences);
    if (!m_run->Start()) {
        // The failed run is dropped, so that "state" says stopped and another "start" is not
        // turned away as a second one.
        m_run.reset();
        return "err the program did not start";
    }
    return "ok";
}

// Accounts written straight into the settings (the benchmarks' quick way;
// the system test types them into the preferences):
// add jabber <user> <password> <server> <host> <port> [plain]
// add vup <number> <password> <host> <port>
// ("plain": PLAIN is allowed without a secure connection, for a scripted peer)
std::string CProgramDriver::AddAccount(const Args& args)
{
    CProtocolsManager* protocols = Program().Protocols();
    // The counts include the words "add" and "jabber": five values make 7 words, and the optional
    // "plain" makes 8. Any other eighth word leads to the error at the end.
    if (args[1] == "jabber" && (args.size() == 7 || (args.size() == 8 && args[7] == "plain"))) {
        int account = protocols->AddAccount(JabberProtocolGuid);
        if (account <= 0)
            return "err no Jabber account";
        // The server is the name that belongs to the account's address, while host and port go
        // into the manual server settings. The two may differ, which lets an account of any server
        // name be pointed at a peer elsewhere.
        JabberSettings settings(&Program().Services(), account);
        settings.SetName(Text(args[2]));
        settings.SetPassword(Text(args[3]));
        settings.SetServer(Text(args[4]));
        settings.SetManual(true);
        settings.SetManualServer(Text(args[5]));
        settings.SetManualPort(std::stoi(args[6]));
        if (args.size() == 8)
            settings.SetAllowPlain(true);
        // As the account's own page does after storing: the new name
        // (user@server) replaces the one the list filed it under.
        Program().Services().PostEvent(protocols->GetQueueId(), JabberProtocolGuid,
                                       CJuxString(Protocols::Events::AccountChanged), new CEventArgInt(account),
                                       nullptr, false);
        return "ok " + std::to_string(account);
    }
    if (args[1] == "vup" && args.size() == 6) {
        int account = protocols->AddAccount(VupProtocolGuid);
        if (account <= 0)
            return "err no Vup account";
        protocols->SetAccountString(account, CJuxString(u"Account name"), Text(args[2]));
        // The password is not stored as typed: its 16-byte MD5 digest is encrypted with the
        // Windows data protection call, and the resulting blob is what goes into the account. The
        // flag makes the call fail rather than show a prompt, which nobody would be there to
        // answer.
        BYTE digest[16];
        CMD5::Hash(args[3].data(), static_cast<int>(args[3].size()), digest);
        DATA_BLOB in{16, digest};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return "err the password could not be protected";
        // The protected blob is longer than the 16 bytes that went in, so its size is taken from
        // the result. The buffer was allocated by the call and is released after it has been
        // stored.
        const int size = static_cast<int>(out.cbData);
        protocols->SetAccountBinary(account, CJuxString(u"Account password"), out.pbData, &size);
        CryptFreeDataBlob(&out);
        protocols->SetAccountString(account, CJuxString(u"Server name"), Text(args[4]));
        // Ports above 32767 turn negative here but keep their 16 bits: 40000 becomes -25536, and
        // reading the same bits as an unsigned word gives 40000 again.
        const short port = static_cast<short>(std::stoi(args[5]));
        protocols->SetAccountWord(account, CJuxString(u"Server port"), &port);
        const char off = 0;
        protocols->SetAccountByte(account, CJuxString(u"Move servers"), &off);
        return "ok " + std::to_string(account);
    }
    return "err unknown protocol " + args[1];
}

// status <account name|all> <code>
std::string CProgramDriver::SetStatus(const Args& args)
{
    CProtocolsManager* protocols = Program().Protocols();
    const int status = std::stoi(args[2]);
    bool found = false;
    for (int i = 0; i < protocols->GetAccountCount(); ++i) {
        int account = protocols->GetAccountNo(i);
        // The loop does not stop at the first match, so each account with that name gets the
        // status. The comparison is exact, including upper and lower case.
        if (args[1] == "all" || ::Utf8(protocols->GetAccountName(account, false)) == args[1]) {
            protocols->SetStatus(account, status);
            found = true;
        }
    }
    jux::test::RunUntilIdle();
    return found ? "ok" : "err no account " + args[1];
}

// One line per account: "<name> <protocol> <status>".
std::string CProgramDriver::Accounts()
{
    CProtocolsManager* protocols = Program().Protocols();
    std::string out;
    for (int i = 0; i < protocols->GetAccountCount(); ++i) {
        int account = protocols->GetAccountNo(i);
        // Set beforehand so that the line shows -1 if GetStatus leaves the variable alone.
        int status = -1;
        protocols->GetStatus(account, &status);
        out += ::Utf8(protocols->GetAccountName(account, false)) + " " +
               ::Utf8(protocols->GetAccountProtocol(account).name) + " " + std::to_string(status) + "\n";
    }
    return "ok " + EscapeLine(out);
}

// One line per group ("group <account> <name>") and contact
// ("contact <account> <name> <status> <alias>").
std::string CProgramDriver::Contacts()
{
    CProtocolsManager* protocols = Program().Protocols();
    CContactList* list = Program().ContactList();
    std::string out;
    for (int i = 0; i < protocols->GetAccountCount(); ++i) {
        int account = protocols->GetAccountNo(i);
        std::string accountName = ::Utf8(protocols->GetAccountName(account, false));
        CJuxArray<ContactListRef> refs(4096);
        list->GetAccountItems(static_cast<unsigned>(account), refs);
        for (const ContactListRef& ref : refs) {
            CJuxString name;
            CJuxString alias;
            // An entry whose contact is 0 stands for a group, and then the group's number is its
            // id in the list. Both kinds keep their texts under the same keys, so one lookup
            // serves both.
            int id = ref.contact ? ref.contact : ref.group;
            list->GetString(id, CJuxString(ContactList::Keys::AccountName), name);
            list->GetString(id, CJuxString(ContactList::Keys::Alias), alias);
            if (!ref.contact) {
                out += "group " + accountName + " " + ::Utf8(name) + "\n";
                continue;
            }
            ContactStatus status;
            // The status is asked from the protocols, whereas name and alias come from the contact
            // list. Groups have left the loop body by now, as they have no status to ask for.
            protocols->GetContactStatusInfo(account, ref.contact, &status);
            out += "contact " + accountName + " " + ::Utf8(name) + " " + std::to_string(status.status) + " " +
                   ::Utf8(alias) + "\n";
        }
    }
    return "ok " + EscapeLine(out);
}

// The number of contacts in the list, without asking the accounts anything.
std::string CProgramDriver::Count()
{
    CProtocolsManager* protocols = Program().Protocols();
    CContactList* list = Program().ContactList();
    int contacts = 0;
    for (int i = 0; i < protocols->GetAccountCount(); ++i) {
        CJuxArray<ContactListRef> refs(4096);
        list->GetAccountItems(static_cast<unsigned>(protocols->GetAccountNo(i)), refs);
        // The comparison adds 1 for a contact and 0 for a group.
        for (const ContactListRef& ref : refs)
            contacts += ref.contact != 0;
    }
    return "ok " + std::to_string(contacts);
}

// The number of listed contacts the list shows (both modes show the same),
// read from the list control's own tree.
std::string CProgramDriver::Shown()
{
    CContactListCtrl* control = Program().ContactListCtrl();
    int contacts = 0;
    // Held until the method returns, because the walk follows raw pointers from item to item and
    // the tree must not change meanwhile.
    CJuxLock lock(control->TreeLock());
    CCLRootItem* root = control->GetRoot(0);
    for (CCLItem* item = root ? root->firstChild : nullptr; item; item = item->next) {
        // The cast is unchecked and relies on the root's direct children being status groups. The
        // contacts are counted through each group's number of children; the group for those not in
        // the list is left out, and a missing root gives 0.
        if (static_cast<CCLStatusGroupItem*>(item)->index != CCLStatusGroupItem::NotInList)
            contacts += item->GetChildCount();
    }
    return "ok " + std::to_string(contacts);
}

// Looks for the name within the account, not the alias, and wants an exact match. If two accounts
// list the same name, the one in the earlier account wins. 0 means not found, which is why the
// callers can use the result as a condition.
int CProgramDriver::FindContact(const std::string& name)
{
    CProtocolsManager* protocols = Program().Protocols();
    CContactList* list = Program().ContactList();
    for (int i = 0; i < protocols->GetAccountCount(); ++i) {
        CJuxArray<ContactListRef> refs(4096);
        list->GetAccountItems(static_cast<unsigned>(protocols->GetAccountNo(i)), refs);
        for (const ContactListRef& ref : refs) {
            CJuxString value;
            if (ref.contact && list->GetString(ref.contact, CJuxString(ContactList::Keys::AccountName), value) &&
                ::Utf8(value) == name)
                return ref.contact;
        }
    }
    return 0;
}

std::string CProgramDriver::ContactName(int contact)
{
    CJuxString value;
    Program().ContactList()->GetString(contact, CJuxString(ContactList::Keys::AccountName), value);
    return ::Utf8(value);
}

std::string CProgramDriver::Open(const std::string& name)
{
    int contact = FindContact(name);
    if (!contact)
        return "err no contact " + name;
    Program().ContactListCtrl()->OpenChatWithPending(contact);
    jux::test::RunUntilIdle();
    // The answer rests on whether the message window now has the chat, checked after the program
    // has worked off its messages, not on the call above having returned.
    return Program().MessageWindow()->HasChat(contact) ? "ok" : "err no chat opened";
}

// Types the text into the contact's chat and presses Enter.
std::string CProgramDriver::Say(const std::string& name, const std::string& text)
{
    int contact = FindContact(name);
    CChatPage* page = contact ? Program().MessageWindow()->GetChatPage(contact) : nullptr;
    // This handler does not call Open, so a contact without a chat page ends here with an error.
    if (!page)
        return "err no chat with " + name;
    // Typed keys go to the window with the focus, so the input box must have it before the text is
    // typed.
    SetFocus(page->GetInput());
    const CJuxString typed = Text(text);
    // The carriage return at the end is the Enter key that sends the message.
    jux::test::TypeText(std::u16string(static_cast<const WCHAR*>(typed)) + u"\r");
    jux::test::RunUntilIdle();
    return "ok";
}

std::string CProgramDriver::Chat(const std::string& name)
{
    int contact = FindContact(name);
    CChatPage* page = contact ? Program().MessageWindow()->GetChatPage(contact) : nullptr;
    if (!page || !page->GetLogView())
        return "err no chat with " + name;
    return "ok " + EscapeLine(Utf8(page->GetLogView()->GetText()));
}

// One line per tab: "<contact> <blinking 0|1> <current 0|1>"; then
// "shown <0|1>" for the window.
std::string CProgramDriver::Tabs()
{
    CMessageWindow* window = Program().MessageWindow();
    std::string out;
    for (int i = 0; i < window->GetTabCount(); ++i) {
        // Tabs are listed in the order of their index. The window knows a page's contact only by
        // id, so ContactName turns it into the name that the other commands accept.
        CMenuBarWindow* page = window->GetPage(i);
        out += ContactName(window->FindContactByPage(page)) + " " + (window->IsBlinking(page) ? "1" : "0") + " " +
               (window->GetCurrentIndex() == i ? "1" : "0") + "\n";
    }
    // Written even when there are no tabs, so the answer has this line in every case.
    out += std::string("shown ") + (IsWindowVisible(window->GetHwnd()) ? "1" : "0") + "\n";
    return "ok " + EscapeLine(out);
}

// Unread messages kept whole, the newest few of each contact: one line
// "<contact> <text>" each.
std::string CProgramDriver::Pending()
{
    std::string out;
    for (const PendingEntry& entry : Program().ContactListCtrl()->GetPending()) {
        if (!entry.read)
            out += ContactName(entry.contact) + " " + ::Utf8(entry.text) + "\n";
    }
    return "ok " + EscapeLine(out);
}

// "led <mode> <times it was lit>", "vibrated <times>", "bubble <title>|<body>".
std::string CProgramDriver::Alerts()
{
    int lit = 0;
    int vibrated = 0;
    for (const jux::LedSwitch& change : jux::GetLedTimeline()) {
        // Counts the switches to a mode other than 0 and not the switches off: a light that went
        // through the modes 1, 0, 2, 0 counts as lit twice. The comparison yields 0 or 1, which is
        // added.
        lit += change.led == jux::kNotificationLed && change.mode != 0;
        vibrated += change.led == jux::kVibratorLed && change.mode != 0;
    }
    std::string out = "led " + std::to_string(jux::GetLedMode(jux::kNotificationLed)) + " " + std::to_string(lit) +
                      "\nvibrated " + std::to_string(vibrated) + "\n";
    std::u16string title;
    std::u16string html;
    // The line is left out when no such notification is found, so its absence means that there is
    // no bubble.
    if (jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
        out += "bubble " + Utf8(title) + "|" + Utf8(html) + "\n";
    return "ok " + EscapeLine(out);
}

// The contact's history file: "<kind> <text>" per record (0 received, 1 sent).
std::string CProgramDriver::History(const std::string& name)
{
    int contact = FindContact(name);
    if (!contact)
        return "err no contact " + name;
    std::vector<HistoryItem> items;
    // A store of its own is opened on the folder the program was started with, so the answer shows
    // what has reached the history and not what the chat window displays.
    CHistoryStore(&Program().Services(), Text(m_dir)).LoadHistory(contact, items, CJuxString(u"I"));
    std::string out;
    for (const HistoryItem& item : items)
        out += std::to_string(item.kind) + " " + ::Utf8(item.text) + "\n";
    return "ok " + EscapeLine(out);
}

std::string CProgramDriver::Screenshot(const std::string& path)
{
    // Lets the program run for a moment, so that painting still waiting can get into the picture.
    jux::test::RunFor(50);
    return jux::test::SaveScreenshot(path.c_str()) ? "ok" : "err no screenshot";
}

// Two quick taps on the contact's row of the list, where it is on the screen.
std::string CProgramDriver::DoubleTap(const std::string& name)
{
    int contact = FindContact(name);
    CContactListCtrl* list = Program().ContactListCtrl();
    POINT point{};
    {
        // The lock covers the lookup and the reading of the row, and ends with this block. The
        // taps below make the program work on its list, so they come after the release, and the
        // item pointer is not used beyond this point.
        CJuxLock lock(list->TreeLock());
        CCLItem* item = contact ? list->FindByRef(CCLItem::Kind::Contact, contact) : nullptr;
        if (!item)
            return "err no contact " + name + " in the list";
        RECT row{};
        item->GetRect(row);
        // The row's rectangle counts from the top of the whole list, so the scroll position is
        // taken off to get the place in the window. A row from 400 to 440 in a list scrolled by
        // 300 has its middle at 420 - 300 = 120.
        point.y = (row.top + row.bottom) / 2 - GetScrollPos(list->GetHwnd(), SB_VERT);
        point.x = 10;  // the row's first cell, where the name starts
    }
    ClientToScreen(list->GetHwnd(), &point);
    jux::test::Tap(point.x, point.y);
    // Nothing waits between the two taps, since a pause could make them count as two single ones.
    jux::test::Tap(point.x, point.y);
    jux::test::RunUntilIdle();
    return "ok";
}

// The entry of the contact's menu (the right soft key's), chosen.
std::string CProgramDriver::ContactMenu(const std::string& name, const std::string& entry)
{
    int contact = FindContact(name);
    if (!contact)
        return "err no contact " + name;
    int command = ItemMenuCommand(Program(), CCLItem::Kind::Contact, contact, entry);
    if (!command)
        return "err no entry " + entry;
    // The entry's command goes straight to the main window, as Windows sends it when a menu entry
    // is chosen, so the menu need not be opened. SendMessageW returns once the window has handled
    // it.
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    jux::test::RunUntilIdle();
    return "ok";
}

std::string CProgramDriver::Tap(const Args& args)
{
    jux::test::Tap(std::stoi(args[1]), std::stoi(args[2]));
    jux::test::RunUntilIdle();
    return "ok";
}

namespace {

std::u16string U16(const std::string& text)
{
    const CJuxString converted = Text(text);
    return std::u16string(static_cast<const WCHAR*>(converted));
}

// Window class names do not depend on case and may be reported as "Button" or "EDIT", so the
// letters A to Z are lowered first. The name passed in must already be in lower case, or it cannot
// match.
bool IsClass(const jux::test::WindowInfo& window, const char16_t* name)
{
    std::u16string lower;
    for (char16_t c : window.className)
        lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return lower == name;
}

// The visible window of the class with that text, front-most first.
const jux::test::WindowInfo* FindVisible(const std::vector<jux::test::WindowInfo>& windows, const char16_t* className,
                                         const std::u16string& text)
{
    // The text must match in full. The result points into the given vector, so the caller has to
    // keep that alive while using it; the same holds for Beside and Below.
    for (const auto& window : windows) {
        if (window.visible && IsClass(window, className) && window.text == text)
            return &window;
    }
    return nullptr;
}

// The visible control of the class on the label's row, on the label's
// right (right = true) or left, nearest first.
const jux::test::WindowInfo* Beside(const std::vector<jux::test::WindowInfo>& windows,
                                    const jux::test::WindowInfo& label, const char16_t* className, bool right)
{
    const jux::test::WindowInfo* best = nullptr;
    int bestDistance = 0;
    for (const auto& window : windows) {
        if (!window.visible || !IsClass(window, className) || window.parent != label.parent)
            continue;
        // Any vertical overlap counts as the same row, so label and control need not have the same
        // height or top.
        if (window.rect.bottom <= label.rect.top || window.rect.top >= label.rect.bottom)
            continue;
        int distance = right ? window.rect.left - label.rect.right : label.rect.left - window.rect.right;
        // An overlap of up to two pixels is allowed. With a label ending at 100, a control that
        // starts at 98 has the distance -2 and still counts, while one that starts at 97 does not.
        if (distance < -2)
            continue;
        if (!best || distance < bestDistance) {
            best = &window;
            bestDistance = distance;
        }
    }
    return best;
}

void TapMiddle(const RECT& r)
{
    jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

std::string CProgramDriver::Button(const std::string& text)
{
    const auto windows = jux::test::ListWindows();
    const jux::test::WindowInfo* button = FindVisible(windows, u"button", U16(text));
    if (!button)
        return "err no button " + text;
    // Returns without waiting for the program to react, unlike Tap; "button" is also one of the
    // commands that AnswersFirst names.
    TapMiddle(button->rect);
    return "ok";
}

namespace {

// The visible control of the class right under the label, nearest first.
const jux::test::WindowInfo* Below(const std::vector<jux::test::WindowInfo>& windows,
                                   const jux::test::WindowInfo& label, const char16_t* className)
{
    const jux::test::WindowInfo* best = nullptr;
    for (const auto& window : windows) {
        if (!window.visible || !IsClass(window, className) || window.parent != label.parent)
            continue;
        // The control may reach two pixels up into the label and must share some of its width.
        // Below a label from 10 to 100 that ends at 40, a control at left 90 and top 38 qualifies,
        // but one at left 100 does not.
        if (window.rect.top < label.rect.bottom - 2 || window.rect.left >= label.rect.right ||
            window.rect.right <= label.rect.left)
            continue;
        if (!best || window.rect.top < best->rect.top)
            best = &window;
    }
    return best;
}

// The edit box of a field: right of its label or under it, alone or in a
// combo box.
HWND FieldEdit(const std::vector<jux::test::WindowInfo>& windows, const jux::test::WindowInfo& caption)
{
    // The class is the outer loop, so an edit box under the label is preferred to a combo box
    // beside it.
    for (const char16_t* className : {u"edit", u"combobox"}) {
        const jux::test::WindowInfo* found = Beside(windows, caption, className, true);
        if (!found)
            found = Below(windows, caption, className);
        if (!found)
            continue;
        if (IsClass(*found, u"edit"))
            return found->hwnd;
        // The edit box in a combo box has the combo box as its parent, not the dialog, so the
        // search beside the label passes over it and it is looked up here. A combo box without one
        // gives no result.
        for (const auto& child : windows) {
            if (child.parent == found->hwnd && IsClass(child, u"edit"))
                return child.hwnd;
        }
    }
    return nullptr;
}

}  // namespace

// Taps the edit box, selects what it holds and types the text over it.
std::string CProgramDriver::Field(const std::string& label, const std::string& text)
{
    const auto windows = jux::test::ListWindows();
    const jux::test::WindowInfo* caption = FindVisible(windows, u"static", U16(label));
    HWND edit = caption ? FieldEdit(windows, *caption) : nullptr;
    if (!edit)
        return "err no field " + label;
    RECT r{};
    GetWindowRect(edit, &r);
    // A second tap when the first only closed an open drop-down list.
    for (int tap = 0; tap < 2 && GetFocus() != edit; ++tap) {
        TapMiddle(r);
        jux::test::RunUntilIdle();
    }
    if (GetFocus() != edit)
        return "err the field " + label + " did not take the focus";
    // 0 and -1 select the whole content, so that the first typed character replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    jux::test::TypeText(U16(text));
    jux::test::RunUntilIdle();
    return "ok";
}

// Taps the box when it is not as wanted.
std::string CProgramDriver::Check(const std::string& label, bool on)
{
    const auto windows = jux::test::ListWindows();
    const jux::test::WindowInfo* caption = FindVisible(windows, u"static", U16(label));
    // The label is a static window of its own and the box a button to the left of it, so the box
    // is found by position and not by its text.
    const jux::test::WindowInfo* box = caption ? Beside(windows, *caption, u"button", false) : nullptr;
    if (!box)
        return "err no check box " + label;
    const LRESULT wanted = on ? BST_CHECKED : BST_UNCHECKED;
    // A tap toggles the box, so it must be left alone when it already has the wanted state.
    if (SendMessageW(box->hwnd, BM_GETCHECK, 0, 0) == wanted)
        return "ok";
    TapMiddle(box->rect);
    jux::test::RunUntilIdle();
    // The state is read again, because the tap may have landed on something else or been ignored.
    // The error names the rectangle that was tapped, to help find out why.
    if (SendMessageW(box->hwnd, BM_GETCHECK, 0, 0) != wanted) {
        const RECT& r = box->rect;
        return "err the check box " + label + " did not change at " + std::to_string(r.left) + "," +
               std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    return "ok";
}

// Taps the tab in the strip of the tabbed sheet in front.
std::string CProgramDriver::Tab(int index)
{
    HWND front = GetActiveWindow();
    // The window's user data is taken to be the dialog's base pointer or null. It is read as the
    // base type first, so that the dynamic cast can tell a tabbed dialog from any other and give
    // null for the rest.
    auto* dialog = dynamic_cast<CTabDialog*>(reinterpret_cast<CJuxModalDialog*>(GetWindowLongPtrW(front, GWLP_USERDATA)));
    if (!dialog || index < dialog->FirstVisibleTab() || index >= dialog->PageCount())
        return "err no tab " + std::to_string(index);
    const RECT& strip = dialog->StripRect();
    // Adds up the widths of the tabs before the wanted one, starting at the first visible tab.
    // With the strip at 0, tab 1 visible first and widths of 60 and 50, tab 2 starts at 60 and is
    // tapped at 60 + 25 = 85.
    int x = strip.left;
    for (int i = dialog->FirstVisibleTab(); i < index; ++i)
        x += dialog->TabWidth(i);
    POINT middle{x + dialog->TabWidth(index) / 2, (strip.top + strip.bottom) / 2};
    ClientToScreen(front, &middle);
    jux::test::Tap(middle.x, middle.y);
    jux::test::RunUntilIdle();
    // Asks the dialog which tab it is on now, since a tap alone does not prove that the sheet has
    // changed.
    return dialog->CurrentTab() == index ? "ok" : "err the tab did not change";
}

// soft1, soft2, enter, or ok (the title bar's OK of the dialog in front).
std::string CProgramDriver::Key(const std::string& name)
{
    if (name == "ok") {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        // The point lies 10 units of 1/96 inch in from the right and top edges, scaled to the
        // screen's resolution. At 192 dpi that is 20 pixels, so on a screen 480 wide the tap goes
        // to 460, 20.
        jux::test::Tap(GetSystemMetrics(SM_CXSCREEN) - 10 * dpi / 96, 10 * dpi / 96);
        return "ok";
    }
    // 0 is not a virtual key code, so it can stand for an unknown name.
    const UINT key = name == "soft1" ? VK_TSOFT1 : name == "soft2" ? VK_TSOFT2 : name == "enter" ? VK_RETURN : 0;
    if (!key)
        return "err no key " + name;
    jux::test::PressKey(key);
    return "ok";
}

// "<class> <visible> <left>,<top>,<right>,<bottom> <text>[ disabled][ checked]"
// per window.
std::string CProgramDriver::Windows()
{
    std::string out;
    for (const auto& window : jux::test::ListWindows()) {
        const RECT& r = window.rect;
        std::string state = IsWindowEnabled(window.hwnd) ? "" : " disabled";
        // Only buttons are asked, as the message has its meaning for that class.
        if (IsClass(window, u"button") && SendMessageW(window.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
            state += " checked";
        out += Utf8(window.className) + " " + (window.visible ? "1" : "0") + " " + std::to_string(r.left) + "," +
               std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + " " +
               Utf8(window.text) + state + "\n";
    }
    return "ok " + EscapeLine(out);
}

// Who is in front: "<foreground> <active> <focus> <shown> <keys>": the
// windows as "main", "list", "chat" or their class, "-" for none; shown is
// 1 when the foreground window is visible; keys names the window whose
// soft-key bar is the front-most one on the screen.
std::string CProgramDriver::Front()
{
    // The program's own windows are recognised by handle before the class name is used, so they
    // keep their short names whatever their class is. A class name longer than 63 characters is
    // cut to fit the buffer.
    auto name = [this](HWND window) -> std::string {
        if (!window)
            return "-";
        if (window == Program().MainWindow())
            return "main";
        if (window == Program().ContactListCtrl()->GetHwnd())
            return "list";
        if (window == Program().MessageWindowHandle())
            return "chat";
        WCHAR text[64] = {};
        GetClassNameW(window, text, 64);
        return Utf8(std::u16string(text));
    };
    HWND keys = nullptr;
    // Relies on the windows being listed front-most first, so the first visible bar is the one on
    // top. The bar is a separate window, and its owner is the window it serves; without a bar the
    // handle stays null and is shown as "-".
    for (const auto& window : jux::test::ListWindows()) {
        if (window.visible && IsClass(window, u"menu_worker")) {
            keys = GetWindow(window.hwnd, GW_OWNER);
            break;
        }
    }
    // The foreground window can belong to another program, while the active window and the focus
    // are those of the calling thread, so the three can differ.
    HWND foreground = GetForegroundWindow();
    return "ok " + name(foreground) + " " + name(GetActiveWindow()) + " " + name(GetFocus()) + " " +
           (foreground && IsWindowVisible(foreground) ? "1" : "0") + " " + name(keys);
}

std::string CProgramDriver::Quit()
{
    // The program is closed while the run still exists, and only then is the run destroyed. With
    // the pointer empty, "state" answers stopped and the commands that need the program are
    // refused.
    m_run->Close();
    m_run.reset();
    m_done = true;
    return "ok";
}
