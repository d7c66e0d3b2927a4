// The real program, started headless in a folder of its own with the Jabber
// plug-in and a Jabber account in its settings file: the account goes online
// against a private ejabberd, tells that it offers no user search, and goes
// offline when the program shuts down; against a scripted server, a stanza
// too large to read reaches the user as a warning and the session reads on.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "EjabberdServer.h"
#include "JabberSessionFixture.h"
#include "JabberSettings.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

class ProgramWithJabber : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    void SetUp() override
    {
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Jabber", folder.Path() + "Protos/Jabber",
                 fs::copy_options::recursive);
    }

    void StartProgram()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        run->Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }

    // A Jabber account of the running program that connects to 127.0.0.1
    // at the port; 0 when none was made.
    int AddAccount(const char16_t* name, const char16_t* password, const char16_t* domain, int port)
    {
        int account = run->Program().Protocols()->AddAccount(JabberProtocolGuid);
        if (account <= 0)
            return 0;
        JabberSettings settings(&run->Program().Services(), account);
        settings.SetName(CJuxString(name));
        settings.SetPassword(CJuxString(password));
        settings.SetServer(CJuxString(domain));
        settings.SetManual(true);
        settings.SetManualServer(CJuxString(u"127.0.0.1"));
        settings.SetManualPort(port);
        return account;
    }

    // An account of ann@example.org that logs in to the scripted server with
    // PLAIN and without compression, as ScriptLogin below expects.
    int AddScriptedAccount(const ScriptedServer& peer)
    {
        int account = AddAccount(u"ann", u"pw", u"example.org", peer.Port());
        JabberSettings settings(&run->Program().Services(), account);
        if (account) {
            settings.SetCompression(false);
            settings.SetAllowPlain(true);
        }
        return account;
    }

    int Status(int account)
    {
        int status = -1;
        run->Program().Protocols()->GetStatus(account, &status);
        return status;
    }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

class JabberProgramTest : public ProgramWithJabber {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(server.Register("carol", "localhost", "c4r0l"));
        ProgramWithJabber::SetUp();
    }

    bool CarolConnected()
    {
        std::string users;
        server.Control("connected_users", &users);
        return users.find("carol@localhost/") != std::string::npos;
    }

    EjabberdServer server;
};

