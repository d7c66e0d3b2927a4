// Two copies of the real program, each in a program folder and a process of
// its own, with a Jabber account on a private ejabberd and a Vup account on
// the scripted OSCAR server each: they log in, chat both ways on both
// networks with smileys and links, alert the user (tabs, blinking, sound,
// bubble, LED), write the history, quit, and find everything again at the
// next start. Run headless and in the SDL back end under Xvfb; every step
// leaves a screenshot of each copy in JUX_SHOTS_DIR.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "CScriptedOscarServer.h"
#include "EjabberdServer.h"
#include "ProgramCopy.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const bool kX11 = std::string(SYSTEM_MODE) == "x11";

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// A private X server on a display number nobody uses.
class VirtualDisplay {
public:
    bool Start(std::string* error)
    {
        for (int number = 140; number < 200 && m_pid <= 0; ++number) {
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                continue;
            std::string display = ":" + std::to_string(number);
            char xvfb[] = "Xvfb";
            char screen[] = "-screen";
            char zero[] = "0";
            char size[] = "800x800x24";
            char nolisten[] = "-nolisten";
            char tcp[] = "tcp";
            char* argv[] = {xvfb, display.data(), screen, zero, size, nolisten, tcp, nullptr};
            if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, argv, environ) != 0) {
                *error = "Xvfb could not be started (scripts/install-deps.sh installs it)";
                m_pid = -1;
                return false;
            }
            for (int i = 0; i < 100; ++i) {
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
                    m_display = display;
                    return true;
                }
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = -1;  // lost the race for that number: try the next
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        *error = "no virtual display came up";
        return false;
    }
    // The whole display, as the X server shows it.
    bool Capture(const std::string& path)
    {
        std::string target = path;
        char import[] = "import";
        char displayFlag[] = "-display";
        char window[] = "-window";
        char root[] = "root";
        char* argv[] = {import, displayFlag, m_display.data(), window, root, target.data(), nullptr};
        pid_t pid = -1;
        int status = 0;
        return posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
               WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct User {
    const char* jabber;   // user name on ejabberd
    const char* vup;      // account number on the OSCAR server
    const char* password;
    const char* shots;    // file name part of the screenshots
    bool accountPageOnly;  // the Jabber server's port typed on the Account page, the Expert page left alone
};

const User kAlice{"alice", "10001", "al1ce", "a", false};
const User kBob{"bob", "20002", "b0b", "b", true};
// The README's new user and the one who answers; the one asked for
// authorization by hank.
const User kErin{"erin", "", "er1n", "e", false};
const User kFred{"fred", "", "fr3d", "f", false};
const User kGina{"gina", "", "g1na", "g", false};
// The one strangers write to, in nobody's roster.
const User kIvy{"ivy", "", "1vy", "i", false};

std::string Jid(const User& user)
{
    return std::string(user.jabber) + "@localhost";
}

class SystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        if (kX11) {
            display = std::make_unique<VirtualDisplay>();
            ASSERT_TRUE(display->Start(&error)) << error;
        }
        ejabberd = std::make_unique<EjabberdServer>();
        ASSERT_TRUE(ejabberd->Start(&error)) << error;
        for (const User* user : {&kAlice, &kBob, &kErin, &kFred, &kGina, &kIvy})
            ASSERT_TRUE(ejabberd->Register(user->jabber, "localhost", user->password));
        for (const char* other : {"hank", "jack", "kate"})
            ASSERT_TRUE(ejabberd->Register(other, "localhost", "h4nk"));
        // Each in the other's roster, both ways subscribed.
        ASSERT_TRUE(ejabberd->Control("add_rosteritem alice localhost bob localhost Bob Friends both"));
        ASSERT_TRUE(ejabberd->Control("add_rosteritem bob localhost alice localhost Alice Friends both"));
        ASSERT_TRUE(ejabberd->Control("add_rosteritem erin localhost fred localhost Fred Friends both"));
        ASSERT_TRUE(ejabberd->Control("add_rosteritem fred localhost erin localhost Erin Friends both"));
        ASSERT_TRUE(ejabberd->Control("add_rosteritem gina localhost hank localhost Hank Friends none"));

        oscar = std::make_unique<CScriptedOscarServer>();
        ASSERT_TRUE(oscar->IsListening());
        for (auto [user, other, alias] : {std::tuple{&kAlice, &kBob, "Bob"}, std::tuple{&kBob, &kAlice, "Alice"}}) {
            CScriptedOscarServer::Account account;
            account.password = user->password;
            account.list = {{"Friends", 1, 0, 1, {}},
                            {other->vup, 1, 1001, 0, {{0x0131, OscarServerFrames::Text(alias)}}}};
            oscar->SetAccount(user->vup, account);
        }
        oscar->SetRelaying(true);
        fs::create_directories(JUX_SHOTS_DIR);
    }

    static void TearDownTestSuite()
    {
        oscar.reset();
        ejabberd.reset();
        display.reset();
    }

    void Launch(ProgramCopy& copy, bool firstStart = false)
    {
        std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + copy.AudioFile(),
                                        "JUX_SCREEN=240x320@96", "LSAN_OPTIONS=suppressions=" JUX_LSAN_SUPP};
        if (kX11) {
            env.push_back("DISPLAY=" + display->Display());
            env.push_back("JUX_HEADLESS=");
            env.push_back("SDL_VIDEODRIVER=x11");
        } else {
            env.push_back("JUX_HEADLESS=1");
        }
        ASSERT_TRUE(copy.Launch(env));
        // The first start has no account: the preferences open at Accounts.
        ASSERT_TRUE(copy.StartProgram(firstStart));
    }

    // A visible window of the class with that text, in "windows" lines.
    static bool Shows(const std::string& windows, const std::string& className, const std::string& text)
    {
        for (const std::string& line : Lines(windows)) {
            std::istringstream in(line);
            std::string cls, visible, rect;
            in >> cls >> visible >> rect;
            std::string rest;
            std::getline(in, rest);
            if (visible == "1" && rest == " " + text && Lower(cls) == className)
                return true;
        }
        return false;
    }

    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    void Expect(ProgramCopy& copy, const std::string& className, const std::string& text)
    {
        std::string last;
        ASSERT_TRUE(copy.Until("windows", [&](const std::string& w) { return Shows(w, className, text); }, 20000,
                               &last)) << "no " << className << " \"" << text << "\" in\n" << last;
    }

    void Do(ProgramCopy& copy, const std::string& command)
    {
        ASSERT_EQ(copy.Ask(command), "") << command;
    }

    // The user's way: the preferences' Accounts page adds a Jabber and a Vup
    // account and opens the settings of each, where the fields are typed in.
    void AddAccountsThroughPreferences(ProgramCopy& copy, const User& user)
    {
        ASSERT_NO_FATAL_FAILURE(AddJabberThroughPreferences(copy, user));
        ASSERT_NO_FATAL_FAILURE(AddVupThroughPreferences(copy, user));
        Shot(copy, user, "accounts");
        Do(copy, "key ok");
        ASSERT_TRUE(copy.Until("windows", [](const std::string& w) { return !Shows(w, "button", "Add"); }));
    }

    void AddJabberThroughPreferences(ProgramCopy& copy, const User& user)
    {
        ASSERT_NO_FATAL_FAILURE(Expect(copy, "button", "Add"));
        Shot(copy, user, "preferences");
        Do(copy, "choose Jabber");
        Do(copy, "button Add");
        ASSERT_TRUE(copy.Until("accounts", [](const std::string& a) { return Has(a, "Jabber"); }));
        Do(copy, "button Settings");
        ASSERT_NO_FATAL_FAILURE(Expect(copy, "static", "Account"));
        Do(copy, "field Account = " + std::string(user.jabber));
        Do(copy, "field Password = " + std::string(user.password));
        Do(copy, "check Save password");
        Do(copy, "field Server = localhost");
        if (user.accountPageOnly)
            Do(copy, "field Port = " + std::to_string(ejabberd->Port()));
        Shot(copy, user, "jabber_account");
        if (!user.accountPageOnly) {
            Do(copy, "tab 1");
            Do(copy, "check Manually specify connection host");
            Do(copy, "field Server = 127.0.0.1");
            Do(copy, "field Port = " + std::to_string(ejabberd->Port()));
            Shot(copy, user, "jabber_expert");
        }
        Do(copy, "key ok");
        ASSERT_TRUE(copy.Until("accounts", [&](const std::string& a) { return Has(a, Jid(user) + " Jabber"); }))
            << copy.Ask("accounts");
    }

    void AddVupThroughPreferences(ProgramCopy& copy, const User& user)
    {
        Do(copy, "choose Vup");
        Do(copy, "button Add");
        ASSERT_TRUE(copy.Until("accounts", [](const std::string& a) { return Has(a, "Vup"); }));
        Do(copy, "button Settings");
        ASSERT_NO_FATAL_FAILURE(Expect(copy, "static", "Vup# / E-mail"));
        Do(copy, "field Vup# / E-mail = " + std::string(user.vup));
        Do(copy, "field Password = " + std::string(user.password));
        Do(copy, "check Save password");
        Shot(copy, user, "vup_account");
        Do(copy, "tab 1");
        Do(copy, "uncheck Move servers");  // host and port of one's own choice
        Do(copy, "field Host = 127.0.0.1");
        Do(copy, "field Port = " + std::to_string(oscar->Port()));
        Shot(copy, user, "vup_connection");
        Do(copy, "key ok");
        ASSERT_TRUE(copy.Until("accounts", [&](const std::string& a) { return Has(a, std::string(user.vup) + " Vup"); }))
            << copy.Ask("accounts");
    }

    // A Jabber account written straight into the settings, online: the
    // other side of a test about something else.
    void StartOnline(ProgramCopy& copy, const User& user)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(copy));
        const std::string added = copy.Ask("add jabber " + std::string(user.jabber) + " " + user.password +
                                           " localhost 127.0.0.1 " + std::to_string(ejabberd->Port()));
        ASSERT_EQ(added.rfind("err", 0), std::string::npos) << added;
        ASSERT_NO_FATAL_FAILURE(GoOnline(copy));
    }

    // An independent client (slixmpp) logs in as user and sends one message.
    static bool SayFromAnotherClient(const std::string& user, const std::string& to, const std::string& text)
    {
        std::string jid = user + "@localhost";
        std::string password = "h4nk";
        std::string port = std::to_string(ejabberd->Port());
        std::string python = "/usr/bin/python3";  // the one with Debian's slixmpp
        std::string script = JUX_XMPP_SAY;
        std::string target = to;
        std::string body = text;
        char* argv[] = {python.data(), script.data(), jid.data(), password.data(), port.data(), target.data(),
                        body.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0)
            return false;
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Each copy's screen after a step, as 07_a_message.png.
    void Shot(ProgramCopy& copy, const User& user, const std::string& step)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%02d_", ++shots);
        std::string path = std::string(JUX_SHOTS_DIR) + name + user.shots + "_" + step + ".png";
        EXPECT_EQ(copy.Ask("shot " + path), "") << path;
        if (kX11) {
            EXPECT_TRUE(display->Capture(std::string(JUX_SHOTS_DIR) + name + "x11_" + step + ".png"));
        }
    }

    static bool AllOnline(const std::string& accounts)
    {
        auto lines = Lines(accounts);
        return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
                   return std::atoi(line.substr(line.rfind(' ') + 1).c_str()) >= 2;
               });
    }

    // "contact <account> <name> <status> <alias>": the named contact online.
    static bool ContactOnline(const std::string& contacts, const std::string& name)
    {
        for (const std::string& line : Lines(contacts)) {
            std::istringstream in(line);
            std::string kind, account, contact;
            int status = -1;
            in >> kind >> account >> contact >> status;
            if (kind == "contact" && contact == name && status >= 2)
                return true;
        }
        return false;
    }

    // Groups and contacts without their statuses.
    static std::set<std::string> ListShape(const std::string& contacts)
    {
        std::set<std::string> shape;
        for (const std::string& line : Lines(contacts)) {
            std::istringstream in(line);
            std::string kind, account, name;
            in >> kind >> account >> name;
            shape.insert(kind + " " + account + " " + name);
        }
        return shape;
    }

    // Non-silent samples in the disk audio file (SDL starts it anew for
    // every sound played).
    static bool SoundPlayed(const ProgramCopy& copy)
    {
        std::string samples = ReadWholeFile(copy.AudioFile());
        return std::any_of(samples.begin(), samples.end(), [](char b) { return b != 0; });
    }

    // The sound device stays open a while after the last sound, writing
    // silence to its file; once the file stops growing it is closed, and the
    // next sound opens it anew.
    static void WaitUntilTheSoundDeviceCloses(const ProgramCopy& copy)
    {
        std::error_code error;
        auto size = [&] { return fs::file_size(copy.AudioFile(), error); };
        for (int i = 0; i < 60; ++i) {
            const auto before = size();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (size() == before)
                return;
        }
        ADD_FAILURE() << "the sound device stayed open";
    }

    // The status bar's first button, then "Online": every account logs in.
    void GoOnline(ProgramCopy& copy)
    {
        ASSERT_EQ(copy.Ask("statusbar Online"), "");
        std::string last;
        ASSERT_TRUE(copy.Until("accounts", AllOnline, 30000, &last)) << last;
    }

    inline static std::unique_ptr<VirtualDisplay> display;
    inline static std::unique_ptr<EjabberdServer> ejabberd;
    inline static std::unique_ptr<CScriptedOscarServer> oscar;
    int shots = 0;
};

