// The smilies bar (fill, recent smileys first, trimming, taps and keys) and
// the smiley picker (grid and compact mode, the remembered choice).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CSelectSmiliesDialog.h"
#include "CSmiliesBar.h"
#include "CSmileySet.h"
#include "HIDPI.h"
#include "MsgWindowMessages.h"
#include "SmileyFolder.h"
#include "jux/TestScreen.h"

using namespace AlertsTest;

namespace {

std::vector<int> g_chosen;

LRESULT ParentProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SMILEY_CHOSEN)
        g_chosen.push_back(static_cast<int>(wParam));
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Eight 19-pixel smileys and a wide one (index 8, 50 x 30).
class SmileysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jux::test::UseHeadlessScreen("240x320@96");
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96;
        folder = new ProgramFolder;
        std::string define;
        for (int i = 0; i < 9; ++i) {
            define += ":s" + std::to_string(i) + ":,(s" + std::to_string(i) + ")\n";
            const bool wide = i == 8;
            folder->WriteSmiley("Jux PDA smilies", "s" + std::to_string(10 + i) + ".gif",
                                MakeGif(wide ? 50 : 19, wide ? 30 : 19, {{0, 0, 4, 4, 1}}));
        }
        folder->Write("Smilies/Jux PDA smilies/_define.ini", define);
        dir = new CJuxString(folder->Dir());
        appearance = new CAppearanceManager(nullptr, dir);
        appearance->GetSmileySet()->WaitRendered();
        animation = new CAnimationManager;
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"SmileysTestParent";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite()
    {
        delete animation;
        delete appearance;
        delete dir;
        delete folder;
    }
    void SetUp() override
    {
        g_chosen.clear();
        parent = CreateWindowExW(0, u"SmileysTestParent", u"", WS_VISIBLE, 0, 100, 240, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    void TearDown() override
    {
        bar.reset();
        DestroyWindow(parent);
        jux::test::RunUntilIdle();
    }
    std::vector<int> Shown()
    {
        std::vector<int> shown;
        for (int i = 0; i < bar->GetCount(); ++i)
            shown.push_back(bar->GetSmileyAt(i));
        return shown;
    }
    void MakeBar(int width)
    {
        bar = std::make_unique<CSmiliesBar>(parent, RECT{0, 0, width + 2, 25});
        bar->Fill();
    }

    static ProgramFolder* folder;
    static CJuxString* dir;
    static CAppearanceManager* appearance;
    static CAnimationManager* animation;
    HWND parent = nullptr;
    std::unique_ptr<CSmiliesBar> bar;
};

ProgramFolder* SmileysTest::folder = nullptr;
CJuxString* SmileysTest::dir = nullptr;
CAppearanceManager* SmileysTest::appearance = nullptr;
CAnimationManager* SmileysTest::animation = nullptr;

TEST_F(SmileysTest, FillShowsTheFirstSmileysThatFit)
{
    // 200 px: five 39-px cells leave 4 px, and the sixth is still counted.
    MakeBar(200);
    ASSERT_EQ(bar->GetClientWidth(), 200);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(bar->NeedsFill());
    // Cells of 38 px from x = 1 with 1 px between; each smiley centred in its cell.
    RECT second{};
    GetWindowRect(bar->GetWindowAt(1), &second);
    POINT origin{0, 0};
    ClientToScreen(*bar, &origin);
    EXPECT_EQ(second.left - origin.x, 1 + 38 + 1 + (38 - 19) / 2);
    EXPECT_EQ(second.top - origin.y, (bar->GetClientHeight() - 19) / 2);
}

TEST_F(SmileysTest, RecentSmileysEnterAtTheLeftAndPushTheLastOnesOut)
{
    MakeBar(110);  // three cells: the third brings the room below 0
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    bar->AddRecent(1);  // already there: nothing moves
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    SetFocus(*bar);  // selects the first
    EXPECT_EQ(bar->GetSelected(), 0);
    jux::test::PressKey(VK_RIGHT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(bar->GetSelected(), 1);
    bar->AddRecent(7);
    EXPECT_EQ(Shown(), (std::vector<int>{7, 0, 1}));
    EXPECT_EQ(bar->GetSelected(), 0);  // the new one is selected
    // Narrowing deletes smileys at the right end; a selection there is cleared.
    jux::test::PressKey(VK_RIGHT);
    jux::test::PressKey(VK_RIGHT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(bar->GetSelected(), 2);
    bar->Resize(60, 25);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Shown(), (std::vector<int>{7, 0}));
    EXPECT_EQ(bar->GetSelected(), -1);
}

TEST_F(SmileysTest, TapsAndEnterReportTheSmileyToTheParent)
{
    MakeBar(200);
    jux::test::RunUntilIdle();
    POINT p{1 + 39 * 2 + 10, 12};  // inside the third cell
    ClientToScreen(*bar, &p);
    HWND hit = WindowFromPoint(p);
    EXPECT_TRUE(hit == bar->GetWindowAt(2) || hit == static_cast<HWND>(*bar)) << hit;
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_chosen, (std::vector<int>{2}));
    EXPECT_EQ(bar->GetSelected(), 2);
    jux::test::PressKey(VK_LEFT);
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_chosen, (std::vector<int>{2, 1}));
    // Past the last cell nothing is chosen.
    bar->Resize(300, 25);
    p = POINT{290, 12};
    ClientToScreen(*bar, &p);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(g_chosen.size(), 2u);
    // A set change clears the bar and refills it when shown again.
    SendMessageW(*bar, WM_SMILIES_CHANGED, 0, 0);
    EXPECT_EQ(bar->GetCount(), 0);
    SendMessageW(*bar, WM_SMILIES_CHANGED, 1, 0);
    EXPECT_TRUE(bar->NeedsFill());
    bar->Show(0);
    bar->Show(1);
    jux::test::RunUntilIdle();
    EXPECT_GT(bar->GetCount(), 0);
}