TEST_F(JabberProgramTest, AccountFromTheSettingsGoesOnlineAndOfflineAtShutDown)
{
    // First run: the account is made and saved with the settings.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int account = AddAccount(u"carol", u"c4r0l", u"localhost", server.Port());
    ASSERT_GT(account, 0);
    run->Close();
    run.reset();
    std::string file;
    {
        std::ifstream in(folder.Path() + "settings.jux", std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(file.find("carol"), std::string::npos);
    EXPECT_EQ(file.find("c4r0l"), std::string::npos);  // the password is not in the clear

    // Second run: the saved account logs in.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(run->Program().Protocols()->GetAccountCount(), 1);
    account = run->Program().Protocols()->GetAccountNo(0);
    EXPECT_EQ(Utf8(run->Program().Protocols()->GetAccountName(account, false)), "carol@localhost");
    run->Program().Protocols()->SetStatus(account, 2);
    ASSERT_TRUE(RunUntil([&] { return Status(account) == 2; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return CarolConnected(); }, 15000));

    // "Add/find users" on the account: it offers no search, and says so.
    const std::u16string noSearch = u"This account offers no user search";
    bool told = false;
    dialogtest::WhenReady([&] { return jux::test::FindWindowByText(noSearch) != nullptr; }, [&] {
        HWND text = jux::test::FindWindowByText(noSearch);
        told = text != nullptr;
        if (text)
            SendMessageW(GetParent(text), WM_COMMAND, IDOK, 0);
    });
    SendMessageW(run->Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST, 0);
    EXPECT_TRUE(told);

    run->Close();
    run.reset();
    bool gone = false;
    for (int i = 0; i < 20 && !(gone = !CarolConnected()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(gone);
}

// The scripted server's side of a PLAIN login of ann@example.org up to the
// roster (one contact, bo@b) and the initial presence.
bool ScriptLogin(ScriptedServer& peer)
{
    auto id = [](const std::string& iq) {
        std::smatch match;
        return std::regex_search(iq, match, std::regex("id='([^']+)'")) ? match[1].str() : std::string();
    };
    if (!peer.Accept(20000) || peer.ReadUntil("version='1.0'>") != kClientHeader)
        return false;
    peer.Send(kServerHeader + kPlainFeatures);
    if (peer.ReadUntil("</auth>") != kPlainAuth)
        return false;
    peer.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    peer.ReadUntil("version='1.0'>");
    peer.Send(kServerHeader + kBindFeatures);
    std::string bind = id(peer.ReadUntil("</iq>"));
    peer.Send("<iq type='result' id='" + bind + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
              "<jid>ann@example.org/Jux PDA</jid></bind></iq>");
    peer.Send("<iq type='result' id='" + id(peer.ReadUntil("</iq>")) + "'/>");
    std::string roster = id(peer.ReadUntil("</iq>"));
    peer.Send("<iq type='result' id='" + roster + "'><query xmlns='jabber:iq:roster'>"
              "<item jid='bo@b' name='Bo' subscription='both'><group>G</group></item></query></iq>");
    return peer.ReadUntil("</presence>").find("<presence>") != std::string::npos;
}

// Two bursts of message stanzas too large to read (1.5 MB each) while
// online, each followed by a message: the user is warned once a burst, and
// both messages arrive.
TEST_F(ProgramWithJabber, StanzasTooLargeToReadAreSkippedWithAWarningABurst)
{
    ScriptedServer peer;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int account = AddScriptedAccount(peer);
    ASSERT_GT(account, 0);

    std::atomic<bool> sent{false};
    std::thread script([&] {
        if (!ScriptLogin(peer))
            return;
        const std::string body(3 << 19, 'Q');
        auto big = [&](int n) {
            peer.Send("<message from='bo@b/phone' id='big" + std::to_string(n) + "'><body>" + body +
                      "</body></message>");
        };
        big(0);
        big(1);
        peer.Send("<message from='bo@b/phone'><body>first</body></message>");
        big(2);
        peer.Send("<message from='bo@b/phone'><body>second</body></message>");
        sent = true;
    });
    run->Program().Protocols()->SetStatus(account, 2);
    bool done = RunUntil([&] { return sent.load(); }, 60000);
    script.join();
    ASSERT_TRUE(done);

    int bo = 0;
    CJuxArray<ContactListRef> items;
    run->Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), items);
    for (int i = 0; i < items.Count() && !bo; ++i)
        bo = items[i].contact;
    ASSERT_NE(bo, 0);
    // The warnings the user is shown or will be: the bubble and the queue.
    // Each stays until its time is up, and all come on one path in order.
    std::set<std::string> warnings;
    auto seen = [&](const std::string& part) {
        for (const std::string& warning : warnings)
            if (warning.find(part) != std::string::npos)
                return true;
        return false;
    };
    bool arrived = RunUntil(
        [&] {
            std::u16string title, html;
            if (jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
                warnings.insert(Utf8(CJuxString(html.c_str())));
            for (const NotificationRecord& record : run->Program().Notifications()->GetQueue())
                if (record.kind == NotificationWarning)
                    warnings.insert(Utf8(record.html));
            return seen("id=big2") && UnreadCount(run->Program(), bo) == 2;
        },
        20000);
    EXPECT_TRUE(arrived) << UnreadCount(run->Program(), bo) << ::testing::PrintToString(warnings);
    EXPECT_TRUE(seen("too large to read; it was skipped (message from=bo@b/phone id=big0)"))
        << ::testing::PrintToString(warnings);
    EXPECT_FALSE(seen("id=big1")) << ::testing::PrintToString(warnings);
    EXPECT_EQ(Status(account), 2);
    run->Close();
}

// Own details typed and stored before the server's vCard came: they are
// published over it once it does, the rest of the server's vCard staying as
// it was, and the program keeps them.
TEST_F(ProgramWithJabber, OwnDetailsStoredBeforeTheServersVCardArePublishedOverIt)
{
    ScriptedServer peer;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int account = AddScriptedAccount(peer);
    ASSERT_GT(account, 0);

    std::atomic<bool> asked{false};
    std::atomic<bool> stored{false};
    std::atomic<bool> published{false};
    std::string publication;
    std::string seen;  // what the server read before the vCard request
    static bool pageFound;
    pageFound = false;
    std::atomic<bool> loggedIn{false};
    std::thread script([&] {
        if (!ScriptLogin(peer))
            return;
        loggedIn = true;
        // The details page asks for the vCard; other requests may come first.
        std::string id;
        for (int i = 0; i < 10 && id.empty(); ++i) {
            std::string request = peer.ReadUntil("</iq>", 30000);
            if (request.empty())
                break;
            seen += request + "\n";
            std::smatch match;
            if (std::regex_search(request, match, std::regex("id='([^']+)'><vCard xmlns='vcard-temp'")))
                id = match[1].str();
        }
        if (id.empty())
            return;
        asked = true;
        for (int i = 0; i < 3000 && !stored; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        peer.Send("<iq type='result' id='" + id + "' from='ann@example.org'><vCard xmlns='vcard-temp'>"
                  "<FN>Old</FN><NICKNAME>Annie</NICKNAME><N><GIVEN>Ann</GIVEN></N><PHOTO><TYPE>image/png</TYPE>"
                  "</PHOTO></vCard></iq>");
        publication = peer.ReadUntil("</iq>");
        published = true;
    });
    run->Program().Protocols()->SetStatus(account, 2);
    // The page opens once the server has read the login's presence, which
    // would otherwise take in a vCard request sent before it.
    const bool online = RunUntil([&] { return Status(account) == 2 && loggedIn.load(); }, 30000);
    if (!online) {
        peer.Close();
        script.join();
        FAIL() << "the account did not log in";
    }

    // Waits by the clock: a loaded machine runs many turns of the loop before the server reads the request.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto ready = [&] {
        return (asked && jux::test::FindWindowByText(u"Display name") != nullptr) ||
               std::chrono::steady_clock::now() > giveUp;
    };
    dialogtest::WhenReady(ready, [&] {
        HWND label = jux::test::FindWindowByText(u"Display name");
        HWND page = label ? GetParent(label) : nullptr;
        pageFound = page != nullptr;
        SetDlgItemTextW(page, 1003, u"Typed");
        SendMessageW(GetParent(page), WM_COMMAND, IDOK, 0);
        stored = true;
    }, INT_MAX);
    SendMessageW(run->Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST + 1, 0);
    bool done = RunUntil([&] { return published.load(); }, 20000);
    script.join();
    ASSERT_TRUE(done) << "asked " << asked << ", page " << pageFound << ", stored " << stored << ", read:\n" << seen;
    EXPECT_NE(publication.find("<FN>Typed</FN>"), std::string::npos) << publication;
    EXPECT_NE(publication.find("<PHOTO><TYPE>image/png</TYPE></PHOTO>"), std::string::npos) << publication;
    EXPECT_NE(publication.find("<NICKNAME>Annie</NICKNAME>"), std::string::npos) << publication;
    EXPECT_NE(publication.find("<GIVEN>Ann</GIVEN>"), std::string::npos) << publication;
    JabberSettings settings(&run->Program().Services(), account);
    EXPECT_EQ(Utf8(settings.GetString(u"Jabber: display name", u"")), "Typed");
    EXPECT_EQ(Utf8(settings.GetString(u"Jabber: nick name", u"")), "Annie");
    run->Close();
}

}  // namespace