TEST_F(SystemTest, TwoCopiesChatOnBothNetworksAndKeepEverythingAcrossARestart)
{
    ProgramCopy a;
    ProgramCopy b;
    ASSERT_NO_FATAL_FAILURE(Launch(a, true));
    ASSERT_NO_FATAL_FAILURE(Launch(b, true));

    // Accounts, through the preferences that the first start opens.
    ASSERT_NO_FATAL_FAILURE(AddAccountsThroughPreferences(a, kAlice));
    ASSERT_NO_FATAL_FAILURE(AddAccountsThroughPreferences(b, kBob));

    // Log-in: both accounts of both copies online, each sees the other online.
    ASSERT_NO_FATAL_FAILURE(GoOnline(a));
    ASSERT_NO_FATAL_FAILURE(GoOnline(b));
    ASSERT_TRUE(oscar->WaitFor([](const std::vector<CScriptedOscarServer::Frame>& frames) {
        std::set<std::string> ready;
        for (const auto& f : frames) {
            if (f.Name() == "01/02")
                ready.insert(f.account);
        }
        return ready.size() == 2;
    }, 10000));
    oscar->PushTo(kAlice.vup, 2, OscarServerFrames::UserOnline(kBob.vup, 0, {}));
    oscar->PushTo(kBob.vup, 2, OscarServerFrames::UserOnline(kAlice.vup, 0, {}));
    std::string last;
    for (auto [copy, peer] : {std::pair{&a, &kBob}, std::pair{&b, &kAlice}}) {
        const auto* other = peer;  // a lambda may not capture a structured binding
        EXPECT_TRUE(copy->Until("contacts", [&](const std::string& c) {
            return ContactOnline(c, Jid(*other)) && ContactOnline(c, other->vup);
        }, 30000, &last)) << last;
    }
    Shot(a, kAlice, "online");
    Shot(b, kBob, "online");
    const std::string listA = a.Ask("contacts");
    const std::string listB = b.Ask("contacts");

    // Jabber, Alice to Bob: Bob's program has no chat open; the message waits
    // in the list, with sound, bubble and LED.
    WaitUntilTheSoundDeviceCloses(b);  // the log-in sounds are over
    fs::remove(b.AudioFile());
    const std::string hello = "Hello Bob :-) look at http://example.com/jux?a=1";
    ASSERT_EQ(a.Ask("open " + Jid(kBob)), "");
    ASSERT_EQ(a.Ask("say " + Jid(kBob) + " " + hello), "");
    EXPECT_TRUE(a.Until("chat " + Jid(kBob), [&](const std::string& log) { return Has(log, hello); }, 10000, &last))
        << last;
    EXPECT_TRUE(b.Until("pending", [&](const std::string& p) { return Has(p, Jid(kAlice) + " " + hello); }, 20000,
                        &last)) << last;
    EXPECT_TRUE(b.Until("alerts", [&](const std::string& alerts) {
        return Has(alerts, "bubble ") && Has(alerts, "Hello Bob") && !Has(alerts, "led 0 0");
    }, 10000, &last)) << last;
    EXPECT_TRUE(b.Until("ping", [&](const std::string&) { return SoundPlayed(b); }, 10000))
        << "no sound was played for the message";
    Shot(a, kAlice, "jabber_sent");
    Shot(b, kBob, "jabber_pending");

    // Bob opens the chat from the list: the message is read; his answer
    // reaches Alice's open chat.
    ASSERT_EQ(b.Ask("open " + Jid(kAlice)), "");
    EXPECT_EQ(Count(b.Ask("chat " + Jid(kAlice)), hello), 1);
    EXPECT_EQ(b.Ask("pending"), "");
    const std::string answer = "Hi Alice ;-) see https://jux.example.org/b";
    ASSERT_EQ(b.Ask("say " + Jid(kAlice) + " " + answer), "");
    EXPECT_TRUE(a.Until("chat " + Jid(kBob), [&](const std::string& log) { return Has(log, answer); }, 20000, &last))
        << last;
    Shot(a, kAlice, "jabber_answer");
    Shot(b, kBob, "jabber_chat");

    // Vup, Alice to Bob: Bob's window is open on Alice's Jabber chat, so the
    // message opens a second tab behind it, blinking.
    const std::string ping = "Vup ping :-D http://example.net/v";
    ASSERT_EQ(a.Ask("open " + std::string(kBob.vup)), "");
    ASSERT_EQ(a.Ask("say " + std::string(kBob.vup) + " " + ping), "");
    EXPECT_TRUE(b.Until("tabs", [&](const std::string& tabs) {
        return Has(tabs, Jid(kAlice) + " 0 1") && Has(tabs, std::string(kAlice.vup) + " 1 0");
    }, 20000, &last)) << last;
    EXPECT_TRUE(Has(b.Ask("chat " + std::string(kAlice.vup)), ping));
    Shot(b, kBob, "vup_blinking");
    // Opening the tab reads the message; it stays in the log once.
    ASSERT_EQ(b.Ask("open " + std::string(kAlice.vup)), "");
    EXPECT_TRUE(Has(b.Ask("tabs"), std::string(kAlice.vup) + " 0 1"));
    EXPECT_EQ(b.Ask("pending"), "");
    EXPECT_EQ(Count(b.Ask("chat " + std::string(kAlice.vup)), ping), 1);
    const std::string pong = "pong :-P http://example.net/w";
    ASSERT_EQ(b.Ask("say " + std::string(kAlice.vup) + " " + pong), "");
    EXPECT_TRUE(a.Until("chat " + std::string(kBob.vup), [&](const std::string& log) { return Has(log, pong); }, 20000,
                        &last)) << last;
    const auto sent = oscar->Frames();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& f) { return f.channel == 2 && f.Name() == "04/06"; }),
              2);  // each message went through the server once
    Shot(a, kAlice, "vup_answer");
    Shot(b, kBob, "vup_chat");

    // History files: both directions on both sides, in order.
    const std::string historyA = "1 " + hello + "\n0 " + answer + "\n";
    const std::string historyB = "0 " + hello + "\n1 " + answer + "\n";
    const std::string vupA = "1 " + ping + "\n0 " + pong + "\n";
    const std::string vupB = "0 " + ping + "\n1 " + pong + "\n";
    EXPECT_EQ(a.Ask("history " + Jid(kBob)), historyA);
    EXPECT_EQ(b.Ask("history " + Jid(kAlice)), historyB);
    EXPECT_EQ(a.Ask("history " + std::string(kBob.vup)), vupA);
    EXPECT_EQ(b.Ask("history " + std::string(kAlice.vup)), vupB);

    // Quit and start again: accounts, lists and history as they were.
    ASSERT_TRUE(a.Quit());
    ASSERT_TRUE(b.Quit());
    for (ProgramCopy* copy : {&a, &b})
        EXPECT_FALSE(ReadWholeFile(copy->Folder() + "settings.jux").empty());
    ASSERT_NO_FATAL_FAILURE(Launch(a));
    ASSERT_NO_FATAL_FAILURE(Launch(b));
    for (auto [copy, user, list] : {std::tuple{&a, &kAlice, listA}, std::tuple{&b, &kBob, listB}}) {
        std::string accounts = copy->Ask("accounts");
        EXPECT_TRUE(Has(accounts, Jid(*user) + " ")) << accounts;
        EXPECT_TRUE(Has(accounts, std::string(user->vup) + " ")) << accounts;
        EXPECT_EQ(ListShape(copy->Ask("contacts")), ListShape(list));
        Shot(*copy, *user, "restarted");
    }
    EXPECT_EQ(a.Ask("history " + Jid(kBob)), historyA);
    EXPECT_EQ(b.Ask("history " + Jid(kAlice)), historyB);
    EXPECT_EQ(a.Ask("history " + std::string(kBob.vup)), vupA);
    EXPECT_EQ(b.Ask("history " + std::string(kAlice.vup)), vupB);
    EXPECT_TRUE(a.Quit());
    EXPECT_TRUE(b.Quit());
}

