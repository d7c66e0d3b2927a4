// The preferences in the real program, headless at 192 dpi, with the Vup
// and Jabber plug-ins beside the test plug-in: the first start without an
// account opens them at the Accounts page, where accounts are added and
// deleted (after a question). Screenshots go beside the test programs.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

using dialogtest::Later;

// Runs action from the first message loop in which ready() holds (a modal
// dialog that opens meanwhile).
void WhenReady(std::function<bool()> ready, std::function<void()> action, int tries = 100000)
{
    // Queues itself again until ready() holds. As each try runs from a message loop, the loop of a
    // modal dialog keeps it going too.
    Later([ready, action, tries] {
        // When the tries run out the action runs all the same, so it must cope with a window that
        // never appeared.
        if (ready() || tries <= 0) {
            action();
            return;
        }
        WhenReady(ready, action, tries - 1);
    });
}

// Compares the whole caption and returns null when no such button is visible, which is how the
// tests wait for a dialog.
HWND VisibleButton(const std::u16string& text)
{
    for (const auto& window : jux::test::ListWindows()) {
        if (window.text == text && window.className == u"BUTTON" && window.visible)
            return window.hwnd;
    }
    return nullptr;
}

// Taps the middle of the button in screen coordinates and then handles the messages that follow,
// so the effects are visible on return.
void Click(HWND button)
{
    RECT r{};
    GetWindowRect(button, &r);
    jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    jux::test::RunUntilIdle();
}

class ProgramPrefsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Must come before the program creates its first window.
        jux::test::UseHeadlessScreen("480x640@192");
    }
    void SetUp() override
    {
        fs::path from(JUX_TEST_PROGRAM_FOLDER);
        for (const char* plugin : {"Vup", "Jabber"}) {
            // A plug-in that is not there is skipped without an error.
            if (fs::exists(from / "Protos" / plugin))
                fs::copy(from / "Protos" / plugin, folder.Path() + "Protos/" + plugin, fs::copy_options::recursive);
        }
    }
    CProgram& Program() { return run->Program(); }
    std::vector<std::string> AccountProtocols()
    {
        std::vector<std::string> names;
        CProtocolsManager* protocols = Program().Protocols();
        // An account's position in the list is not its number, so GetAccountNo translates it
        // first.
        for (int i = 0; i < protocols->GetAccountCount(); ++i)
            names.push_back(Utf8(protocols->GetAccountProtocol(protocols->GetAccountNo(i)).name));
        return names;
    }

    TempProgramFolder folder;
    // Declared after folder and so destroyed before it: the program ends while its files still
    // exist. It is null until a test creates it.
    std::unique_ptr<ProgramRun> run;
};

TEST_F(ProgramPrefsTest, FirstStartOpensAccountsWhereAccountsAreAddedAndDeleted)
{
    run = std::make_unique<ProgramRun>(folder, true);
    std::vector<int> rows;
    std::vector<std::vector<std::string>> accounts;
    std::u16string question;
    bool shown = false;
    // Queued before Start, because the preferences open during start-up and the steps have to run
    // from the dialog's own message loop.
    WhenReady([] { return VisibleButton(u"Add") != nullptr; }, [&] {
        HWND add = VisibleButton(u"Add");
        // Leaves only this lambda; shown then stays false, and the wait after Start reports it.
        ASSERT_TRUE(add);
        shown = true;
        HWND list = GetDlgItem(GetParent(add), 1000);
        rows.push_back(ListView_GetItemCount(list));
        // Names the protocol for the next click on Add, so it is set before each click and cleared
        // afterwards.
        run->choose = "Vup";
        Click(add);
        run->choose = "Jabber";
        Click(add);
        run->choose.clear();
        rows.push_back(ListView_GetItemCount(list));
        accounts.push_back(AccountProtocols());
        jux::test::SaveScreenshot("program_prefs_accounts_192.png");
        // The last row is selected; "No" keeps it, "Yes" deletes it.
        WhenReady([] { return VisibleButton(u"No") != nullptr; }, [&] {
            HWND no = VisibleButton(u"No");
            // The question is read while its window is still open, since the click on "No" closes
            // it.
            for (const auto& window : jux::test::ListWindows()) {
                if (window.visible && window.text.find(u"Delete the account") != std::u16string::npos)
                    question = window.text;
            }
            Click(no);
        });
        // The answer is queued above before this click, because the click opens a modal question
        // and would otherwise wait with nobody to answer it.
        Click(VisibleButton(u"Delete"));
        rows.push_back(ListView_GetItemCount(list));
        // The same order as before, this time with the answer that deletes.
        WhenReady([] { return VisibleButton(u"Yes") != nullptr; }, [&] { Click(VisibleButton(u"Yes")); });
        Click(VisibleButton(u"Delete"));
        rows.push_back(ListView_GetItemCount(list));
        accounts.push_back(AccountProtocols());
        jux::test::PressKey(VK_TSOFT2);  // Cancel does not undo either
    });
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(RunUntil([&] { return shown; }));
    jux::test::RunUntilIdle();
    // The list is empty at first, has two rows after both additions, still two after "No" and one
    // after "Yes".
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 2, 1}));
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0], (std::vector<std::string>{"Vup", "Jabber"}));
    // Jabber was added last and so was the selected row, which leaves Vup.
    EXPECT_EQ(accounts[1], (std::vector<std::string>{"Vup"}));
    EXPECT_NE(question.find(u"Jabber"), std::u16string::npos);
    // Read again after Cancel has closed the dialog, to show that the deletion stayed in force.
    EXPECT_EQ(AccountProtocols(), (std::vector<std::string>{"Vup"}));
}

}  // namespace
