// The name dialog run modally on the memory-only screen, answered from a timer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CNewGroupDialog.h"
#include "ClPopupMenus.h"
#include "jux/TestScreen.h"

namespace {

// A timer callback is a plain function without a context argument, so the handler and its call
// count are kept in globals.
std::function<void(HWND)> g_answer;
int g_calls = 0;

// Runs from the dialog's message loop. Ticks before the dialog exists are not counted, and the
// count goes up before the handler runs, so the handler sees 1 the first time. After three answers
// the timer stops.
void Answer(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = jux::test::FindWindowByText(u"New group");
    if (!dialog)
        return;
    ++g_calls;
    g_answer(dialog);
    if (g_calls >= 3)
        KillTimer(hwnd, id);
}

int RunDialog(CNewGroupDialog& dialog, HWND parent, std::function<void(HWND)> answer)
{
    g_answer = std::move(answer);
    g_calls = 0;
    // DoModal returns only when the dialog has closed, so the timer must be running before it
    // starts.
    SetTimer(parent, 77, 50, &Answer);
    int result = dialog.DoModal();
    // The dialog may close before the third answer. The handlers capture locals of the test by
    // reference, so the timer must end here.
    KillTimer(parent, 77);
    return result;
}

class NameDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        jux::test::UseHeadlessScreen("240x320@96");
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"NameDialogParent";
        // The result is not checked: the class is not unregistered in TearDown, and each test
        // comes through here again.
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"NameDialogParent", u"parent", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        jux::test::RunUntilIdle();
    }
    HWND parent = nullptr;
};

TEST_F(NameDialogTest, RenameShowsTheCurrentNameAndOkReturnsTheNewOne)
{
    CNewGroupDialog dialog(parent);
    dialog.name = CJuxString(u"Friends");
    std::u16string shown;
    int result = RunDialog(dialog, parent, [&](HWND d) {
        WCHAR text[300] = {};
        GetDlgItemTextW(d, CNewGroupDialog::NameEdit, text, 300);
        shown = text;
        SetDlgItemTextW(d, CNewGroupDialog::NameEdit, u"Mates");
        // Posted, not sent, so the handler finishes before the dialog acts on it.
        PostMessageW(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, u"Friends");
    EXPECT_EQ(std::u16string(dialog.GetName()), u"Mates");
}

TEST_F(NameDialogTest, EmptyNameKeepsTheDialogOpenAndLongNamesAreCut)
{
    CNewGroupDialog dialog(parent);
    int okWhileEmpty = 0;
    int result = RunDialog(dialog, parent, [&](HWND d) {
        // The first answer confirms an empty name. The long name can only be entered if the dialog
        // is still there for a second answer, so a dialog that closed early would fail the length
        // check.
        if (g_calls == 1) {
            SetDlgItemTextW(d, CNewGroupDialog::NameEdit, u"");
            PostMessageW(d, WM_COMMAND, IDOK, 0);
            ++okWhileEmpty;
        } else {
            SetDlgItemTextW(d, CNewGroupDialog::NameEdit, std::u16string(300, u'x').c_str());
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(okWhileEmpty, 1);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetName().GetLength(), CNewGroupDialog::MaxName);
}

TEST_F(NameDialogTest, CancelKeepsTheName)
{
    CNewGroupDialog dialog(parent);
    int result = RunDialog(dialog, parent, [&](HWND d) {
        SetDlgItemTextW(d, CNewGroupDialog::NameEdit, u"ignored");
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    // No name was set before, so the default remains and the typed text is dropped.
    EXPECT_EQ(std::u16string(dialog.GetName()), u"New group");
}

TEST(MenuItemText, ReplacesTheTextOfTheItemWithThatCommand)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 5, u"Open");
    AppendMenuW(menu, MF_STRING, 6, u"Save");
    EXPECT_TRUE(SetMenuItemText(menu, 6, u"Save as"));
    // No language pack here: the fallback text.
    EXPECT_TRUE(SetMenuItemLangText(menu, 5, 999, u"Open file"));
    // No item has command 7, so nothing is replaced and the call reports failure.
    EXPECT_FALSE(SetMenuItemText(menu, 7, u"none"));
    WCHAR text[32] = {};
    GetMenuStringW(menu, 5, text, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"Open file");
    GetMenuStringW(menu, 6, text, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"Save as");
    // The menu belongs to no window that would destroy it.
    DestroyMenu(menu);
}

}  // namespace
