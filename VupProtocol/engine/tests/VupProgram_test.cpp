// The real program, headless, with a Vup account in its settings that points
// at the scripted OSCAR server: it goes online, its toolbar button shows the
// status, and it goes offline when the program shuts down.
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
