// The program asked to end by SIGTERM while a dialog with the Vup plug-in's
// pages is open (an edit of a page focused): the dialog ends before the
// plug-in is unloaded, the program exits normally and the next start finds
// its settings. The program runs in a child: this test program again with
// only the child case, the program's own signal watcher installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "CClDialogs.h"
#include "CContactListCtrl.h"
#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CQuitSignals.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFolder[] = "JUX_QUIT_TEST_FOLDER";
constexpr char kDialog[] = "JUX_QUIT_TEST_DIALOG";

void UseTestScreen()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    jux::test::UseHeadlessScreen("240x320@96");
}

// Focuses the first shown, enabled edit of the active dialog's pages; false
// when it has none.
bool FocusAPageEdit()
{
    HWND dialog = GetActiveWindow();
    for (const jux::test::WindowInfo& window : jux::test::ListWindows()) {
        if (window.visible && window.className == u"EDIT" && IsWindowEnabled(window.hwnd) &&
            IsChild(dialog, window.hwnd)) {
            SetFocus(window.hwnd);
            return GetFocus() == window.hwnd;
        }
    }
    return false;
}

}  // namespace

// The child: a Vup account, an option changed, then the dialog opened until
// the signal ends the program.
TEST(VupProgramQuitChild, RunsWithADialogOpen)
{
    const char* folder = std::getenv(kFolder);
    const char* dialog = std::getenv(kDialog);
    if (!folder || !dialog)
        GTEST_SKIP() << "run by VupProgramQuit only";
    UseTestScreen();
    ProgramRun run(CJuxString(folder, 65001));
    ASSERT_TRUE(run.Start());
    CProgram& program = run.Program();
    int now = static_cast<int>(time(nullptr));
    program.Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    HWND main = program.MainWindow();
    SendMessageW(main, WM_COMMAND, ID_OFFLINE_CONTACTS, 0);
    const int account = program.Protocols()->AddAccount(VupProtocolGuid);
    ASSERT_NE(account, 0);
    CQuitSignals signals([main] { PostMessageW(main, WM_CLOSE, 0, 0); });

    dialogtest::Later([&] {
        std::ofstream(std::string(folder) + "opened") << (FocusAPageEdit() ? "edit" : "shown");
    });
    const std::string which = dialog;
    if (which == "options")
        program.ContactListCtrl()->Dialogs()->ShowAccountOptions(main, account);
    else  // with one account: its search, then its details
        SendMessageW(main, WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST + (which == "details" ? 1 : 0), 0);
    EXPECT_TRUE(RunUntil([&] { return !IsWindow(main); }, 60000)) << "the program did not end";
}

TEST(VupProgramQuit, TermWithADialogOfThePluginOpenEndsTheProgramNormally)
{
    UseTestScreen();
    for (const char* dialog : {"options", "search", "details"}) {
        SCOPED_TRACE(dialog);
        TempProgramFolder folder;
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        pid_t pid = SpawnTestCase("VupProgramQuitChild.RunsWithADialogOpen",
                                  {std::string(kFolder) + "=" + folder.Path(), std::string(kDialog) + "=" + dialog});
        ASSERT_GT(pid, 0);
        std::string opened;
        for (int i = 0; i < 1200 && opened.empty(); ++i) {
            usleep(50000);
            std::ifstream(folder.Path() + "opened") >> opened;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                FAIL() << "the child ended before the dialog opened";
        }
        kill(pid, SIGTERM);
        int status = WaitForExit(pid, 60000);
        if (status == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not end";
        }
        EXPECT_EQ(opened, "edit");
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        ProgramRun next(folder.Dir());
        ASSERT_TRUE(next.Start());
        char onlineOnly = -1;
        EXPECT_TRUE(next.Program().Settings()->ReadByte(GuiGuid, CJuxString(u"CL online only"), &onlineOnly));
        EXPECT_EQ(onlineOnly, 1) << "toggled from the default, offline contacts shown";
        EXPECT_EQ(next.Program().Protocols()->GetAccountCount(), 1);
    }
}
