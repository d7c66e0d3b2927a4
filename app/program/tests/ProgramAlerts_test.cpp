// The real program's alerts, headless with the test plug-in: connection
// failures of an account's connection reach the user as warning bubbles, and
// the "Dont show if occupied" option keeps message bubbles in the title bar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CMessageWindow.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CUpdateCheck.h"
#include "ContactListEvents.h"
#include "NetTestPeers.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "TlsHttpServer.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace {

class ProgramAlertsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    void SetUp() override
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        plugin = std::make_unique<TestPlugin>(folder.Path());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        account = Program().Protocols()->AddAccount(TestPlugin::Guid);
        ASSERT_GT(account, 0);
        ASSERT_TRUE(RunUntil([&] { return plugin->Get("accounts") == 1; }));
    }

    CProgram& Program() { return run->Program(); }

    // The bubble the notifications manager shows now: its title and body.
    bool WaitBubble(const std::string& bodyPart, std::string* title = nullptr)
    {
        return RunUntil([&] {
            std::u16string t, html;
            if (!jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, t, html))
                return false;
            if (Utf8(CJuxString(html.c_str())).find(bodyPart) == std::string::npos)
                return false;
            if (title)
                *title = Utf8(CJuxString(t.c_str()));
            return true;
        });
    }

    void PressOk()
    {
        PostMessageW(Program().Notifications()->GetTargetWindow(), WM_COMMAND, NotificationCmdOk, 0);
        jux::test::RunUntilIdle();
    }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<TestPlugin> plugin;
    int account = 0;
};

TEST_F(ProgramAlertsTest, ConnectionFailuresShowWarningBubbles)
{
    // A port nobody listens on, and an HTTP proxy that refuses the tunnel.
    int closedPort = jux::nettest::FreePort();
    jux::nettest::ScriptedServer proxy([](int fd) {
        jux::nettest::ReadUntil(fd, "\r\n\r\n");
        jux::nettest::WriteAll(fd, "HTTP/1.0 403 Forbidden\r\n\r\n");
    });

    plugin->Connect(account, closedPort);
    std::string title;
    ASSERT_TRUE(WaitBubble("connect to destination host", &title)) << plugin->TakeLog();
    EXPECT_EQ(title, "Warning");
    PressOk();

    plugin->Connect(account, closedPort, 1, proxy.Port());
    ASSERT_TRUE(WaitBubble("HTTP proxy server error 403")) << plugin->TakeLog();
    PressOk();

    // The account heard of both failures too.
    std::string log;
    EXPECT_TRUE(RunUntil([&] {
        log += plugin->TakeLog();
        return log.find(" net Connect(403)") != std::string::npos;
    })) << log;
    EXPECT_NE(log.find(" net Connect("), log.find(" net Connect(403)")) << log;
}

