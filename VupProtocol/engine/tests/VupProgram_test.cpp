// The real program, headless, with a Vup account in its settings that points
// at the scripted OSCAR server: it goes online, its toolbar button shows the
// status, and it goes offline when the program shuts down.
#include <algorithm>

#include "CContactList.h"
#include "ContactStatus.h"
#include "VupProgramFixture.h"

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
