// Runs at 192 dpi, and as app_dialogs_96dpi_test at 96 dpi; the screenshot
// of a picture grid in a dialog is saved for each density.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jux/TestScreen.h>

#include "AppBackground.h"
#include "CAppModalDialog.h"
#include "CAppearanceManager.h"
#include "CListImageCtrl.h"
#include "CServicesManager.h"
#include "DialogTestSupport.h"
#include "HIDPI.h"
#include "SoftKeyText.h"

#ifndef JUX_TEST_SCREEN
// Used when the build names no screen of its own.
#define JUX_TEST_SCREEN "480x640@192"
#endif

namespace {

constexpr UINT kRunScript = WM_APP + 1;
constexpr int kDialog = 100;
constexpr int kApplyMenu = 137;
constexpr int kDoneMenu = 140;

// Skin pictures in a grid, as the program's pickers show them.
class PictureGrid : public CListImageCtrl {
public:
    // The sizes are scaled once, at construction. The appearance manager is borrowed and must
    // outlive the grid.
    PictureGrid(HWND parent, CAppearanceManager* appearance, int count)
        : CListImageCtrl(nullptr, parent, count, HIDPI_ScaleX(16), HIDPI_ScaleY(16), HIDPI_ScaleX(6),
                         HIDPI_ScaleY(6)),
          m_appearance(appearance) {}

protected:
    void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context) override {
        m_appearance->DrawImage(static_cast<unsigned>(index), context->hdc, cell.left, cell.top, cell.right,
                                cell.bottom, true, 255);
    }
    HBRUSH GetBkBrush() override { return GetAppBackgroundBrush(); }

private:
    CAppearanceManager* m_appearance;
};

// Runs a test's script from inside the modal loop: OnInitDialog posts kRunScript and DialogProc
// answers it by calling the script. The script must be set before DoModal and has to end the
// dialog, or DoModal does not return.
class TestDialog : public CAppModalDialog {
public:
    explicit TestDialog(int menu) : CAppModalDialog(nullptr, kDialog, menu, 0) {}

    std::function<void(TestDialog&)> script;
    std::function<void(TestDialog&)> onInit;
    // The save argument of each exchange in order: 0 for loading, 1 for storing.
    std::vector<int> exchanges;
    int storeResult = 1;

