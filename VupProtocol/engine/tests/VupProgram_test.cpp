// The real program, headless, with a Vup account in its settings that points
// at the scripted OSCAR server: it goes online, its toolbar button shows the
// status, and it goes offline when the program shuts down.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CSettingsManager.h"
#include "CStatusToolbar.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "VupProgramAccount.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

class VupProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    void SetUp() override
    {
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        CScriptedOscarServer::Account account;
        account.password = "secret";
        account.list = {{"Friends", 1, 0, 1, {}}, {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}}};
        server.SetAccount("10001", account);
    }

    void Start()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }

    CProgram& Program() { return run->Program(); }

    // The account's settings as the options pages store them.
    void Configure(int account) { ASSERT_TRUE(ConfigureVupAccount(*Program().Protocols(), account, server.Port())); }

    bool ToolbarShows(int account, int status, const std::string& text)
    {
        AccountStatusInfo info;
        return Program().StatusToolbar().GetStatus(account, info) && info.status == status && Utf8(info.text) == text;
    }

    CScriptedOscarServer server;
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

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