// The README's "Try it" as written, by taps and typing: the first start's
// preferences, Add and Jabber, Settings with the Account and Expert pages,
// ok twice, Online from the status bar, a double tap on the contact, a
// message typed and sent; it reaches the other side.
TEST_F(SystemTest, TheReadmesTryItByTapsAndTyping)
{
    ProgramCopy other;
    ASSERT_NO_FATAL_FAILURE(StartOnline(other, kFred));
    ProgramCopy copy;
    ASSERT_NO_FATAL_FAILURE(Launch(copy, true));
    ASSERT_NO_FATAL_FAILURE(AddJabberThroughPreferences(copy, kErin));
    Do(copy, "key ok");
    ASSERT_TRUE(copy.Until("windows", [](const std::string& w) { return !Shows(w, "button", "Add"); }));
    ASSERT_NO_FATAL_FAILURE(GoOnline(copy));
    std::string last;
    ASSERT_TRUE(copy.Until("contacts", [](const std::string& c) { return ContactOnline(c, Jid(kFred)); }, 30000,
                           &last)) << last;
    Shot(copy, kErin, "readme_online");

    Do(copy, "doubletap " + Jid(kFred));
    ASSERT_TRUE(copy.Until("tabs", [](const std::string& t) { return Has(t, Jid(kFred) + " 0 1") && Has(t, "shown 1"); },
                           10000, &last)) << last;
    const std::string text = "Hello Fred, typed as the README says";
    Do(copy, "type " + text);
    Do(copy, "key enter");
    EXPECT_TRUE(copy.Until("chat " + Jid(kFred), [&](const std::string& log) { return Has(log, text); }, 10000, &last))
        << last;
    EXPECT_TRUE(other.Until("pending", [&](const std::string& p) { return Has(p, Jid(kErin) + " " + text); }, 20000,
                            &last)) << last;
    Shot(copy, kErin, "readme_chat");
    EXPECT_TRUE(copy.Quit());
    EXPECT_TRUE(other.Quit());
}

