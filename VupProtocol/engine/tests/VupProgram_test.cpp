// The real program, headless, with a Vup account in its settings that points
// at the scripted OSCAR server: it goes online, its toolbar button shows the
// status, and it goes offline when the program shuts down.
#include <algorithm>

#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CHistoryStore.h"
#include "CNotificationsManager.h"
#include "ContactStatus.h"
#include "NetTestPeers.h"
#include "connmgr.h"
#include "VupProgramFixture.h"
#include "jux/Notifications.h"

namespace {

// The names of the account's contacts, sorted.
std::vector<std::string> ContactNames(CContactList& list, int account)
{
    std::vector<std::string> names;
    CJuxArray<ContactListRef> refs(10);
    list.GetAccountItems(static_cast<unsigned>(account), refs);
    for (int i = 0; i < refs.Count(); ++i) {
        CJuxString name;
        if (refs[i].contact && list.GetString(refs[i].contact, CJuxString(u"Account name"), name))
            names.push_back(Utf8(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A warning queued or shown holds the text.
bool ShowsWarning(CProgram& program, const std::string& text)
{
    for (const NotificationRecord& record : program.Notifications()->GetQueue()) {
        if (Utf8(record.html).find(text) != std::string::npos)
            return true;
    }
    std::u16string title, html;
    return jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html) &&
           Utf8(CJuxString(html.c_str())).find(text) != std::string::npos;
}


}  // namespace

TEST_F(VupProgramTest, AccountFromTheSettingsGoesOnlineAndOfflineAtShutDown)
{
    // First run: the account is made and configured, then saved at exit.
    Start();
    ASSERT_EQ(Program().Protocols()->GetProtocolCount(), 2) << "the Vup plug-in beside the test plug-in";
    const int account = Program().Protocols()->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    Configure(account);
    EXPECT_TRUE(RunUntil([&] { return ToolbarShows(account, 0, "Offline"); }));
    run->Close();
    run.reset();
    EXPECT_EQ(server.Accepted(), 0);

    // Second run: the account comes back from the settings and connects.
    Start();
    ASSERT_EQ(Program().Protocols()->GetAccountCount(), 1);
    EXPECT_EQ(Program().Protocols()->GetAccountNo(0), account);
    EXPECT_EQ(Utf8(Program().Protocols()->GetAccountName(account, false)), "10001");
    Program().Protocols()->SetStatus(account, 11);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(account, 11, "Away"); }, 10000))
        << ::testing::PrintToString(server.FrameNames());
    int status = -1;
    Program().Protocols()->GetStatus(account, &status);
    EXPECT_EQ(status, 11);
    EXPECT_EQ(server.OpenConnections(), 1) << "the login connection is gone, the service one stays";

    run->Close();
    run.reset();
    EXPECT_TRUE(RunUntil([&] { return server.OpenConnections() == 0; }));
}

TEST_F(VupProgramTest, DeleteGroupOnTheTopLevelDeletesOnlyLocalContactsAndSendsNothing)
{
    // The master group, the privacy item and the privacy lists are not
    // linked to the contact list: none may be taken for the top level.
    CScriptedOscarServer::Account known;
    known.password = "secret";
    known.list = {{"", 0, 0, 1, {}},
                  {"", 0, 1030, 4, {{0x00CA, {1}}}},
                  {"20002", 0, 1031, 2, {}},
                  {"50005", 0, 1032, 14, {}},
                  {"Friends", 1, 0, 1, {}},
                  {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}}};
    server.SetAccount("10001", known);
    Start();
    const int account = Program().Protocols()->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    Configure(account);
    CContactList* list = Program().ContactList();
    int loose = 0;
    ASSERT_TRUE(RunUntil([&] { return (loose = list->AddContact(static_cast<unsigned>(account), 0)) != 0; }));
    list->SetString(loose, CJuxString(u"Account name"), CJuxString(u"60006"));
    list->SetString(loose, CJuxString(u"CL Alias"), CJuxString(u"Loose"));
    list->NotifyContactAdded(loose);
    auto contacts = [&] {
        std::vector<std::string> names;
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(static_cast<unsigned>(account), refs);
        for (int i = 0; i < refs.Count(); ++i) {
            CJuxString name;
            if (refs[i].contact && list->GetString(refs[i].contact, CJuxString(u"Account name"), name))
                names.push_back(Utf8(name));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    Program().Protocols()->SetStatus(account, 2);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(account, 2, "Online") && contacts().size() == 2; }, 10000))
        << ::testing::PrintToString(server.FrameNames());
    auto listFrames = [&](size_t from) {
        std::vector<CScriptedOscarServer::Frame> out;
        const auto frames = server.Frames();
        for (size_t i = from; i < frames.size(); ++i) {
            if (frames[i].service && frames[i].Family() == 0x13)
                out.push_back(frames[i]);
        }
        return out;
    };

    // "Delete group" on the account's top level, as the user picks it.
    const size_t before = server.Frames().size();
    const int topLevel = ItemMenuCommand(Program(), CCLItem::Kind::Group, 0, "Delete group", account);
    ASSERT_NE(topLevel, 0);
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(topLevel), 0);
    ASSERT_TRUE(RunUntil([&] { return contacts() == std::vector<std::string>{"20002"}; }))
        << ::testing::PrintToString(contacts()) << " after " << ::testing::PrintToString(server.FrameNames());

    // A server group's delete goes out as one 13/0A; nothing went before it.
    const int friends = list->GetContactGroup(list->FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"20002")));
    ASSERT_NE(friends, 0);
    const int group = ItemMenuCommand(Program(), CCLItem::Kind::Group, friends, "Delete group");
    ASSERT_NE(group, 0);
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(group), 0);
    ASSERT_TRUE(RunUntil([&] { return contacts().empty(); })) << "the group goes with its acknowledgement";
    const auto sent = listFrames(before);
    ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(server.FrameNames());
    EXPECT_EQ(sent[0].Name(), "13/0A");
    const OscarServerFrames::Bytes item(sent[0].data.begin() + 10, sent[0].data.end());
    EXPECT_EQ(item, (OscarServerFrames::Bytes{0, 7, 'F', 'r', 'i', 'e', 'n', 'd', 's', 0, 1, 0, 0, 0, 1, 0, 0}));
}

