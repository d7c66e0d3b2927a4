// The main window and the About dialog on the screen, at the density this
// test program was built for; screenshots go beside the test programs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <commctrl.h>

#include "CAboutDialog.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace {

// The fixture gives a test its own running program on its own folder, so accounts and settings
// made in one test are not there in the next.
class ProgramScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The driver has to be in the environment before the headless screen is set up, since SDL
        // reads it when its audio starts; the dummy driver opens no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen(SCREEN_MODE);
    }
    void SetUp() override
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        run->Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }

    // The density is part of the name, so builds for different densities do not overwrite each
    // other's pictures: "main" at a SCREEN_DPI of 96 gives program_main_96.png.
    std::string Shot(const char* what) { return std::string("program_") + what + "_" + std::to_string(SCREEN_DPI) + ".png"; }

    // Declared before the run, so it is destroyed after it: the program has gone before its folder
    // does.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

// Counts the distinct pixel values inside r, given in screen coordinates. The outermost pixels are
// left out so that a frame does not count: a 10 by 10 rectangle gives 8 by 8 pixels.
int Colours(const RECT& r)
{
    std::set<uint32_t> colours;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        for (int x = r.left + 1; x < r.right - 1; ++x)
            colours.insert(jux::test::ReadPixel(x, y));
    }
    return static_cast<int>(colours.size());
}

TEST_F(ProgramScreenTest, MainWindowWithTwoAccountsOnline)
{
    CProgram& program = run->Program();
    HWND toolbar = program.StatusToolbar().Handle();
    program.Protocols()->AddAccount(TestPlugin::Guid);
    program.Protocols()->AddAccount(TestPlugin::Guid);
    // Two accounts make three buttons, the first being the summary's.
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(toolbar).size() == 3; }));
    run->choose = "Online";
    TapToolbarButton(toolbar, ID_STATUS_BUTTON_FIRST);
    AccountStatusInfo summary;
    ASSERT_TRUE(RunUntil([&] { return program.StatusToolbar().GetStatus(0, summary) && summary.status == 2; }));
    // The status can be set before the button is drawn again, so painting gets 100 ms before
    // pixels are read.
    jux::test::RunFor(100);

    // The summary's button shows the summary's picture and text; the toolbar
    // sits at the bottom of the window, the soft-key bar below it.
    RECT bar{};
    GetWindowRect(toolbar, &bar);
    RECT main{};
    GetWindowRect(program.MainWindow(), &main);
    EXPECT_EQ(bar.bottom, main.bottom);
    EXPECT_EQ(bar.right - bar.left, main.right - main.left);
    RECT first{};
    SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // The item rectangle is relative to the toolbar, while Colours needs screen positions; the 2
    // maps both corners.
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&first), 2);
    EXPECT_GT(Colours(first), 4);
    RECT softKeys{};
    GetWindowRect(program.Window().MenuBar(), &softKeys);
    EXPECT_GE(softKeys.top, main.bottom);
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("main").c_str()));
}

TEST_F(ProgramScreenTest, AboutDialogShowsBuildAndPluginsAndClosesWithOk)
{
    HWND main = run->Program().MainWindow();
    // The timer callback is a plain function pointer and cannot capture, so it reaches its results
    // through statics; these are reset because they outlive a repeated run.
    static std::vector<jux::test::WindowInfo> seen;
    static std::string shot;
    shot = Shot("about");
    seen.clear();
    // Looks at the dialog from inside its modal loop, then presses OK.
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Without this the timer would fire again every 200 ms.
        KillTimer(nullptr, id);
        seen = jux::test::ListWindows();
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_F1);
    });
    // Returns when the dialog has closed, so the timer has to be set beforehand.
    SendMessageW(main, WM_COMMAND, ID_ABOUT, 0);
    ASSERT_FALSE(seen.empty());
    std::set<std::u16string> texts;
    for (const auto& window : seen)
        texts.insert(window.text);
    EXPECT_TRUE(texts.count(u"Build: 2041"));
    EXPECT_TRUE(texts.count(u"Jux PDA"));
    std::u16string about;
    for (const auto& text : texts) {
        if (text.find(u"Thanks to All!") != std::u16string::npos)
            about = text;
    }
    EXPECT_NE(about.find(u"protocols_test_alpha protocol:\r\n The test team\r\n\r\nThanks to All!"),
              std::u16string::npos);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST(AboutText, WithoutPluginsGoesFromTheCreditsToTheThanks)
{
    std::string text = Utf8(CAboutDialog::BuildText(nullptr));
    // The tail is 18 characters long, 4 for the line breaks and 14 for the words, so this position
    // means that the text ends with it.
    EXPECT_EQ(text.rfind("\r\n\r\nThanks to All!"), text.size() - 18);
    EXPECT_EQ(text.find("protocol:"), std::string::npos);
    EXPECT_NE(text.find("Programming:\r\n"), std::string::npos);
}

}  // namespace