// A stranger asks gina for authorization while her chat with hank is on the
// screen: his request opens behind it; she hides the chats and grants it
// from his menu in the list. Once the server has him in her roster his
// chat goes, and the list stays in front with its title and keys.
TEST_F(SystemTest, GrantingAStrangersRequestFromTheListKeepsTheListInFront)
{
    ProgramCopy copy;
    ASSERT_NO_FATAL_FAILURE(StartOnline(copy, kGina));
    const std::string hank = "hank@localhost";
    const std::string ivan = "ivan@localhost";
    std::string last;
    ASSERT_TRUE(copy.Until("contacts", [&](const std::string& c) { return Has(c, " " + hank + " "); }, 20000, &last))
        << last;
    Do(copy, "doubletap " + hank);
    ASSERT_EQ(copy.Ask("front"), "chat chat EDIT 1 chat");
    ASSERT_TRUE(ejabberd->Control("send_stanza " + ivan + " " + Jid(kGina) + " \"<presence type='subscribe' from='" +
                                  ivan + "' to='" + Jid(kGina) + "'/>\""));
    EXPECT_TRUE(copy.Until("tabs", [&](const std::string& t) { return Has(t, ivan + " "); }, 20000, &last)) << last;
    Do(copy, "key soft1");  // Minimize
    ASSERT_EQ(copy.Ask("front"), "main main list 1 main");
    Do(copy, "menu " + ivan + " = Grant authorization");
    EXPECT_TRUE(copy.Until("tabs", [&](const std::string& t) { return !Has(t, ivan + " "); }, 20000, &last)) << last;
    EXPECT_EQ(copy.Ask("front"), "main main list 1 main");
    Shot(copy, kGina, "stranger_granted");
    EXPECT_TRUE(copy.Quit());
}