// Quit while the account still works through a flood of presence notices:
// the account stops before the contact list and the other services it calls
// go away.
TEST_F(VupProgramTest, QuitDuringAFloodOfPresenceNotices)
{
    Start();
    CProtocolsManager* protocols = Program().Protocols();
    const int account = protocols->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    Configure(account);
    protocols->SetStatus(account, 2);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(account, 2, "Online"); }, 10000))
        << ::testing::PrintToString(server.FrameNames());

    // Away and online by turns, so that every notice changes the contact.
    for (int i = 0; i < 20000; ++i)
        server.PushTo("10001", 2, OscarServerFrames::UserOnline("20002", i % 2 ? 0x0000 : 0x0001, {}));
    ASSERT_TRUE(RunUntil([&] {
        CJuxArray<ContactListRef> items;
        Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), items);
        for (int i = 0; i < items.Count(); ++i) {
            ContactStatus status;
            if (items[i].contact && protocols->GetContactStatusInfo(account, items[i].contact, &status) &&
                status.status != 0)
                return true;
        }
        return false;
    }, 10000));
    // Quit, as the menu's Quit does it.
    SendMessageW(Program().MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Program().MainWindow(), nullptr);
}

// After a restart, offline, the list is the cached one: "Delete group" on the
// top level still deletes the account's own top-level contacts.
TEST_F(VupProgramTest, TopLevelDeleteWorksOfflineAfterARestart)
{
    Start();
    const int account = Program().Protocols()->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    Configure(account);
    CContactList* list = Program().ContactList();
    Program().Protocols()->SetStatus(account, 2);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(account, 2, "Online") && ContactNames(*list, account).size() == 1; },
                         10000));
    const int loose = list->AddContact(static_cast<unsigned>(account), 0);
    list->SetString(loose, CJuxString(u"Account name"), CJuxString(u"60006"));
    list->SetString(loose, CJuxString(u"CL Alias"), CJuxString(u"Loose"));
    list->NotifyContactAdded(loose);
    ASSERT_TRUE(RunUntil([&] { return ContactNames(*list, account).size() == 2; }));
    run->Close();
    run.reset();

    Start();
    list = Program().ContactList();
    ASSERT_TRUE(RunUntil([&] { return ContactNames(*list, account) == std::vector<std::string>{"20002", "60006"}; }))
        << ::testing::PrintToString(ContactNames(*list, account));
    const int topLevel = ItemMenuCommand(Program(), CCLItem::Kind::Group, 0, "Delete group", account);
    ASSERT_NE(topLevel, 0) << "offered offline";
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(topLevel), 0);
    EXPECT_TRUE(RunUntil([&] { return ContactNames(*list, account) == std::vector<std::string>{"20002"}; }))
        << ::testing::PrintToString(ContactNames(*list, account));
}

// A server that cannot be reached: the user is told which account tried
// which host and port, in the program's language.
TEST_F(VupProgramTest, AnUnreachableServerIsNamedInTheWarning)
{
    Start();
    const int account = Program().Protocols()->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    const int port = jux::nettest::FreePort();
    ASSERT_NE(port, 0);
    ConfigureScriptedVupAccount(*Program().Protocols(), account, port);
    const std::string where = " (127.0.0.1:" + std::to_string(port) + ")";
    Program().Protocols()->SetStatus(account, 2);
    EXPECT_TRUE(RunUntil([&] { return ShowsWarning(Program(), "10001: Can't connect to destination host" + where); },
                         10000));

    AppearanceSettings russian = Program().Appearance()->GetSettings();
    russian.language = CJuxString(u"Russian");
    Program().Appearance()->ApplySettings(russian);
    ASSERT_EQ(Utf8(Program().Appearance()->GetLanguage()), "Russian");
    Program().Protocols()->SetStatus(account, 2);
    EXPECT_TRUE(RunUntil(
        [&] { return ShowsWarning(Program(), "10001: Не удаётся подключиться к узлу назначения" + where); }, 10000));
}