// Answers the picker from inside its modal loop.
struct PickerScript {
    static inline std::vector<UINT> keys;
    static inline std::vector<RECT> rects;
    static void Run(HWND, UINT, UINT_PTR id, DWORD)
    {
        KillTimer(nullptr, id);
        HWND dialog = GetActiveWindow();
        rects.clear();
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            for (HWND smiley = GetWindow(child, GW_CHILD); smiley; smiley = GetWindow(smiley, GW_HWNDNEXT)) {
                RECT r{};
                GetClientRect(smiley, &r);
                rects.push_back(r);
            }
        }
        for (UINT key : keys)
            jux::test::PressKey(key);
    }
};

int RunPicker(HWND parent, bool compact, std::vector<UINT> keys)
{
    PickerScript::keys = std::move(keys);
    SetTimer(nullptr, 0, 50, &PickerScript::Run);
    CSelectSmiliesDialog dialog(parent, compact);
    return dialog.DoModal();
}

TEST_F(SmileysTest, PickerRemembersTheLastChoiceAndCancelKeepsIt)
{
    CSelectSmiliesDialog::SetLastChosen(0);
    EXPECT_EQ(RunPicker(parent, false, {VK_RIGHT, VK_RIGHT, VK_RETURN}), 1);
    EXPECT_EQ(CSelectSmiliesDialog::LastChosen(), 2);
    // Grid cells are all as large as the largest smiley; the windows keep their own size.
    EXPECT_EQ(PickerScript::rects.size(), 9u);
    // Opens on the last choice; Cancel keeps it.
    EXPECT_EQ(RunPicker(parent, false, {VK_RIGHT, VK_ESCAPE}), 2);
    EXPECT_EQ(CSelectSmiliesDialog::LastChosen(), 2);
    EXPECT_EQ(RunPicker(parent, true, {VK_RIGHT, VK_RETURN}), 1);
    EXPECT_EQ(CSelectSmiliesDialog::LastChosen(), 3);
    // An index the set does not have opens on the first smiley.
    CSelectSmiliesDialog::SetLastChosen(40);
    EXPECT_EQ(RunPicker(parent, true, {VK_RETURN}), 1);
    EXPECT_EQ(CSelectSmiliesDialog::LastChosen(), 0);
}

}  // namespace