// hank asks gina for authorization: the request waits, blinking, in her
// list; "Grant authorization" in his menu answers it, and the list shows
// his status picture again without the chat being opened.
TEST_F(SystemTest, AGrantedAuthorizationRequestStopsBlinking)
{
    ProgramCopy copy;
    ASSERT_NO_FATAL_FAILURE(StartOnline(copy, kGina));
    const std::string hank = "hank@localhost";
    std::string last;
    ASSERT_TRUE(copy.Until("contacts", [&](const std::string& c) { return Has(c, " " + hank + " "); }, 20000, &last))
        << last;
    ASSERT_TRUE(ejabberd->Control("send_stanza " + hank + " " + Jid(kGina) +
                                  " \"<presence type='subscribe' from='" + hank + "' to='" + Jid(kGina) + "'/>\""));
    EXPECT_TRUE(copy.Until("pending", [&](const std::string& p) { return Has(p, hank + " Authorization request: "); },
                           20000, &last)) << last;
    Shot(copy, kGina, "auth_requested");
    Do(copy, "menu " + hank + " = Grant authorization");
    EXPECT_TRUE(copy.Until("pending", [](const std::string& p) { return p.empty(); }, 10000, &last)) << last;
    EXPECT_TRUE(copy.Until("alerts", [](const std::string& a) { return !Has(a, "bubble "); }, 10000, &last)) << last;
    Shot(copy, kGina, "auth_granted");
    EXPECT_TRUE(copy.Quit());
}

