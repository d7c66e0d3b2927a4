// The real program, started headless in a folder of its own with the Jabber
// plug-in and a Jabber account in its settings file: the account goes online
// against a private ejabberd, tells that it offers no user search, and goes
// offline when the program shuts down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "EjabberdServer.h"
#include "JabberSettings.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

class JabberProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(server.Register("carol", "localhost", "c4r0l"));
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

    int Status(int account)
    {
        int status = -1;
        run->Program().Protocols()->GetStatus(account, &status);
        return status;
    }

    bool CarolConnected()
    {
        std::string users;
        server.Control("connected_users", &users);
        return users.find("carol@localhost/") != std::string::npos;
    }

    EjabberdServer server;
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

TEST_F(JabberProgramTest, AccountFromTheSettingsGoesOnlineAndOfflineAtShutDown)
{
    // First run: the account is made and saved with the settings.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int account = run->Program().Protocols()->AddAccount(JabberProtocolGuid);
    ASSERT_GT(account, 0);
    JabberSettings settings(&run->Program().Services(), account);
    settings.SetName(CJuxString(u"carol"));
    settings.SetPassword(CJuxString(u"c4r0l"));
    settings.SetServer(CJuxString(u"localhost"));
    settings.SetManual(true);
    settings.SetManualServer(CJuxString(u"127.0.0.1"));
    settings.SetManualPort(server.Port());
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

}  // namespace