namespace {

// The program and its Vup plug-in in Russian, the account online with its
// list in hand; the contact 20002.
int GoOnlineInRussian(CProgram& program, int serverPort, int& bob)
{
    AppearanceSettings russian = program.Appearance()->GetSettings();
    russian.language = CJuxString(u"Russian");
    program.Appearance()->ApplySettings(russian);
    const int account = program.Protocols()->AddAccount(VupProtocolGuid);
    ConfigureScriptedVupAccount(*program.Protocols(), account, serverPort);
    program.Protocols()->SetStatus(account, 2);
    CContactList* list = program.ContactList();
    if (!RunUntil([&] { return ContactNames(*list, account) == std::vector<std::string>{"20002"}; }, 10000))
        return 0;
    bob = list->FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"20002"));
    return account;
}

}  // namespace

// An offline message is kept with the heading the history has always had,
// whatever the language.
TEST_F(VupProgramTest, AnOfflineMessageIsStoredTheSameInEveryLanguage)
{
    Start();
    int bob = 0;
    ASSERT_NE(GoOnlineInRussian(Program(), server.Port(), bob), 0);
    ASSERT_EQ(Utf8(Program().Appearance()->GetLanguage()), "Russian");
    const uint32_t sent = 1700000000;
    server.PushTo("10001", 2, OscarServerFrames::IncomingPlainMessage("20002", "while you were away", 1, 0, sent));
    CHistoryStore store(&Program().Services(), folder.Dir());
    std::vector<HistoryItem> items;
    EXPECT_TRUE(RunUntil([&] {
        items.clear();
        return store.LoadHistory(bob, items, CJuxString(u"I")) == HistoryOk && items.size() == 1;
    }));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Utf8(items[0].text),
              "Offline message (" + Utf8(CTime(static_cast<DWORD>(sent)).GetShortDateString()) + ")\r\nwhile you were away");
}

// The phone's connection manager losing the data link under an online
// account is told in the user's language.
TEST_F(VupProgramTest, ALostDataLinkIsToldInTheUsersLanguage)
{
    Start();
    int bob = 0;
    const int account = GoOnlineInRussian(Program(), server.Port(), bob);
    ASSERT_NE(account, 0);
    ConnMgrSimulateStatus(CONNMGR_STATUS_CONNECTIONLINKFAILED);
    const bool told = RunUntil(
        [&] { return ShowsWarning(Program(), "Ошибка подключения к Интернету: Канал связи преждевременно разорван"); },
        10000);
    ConnMgrSimulateStatus(0);
    EXPECT_TRUE(told);
}

// "Update contact list" asks for the list again; until it has all come the
// list in hand still carries messages both ways.
TEST_F(VupProgramTest, MessagesGoBothWaysWhileTheListIsAskedForAgain)
{
    Start();
    CProtocolsManager* protocols = Program().Protocols();
    const int account = protocols->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    Configure(account);
    const char off = 0;  // the list is asked for from the menu only
    protocols->SetAccountByte(account, CJuxString(u"Load cl"), &off);
    protocols->SetStatus(account, 2);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(account, 2, "Online"); }, 10000));
    auto update = [&] {
        const int command = ItemMenuCommand(Program(), CCLItem::Kind::Account, account, "Update contact list");
        ASSERT_NE(command, 0);
        SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    };
    auto sent = [&](const std::string& name) {
        const auto names = server.FrameNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    };
    ASSERT_NO_FATAL_FAILURE(update());
    CContactList* list = Program().ContactList();
    ASSERT_TRUE(RunUntil([&] { return ContactNames(*list, account) == std::vector<std::string>{"20002"}; }));
    const int bob = list->FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"20002"));
    ASSERT_NE(list->GetContactGroup(bob), 0);

    server.Mute("13/04", true);
    ASSERT_NO_FATAL_FAILURE(update());
    ASSERT_TRUE(RunUntil([&] { return sent("13/04") == 2; }));
    MessageRecord message;
    message.contact = bob;
    message.messageId = 5;
    message.text = CJuxString(u"still there?");
    protocols->SendMessage(account, message, true);
    EXPECT_TRUE(RunUntil([&] { return sent("04/06") == 1; })) << ::testing::PrintToString(server.FrameNames());
    server.PushTo("10001", 2, OscarServerFrames::IncomingPlainMessage("20002", "yes", 1));
    EXPECT_TRUE(RunUntil([&] { return UnreadCount(Program(), bob) == 1; })) << "from the listed contact";
    EXPECT_EQ(ContactNames(*list, account), std::vector<std::string>{"20002"}) << "no stranger beside him";
}