// A stranger (in nobody's roster) writes from another client and the chat
// is never opened; the program is killed a few seconds later. The next
// start has him in the list and his message in the history. The same with
// an orderly quit.
TEST_F(SystemTest, AStrangersMessageOutlivesAKillAndAQuit)
{
    if (kX11)
        GTEST_SKIP() << "the headless run covers it";
    ProgramCopy copy;
    ASSERT_NO_FATAL_FAILURE(StartOnline(copy, kIvy));
    for (const auto& [stranger, killed] : {std::pair{"jack", true}, std::pair{"kate", false}}) {
        SCOPED_TRACE(killed ? "killed" : "quit");
        const std::string jid = std::string(stranger) + "@localhost";
        const std::string text = "Hello from " + jid + ", whom you do not know";
        ASSERT_TRUE(SayFromAnotherClient(stranger, Jid(kIvy), text));
        std::string last;
        ASSERT_TRUE(copy.Until("pending", [&](const std::string& p) { return Has(p, jid + " " + text); }, 20000,
                               &last)) << last;
        // The list is saved a moment after the stranger came: the kill
        // comes once the settings file holds him.
        bool listed = false;
        for (int waited = 0; waited < 20000 && !listed; waited += 100) {
            listed = Has(ReadWholeFile(copy.Folder() + "settings.jux"), jid);
            if (!listed)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(listed) << "the stranger saved before the kill";
        if (killed)
            copy.Kill();
        else
            ASSERT_TRUE(copy.Quit());

        ASSERT_NO_FATAL_FAILURE(Launch(copy));
        EXPECT_TRUE(copy.Until("contacts", [&](const std::string& c) { return Has(c, " " + jid + " "); }, 20000,
                               &last)) << last;
        EXPECT_EQ(copy.Ask("history " + jid), "0 " + text + "\n");
        EXPECT_FALSE(Has(copy.Ask("tabs"), jid));
        ASSERT_NO_FATAL_FAILURE(GoOnline(copy));
    }
    EXPECT_TRUE(copy.Quit());
}

}  // namespace