// An update check whose answer, a newer build, comes while the program ends:
// the news goes nowhere once the notifications are gone.
TEST_F(ProgramAlertsTest, UpdateAnsweredWhileTheProgramEndsIsDropped)
{
    jux::nettest::TempDir dir;
    jux::nettest::TestCa ca(dir);
    ASSERT_TRUE(ca.Ok() && ca.Issue("server", "localhost"));
    setenv("JUX_TLS_CA_FILE", ca.CertFile().c_str(), 1);
    jux::nettest::TlsHttpServer server(dir.File("server.pem"), dir.File("server.key"), "99999");
    std::atomic<bool> asked{false};
    ProgramRun* program = run.get();
    server.SetBeforeAnswer([&asked, program] {
        asked = true;
        // Until the notifications manager is gone (or long enough that a
        // program that waits for the check ends anyway).
        for (int i = 0; i < 1000; ++i) {
            std::vector<std::string> steps = program->Steps();
            if (std::find(steps.begin(), steps.end(), "Notifications manager destroyed") != steps.end())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::string address = "localhost:" + std::to_string(server.Port());
    Program().Settings()->WriteString(CoreGuid, CJuxString(u"Update server"), CJuxString(address.c_str(), 65001));
    Program().UpdateCheck()->StartUpdateCheck();
    ASSERT_TRUE(RunUntil([&] { return asked.load(); }, 10000));
    run->Close();
    unsetenv("JUX_TLS_CA_FILE");
    EXPECT_TRUE(RunUntil([&] { return server.Answered() == 1; }));
}

// A smiley set being replaced stops the animations first.
TEST_F(ProgramAlertsTest, ReplacingTheSmileySetStopsTheAnimations)
{
    CAnimationManager animations;  // the message window's
    animations.StartTicker();
    ASSERT_TRUE(animations.IsTickerRunning());
    AppearanceSettings settings = Program().Appearance()->GetSettings();
    settings.textSmileys = settings.textSmileys ? 0 : 1;
    Program().Appearance()->ApplySettings(settings);
    EXPECT_TRUE(RunUntil([&] { return !animations.IsTickerRunning(); }));
}

// Two contacts whose messages came in turn: "Open" and "Hide" on the notice
// of one of them, folded among the others, act on that contact alone.
TEST_F(ProgramAlertsTest, NoticesOfInterleavedMessagesActOnTheirOwnContact)
{
    ASSERT_NE(plugin->FillAndFindContact(Program(), account), 0);
    CContactList* list = Program().ContactList();
    CContactListCtrl* ctrl = Program().ContactListCtrl();
    CMessageWindow* window = Program().MessageWindow();
    ASSERT_TRUE(ctrl && window);
    auto find = [&](const std::string& alias) {
        RunUntil([&] { return FindContactNamed(list, account, alias, ContactList::Keys::Alias) != 0; });
        return FindContactNamed(list, account, alias, ContactList::Keys::Alias);
    };
    const int cid = find("cid");
    const int eve = find("eve");
    ASSERT_TRUE(cid && eve);

    constexpr int kEach = 20;
    std::vector<int> serialsOfEve;
    for (int n = 0; n < kEach; ++n) {
        for (int contact : {cid, eve}) {
            MessageRecord message;
            message.contact = contact;
            message.text = CJuxString(("m" + std::to_string(n)).c_str(), 65001);
            list->PostMessageReceived(contact, message);
            ASSERT_TRUE(RunUntil([&] { return ctrl->GetPendingCount(contact) == n + 1; }));
            if (contact != eve)
                continue;
            int newest = 0;
            for (const PendingEntry& entry : ctrl->GetPending())
                newest = entry.contact == eve ? std::max(newest, entry.serial) : newest;
            serialsOfEve.push_back(newest);
        }
    }
    // Eve's 11th is folded, its serial inside the span of cid's folded ones.
    const int eleventh = serialsOfEve[10];
    ASSERT_LT(static_cast<size_t>(10), kEach - CPendingMessages::KeptWhole);

    ctrl->OnNotificationAction(eleventh, false);
    EXPECT_EQ(ctrl->GetUnreadCount(eve), static_cast<int>(CPendingMessages::KeptWhole));
    EXPECT_EQ(ctrl->GetUnreadCount(cid), kEach);
    EXPECT_FALSE(window->HasChat(cid));

    ctrl->OnNotificationAction(eleventh, true);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(window->HasChat(eve));
    EXPECT_EQ(window->GetCurrentContact(), eve);
    EXPECT_FALSE(window->HasChat(cid));
    EXPECT_EQ(ctrl->GetUnreadCount(cid), kEach);
}

struct OccupiedCase {
    int status;
    int option;
    bool popUp;
};

class ProgramOccupiedTest : public ProgramAlertsTest, public ::testing::WithParamInterface<OccupiedCase> {};

TEST_P(ProgramOccupiedTest, MessageBubblePopsUpUnlessOccupiedWithTheOptionOn)
{
    const OccupiedCase c = GetParam();
    NotificationOptions options = Program().Notifications()->GetOptions();
    options.dontShowIfOccupied = c.option;
    options.dontShowIfActive = 0;  // the program is in front here
    Program().Notifications()->SetOptions(options);
    Program().Protocols()->SetStatus(account, c.status);
    ASSERT_TRUE(RunUntil([&] {
        int summary = -1;
        return Program().Protocols()->GetStatus(0, &summary) == 0 && summary == c.status;
    }));
    plugin->FillList(account);
    std::string title;
    ASSERT_TRUE(WaitBubble("hello", &title)) << plugin->TakeLog();
    EXPECT_EQ(title, "Bea");
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    ASSERT_EQ(SHNotificationGetData(&NotificationClsid, CNotificationsManager::BubbleId, &data), 0);
    EXPECT_EQ((data.grfFlags & SHNF_STRAIGHTTOTRAY) == 0, c.popUp);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ProgramOccupiedTest,
                         ::testing::Values(OccupiedCase{13, 1, false}, OccupiedCase{2, 1, true},
                                           OccupiedCase{13, 0, true}));

}  // namespace