    void OnInitDialog() override {
        // The base goes first, so onInit finds the window and its soft-key bar ready.
        CAppModalDialog::OnInitDialog();
        if (onInit) {
            onInit(*this);
        }
        // Posted instead of called, so the script starts after initialisation has finished.
        PostMessageW(GetHwnd(), kRunScript, 0, 0);
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            script(*this);
            return 1;
        }
        return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
    }
    int DoDataExchange(int save) override {
        exchanges.push_back(save);
        // storeResult 0 plays a failed store; loading succeeds regardless.
        return save ? storeResult : 1;
    }
    // Sent, not posted, so the command has been handled when this returns.
    void Command(int id) { SendMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

using AppDialog = dialogtest::DialogTest;

// Opening loads once, which gives the leading 0 in each row. OK and Apply add a 1, and Apply
// leaves the dialog open: two Applies and a Cancel record 0, 1, 1. Cancel adds nothing.
TEST_F(AppDialog, SoftKeyCommandsOkCancelAndApply) {
    const struct {
        std::vector<int> commands;
        int stores;
        int result;
        std::vector<int> exchanges;
    } cases[] = {
        {{IDOK}, 1, IDOK, {0, 1}},
        {{IDOK, IDCANCEL}, 0, IDCANCEL, {0, 1}},  // storing failed: still open
        {{IDCANCEL}, 1, IDCANCEL, {0}},
        {{CAppModalDialog::kApplyCommand, CAppModalDialog::kApplyCommand, IDCANCEL}, 1, IDCANCEL, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        TestDialog dialog(kApplyMenu);
        dialog.storeResult = c.stores;
        dialog.script = [&](TestDialog& d) {
            for (int id : c.commands) {
                d.Command(id);
            }
        };
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.exchanges, c.exchanges);
    }
}

TEST_F(AppDialog, SoftKeysReachTheDialog) {
    TestDialog dialog(kApplyMenu);
    dialog.script = [](TestDialog&) {
        jux::test::PressKey(VK_TSOFT1);  // Apply
        // Lets Apply be handled before the second key is pressed, so the store is recorded while
        // the dialog is open.
        jux::test::RunUntilIdle();
        jux::test::PressKey(VK_TSOFT2);  // Cancel
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.exchanges, (std::vector<int>{0, 1}));
}

TEST_F(AppDialog, CaptionsComeFromTheLanguageTexts) {
    struct Seen {
        std::u16string left, right;
    };
    // Opens a dialog with the given menu, reads both captions from inside its loop and cancels it.
    auto captions = [](int menu) {
        Seen seen;
        TestDialog dialog(menu);
        dialog.script = [&](TestDialog& d) {
            seen = {SoftKeyText(d.GetMenuBar(), 0), SoftKeyText(d.GetMenuBar(), 1)};
            d.Command(IDCANCEL);
        };
        dialog.DoModal();
        return seen;
    };
    // Has to run before MakeAppearance, since it checks the captions shown without language texts.
    Seen without = captions(kApplyMenu);
    EXPECT_EQ(without.left, u"???");  // no appearance manager, no texts
    EXPECT_EQ(without.right, u"???");
    MakeAppearance();
    Seen apply = captions(kApplyMenu);
    EXPECT_EQ(apply.left, u"Apply");
    EXPECT_EQ(apply.right, u"Cancel");
    // This menu shows the placeholder even with the texts loaded.
    Seen other = captions(kDoneMenu);
    EXPECT_EQ(other.left, u"???");
    EXPECT_EQ(other.right, u"???");
}

TEST_F(AppDialog, BackgroundIsTheSkinOrTheSystemColour) {
    // Built before the appearance manager exists, so it falls back to the system colour.
    TestDialog plain(kDoneMenu);
    EXPECT_EQ(plain.GetBkBrush(), GetSysColorBrush(COLOR_WINDOW));
    MakeAppearance();
    TestDialog skinned(kDoneMenu);
    EXPECT_EQ(skinned.GetBkBrush(), m_appearance->GetBackgroundBrush(0));
}

TEST_F(AppDialog, ScreenshotOfAPictureGridInADialog) {
    MakeAppearance();
    // Declared outside the callback and ahead of the dialog, so the grid outlives the modal run
    // and its selection can be checked afterwards.
    std::unique_ptr<PictureGrid> grid;
    TestDialog dialog(kApplyMenu);
    dialog.onInit = [&](TestDialog& d) {
        RECT client{};
        GetClientRect(d.GetHwnd(), &client);
        HWND label = GetDlgItem(d.GetHwnd(), 1001);
        RECT labelRect{};
        GetWindowRect(label, &labelRect);
        // The label's bottom edge is in screen coordinates and is converted to the dialog's before
        // the grid is placed under it.
        POINT below{0, labelRect.bottom};
        ScreenToClient(d.GetHwnd(), &below);
        // Down to the soft-key bar, which lies over the dialog's bottom.
        RECT barRect{};
        GetWindowRect(d.GetMenuBar(), &barRect);
        POINT barTop{0, barRect.top};
        ScreenToClient(d.GetHwnd(), &barTop);
        // An empty bar rectangle means there is no bar to avoid, and the client bottom is used.
        // Otherwise the higher edge wins: client bottom 600 and bar top 560 give 560.
        int bottom = barRect.bottom > barRect.top ? std::min<int>(client.bottom, barTop.y) : client.bottom;
        int margin = HIDPI_ScaleX(4);
        grid = std::make_unique<PictureGrid>(d.GetHwnd(), m_appearance.get(), 69);
        // A failure here leaves just this callback; the script is still posted and closes the
        // dialog.
        ASSERT_EQ(grid->Create(WS_VISIBLE,
                               RECT{margin, below.y + margin, client.right - margin, bottom - margin}),
                  1);
        grid->SetSelectImage(14);
    };
    dialog.script = [&](TestDialog& d) {
        // Lets pending painting finish before the picture is taken.
        jux::test::RunUntilIdle();
        // The density in the name keeps the 96 and 192 dpi runs from overwriting each other's
        // picture.
        std::string name = std::string("modal_grid_") + std::to_string(g_HIDPI_LogPixelsX) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str()));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(grid->GetSelectImage(), 14);
}

}  // namespace
