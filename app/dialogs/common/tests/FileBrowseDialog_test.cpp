// The file browser over a temporary folder: its rows in order with hidden
// entries as set, folders entered and left, opening a file, and saving with
// the filter's extension and a question before a file is replaced.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CFileBrowseDialog.h"
#include "CommonDialogIds.h"
#include "CommonDialogTest.h"
#include "SoftKeyText.h"

using commondlg::Scripted;
using commondlg::TempFolder;
using commondlg::TopWindow;
using dialogtest::DlgItemText;
using dialogtest::Later;

namespace {

using Browser = Scripted<CFileBrowseDialog>;

// Each test gets its own sample folder and a browser that opens in it. The result path and the
// "Show All Files" setting are static and carry over between dialogs, so SetUp sets the first and
// TearDown checks that the second is off again.
class FileBrowser : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        MakeAppearance();
        // Must come before the resize, which needs an existing b.ini.
        commondlg::FillSampleFolder(dir);
        // Far beyond 32 bits, without using the disk.
        std::filesystem::resize_file(dir.Path() + "b.ini", (5ull << 30) + 1);
        // last.ini does not exist; just its folder is used, as the place where the browser opens.
        CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"last.ini").c_str()));
    }
    void TearDown() override
    {
        // ADD_FAILURE does not return, so the base class still gets its TearDown.
        if (CFileBrowseDialog::GetShowAllFiles())
            ADD_FAILURE() << "a test left \"Show All Files\" on";
        dialogtest::DialogTest::TearDown();
    }

    // Each row as "name|size".
    static std::vector<std::u16string> Rows(Browser& d)
    {
        HWND list = d.Item(IDC_BROWSE_LIST);
        std::vector<std::u16string> rows;
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            // Cleared for each row, so a folder without a size text reads as "Alpha|".
            WCHAR name[MAX_PATH] = {}, size[32] = {};
            ListView_GetItemText(list, i, 0, name, MAX_PATH);
            ListView_GetItemText(list, i, 1, size, 32);
            rows.push_back(std::u16string(name) + u"|" + size);
        }
        return rows;
    }
    // Selects and focuses the row by message, without a tap or a key.
    static void Select(Browser& d, int row)
    {
        ListView_SetItemState(d.Item(IDC_BROWSE_LIST), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static int Folders(Browser& d) { return static_cast<int>(SendMessageW(d.Item(IDC_BROWSE_FOLDERS), CB_GETCOUNT, 0, 0)); }

    // Deleted with the fixture object, after TearDown.
    TempFolder dir;
};

}  // namespace

TEST_F(FileBrowser, ListsTheLastFolderInOrderWithHiddenEntriesOnlyWhenAsked)
{
    Browser browser(nullptr, u"*.ini;*.txt;", true);
    browser.script = [&](Browser& d) {
        EXPECT_EQ(d.GetCurrentFolder(), dir.Wide());
        // 'Z' has a lower code unit than 'a', so Z.ini comes first. b.ini has 5 * 1024 MB plus one
        // byte; with the low 32 bits of its size alone it would show 1024.00M.
        EXPECT_EQ(Rows(d), (std::vector<std::u16string>{u"Alpha|", u"sub|", u"Z.ini|1", u"a.ini|1.00K",
                                                        u"b.ini|5120.00M"}));
        EXPECT_EQ(d.GetFolderCount(), 2);
        EXPECT_EQ(d.GetSelectedRow(), 0);
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Open");
        EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 1), u"Menu");
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_BROWSE_UP)));

        // The second filter.
        SendMessageW(d.Item(IDC_BROWSE_FILTER), CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL sends no notification to the dialog, so the test sends the one a user's
        // choice would cause.
        d.Command(IDC_BROWSE_FILTER, CBN_SELENDOK);
        EXPECT_EQ(Rows(d), (std::vector<std::u16string>{u"Alpha|", u"sub|", u"notes.txt|3"}));

        d.Command(IDM_BROWSE_SHOW_ALL);
        // '.' sorts before the letters, which puts .cache first. The file .secret.ini stays out
        // because the second filter is still "*.txt".
        EXPECT_EQ(Rows(d), (std::vector<std::u16string>{u".cache|", u"Alpha|", u"sub|", u"notes.txt|3"}));
        SendMessageW(d.Item(IDC_BROWSE_FILTER), CB_SETCURSEL, 0, 0);
        d.Command(IDC_BROWSE_FILTER, CBN_SELENDOK);
        // Three folders now fill rows 0 to 2, so the files start at row 3.
        EXPECT_EQ(Rows(d)[3], u".secret.ini|3");
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(d.GetMenuBar(), SHCMBM_GETSUBMENU, 0, IDM_BROWSE_MENU));
        EXPECT_TRUE(GetMenuState(menu, IDM_BROWSE_SHOW_ALL, MF_BYCOMMAND) & MF_CHECKED);
        // Has to be switched off here: the setting would outlast this dialog, and TearDown reports
        // it.
        d.Command(IDM_BROWSE_SHOW_ALL);
        EXPECT_FALSE(GetMenuState(menu, IDM_BROWSE_SHOW_ALL, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_EQ(Rows(d).size(), 5u);

        d.Command(IDM_BROWSE_DETAILS_VIEW);
        // LVS_TYPEMASK leaves only the view bits of the style to compare.
        EXPECT_EQ(GetWindowLongW(d.Item(IDC_BROWSE_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
        // Lets the new view be drawn before the screenshot.
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("file_browser").c_str()));
        d.Command(IDM_BROWSE_LIST_VIEW);
        EXPECT_EQ(GetWindowLongW(d.Item(IDC_BROWSE_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_LIST);
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
}

TEST_F(FileBrowser, OpenEntersFoldersGoesUpAndEndsWithTheChosenFile)
{
    Browser browser(nullptr, u"*.ini;", true);
    browser.script = [&](Browser& d) {
        // The depth of the temporary folder differs between machines, so the test compares with
        // this count and not a fixed number.
        int levels = Folders(d);
        Select(d, 1);  // "sub"
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_BROWSE_NAME), u"");
        d.Command(IDM_BROWSE_OPEN);
        EXPECT_EQ(d.GetCurrentFolder(), dir.Wide() + u"sub/");
        EXPECT_EQ(Folders(d), levels + 1);
        // Folder-list entry 1 is the first component of the path.
        SendMessageW(d.Item(IDC_BROWSE_FOLDERS), CB_SETCURSEL, 1, 0);
        d.Command(IDC_BROWSE_FOLDERS, CBN_SELENDOK);
        // Searching from index 1 skips the leading '/': "/tmp/x/" gives "/tmp/".
        std::u16string top = dir.Wide().substr(0, dir.Wide().find(u'/', 1) + 1);
        EXPECT_EQ(d.GetCurrentFolder(), top);
        // "^" goes back to the root, where it is disabled.
        d.Command(IDC_BROWSE_UP, BN_CLICKED);
        // One step up is enough, since the folder before had a single component.
        EXPECT_EQ(d.GetCurrentFolder(), u"/");
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_BROWSE_UP)));
        // The menu command can still be sent while the button is disabled, and must leave the root
        // as it is.
        d.Command(IDM_BROWSE_UP);
        EXPECT_EQ(d.GetCurrentFolder(), u"/");

        // Back in the folder, a file row ends the dialog.
        CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"x").c_str()));
        d.Command(IDM_BROWSE_REFRESH);
        EXPECT_EQ(d.GetCurrentFolder(), u"/");  // a refresh stays where it is
        SendMessageW(d.Item(IDC_BROWSE_FOLDERS), CB_SETCURSEL, 0, 0);
        std::u16string rest = dir.Wide().substr(1);
        // Walks down again one component at a time: "tmp/x/" enters "tmp", then "x", and stops
        // when no '/' is left.
        for (size_t at; (at = rest.find(u'/')) != std::u16string::npos; rest = rest.substr(at + 1)) {
            std::u16string name = rest.substr(0, at);
            // Read anew on each level, as the row of a name depends on what else the folder holds.
            std::vector<std::u16string> rows = Rows(d);
            auto found = std::find(rows.begin(), rows.end(), name + u"|");
            // On failure this returns from the script only. The dialog is then still open, so
            // Scripted cancels it and DoModal returns.
            ASSERT_NE(found, rows.end()) << std::string(name.begin(), name.end());
            int row = static_cast<int>(found - rows.begin());
            Select(d, row);
            d.Command(IDM_BROWSE_OPEN);
        }
        EXPECT_EQ(d.GetCurrentFolder(), dir.Wide());
        // Row 3 follows Alpha, sub and Z.ini.
        Select(d, 3);  // "a.ini"
        EXPECT_EQ(DlgItemText(d.GetHwnd(), IDC_BROWSE_NAME), u"a.ini");
        d.Command(IDM_BROWSE_OPEN);
    };
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(std::u16string(CFileBrowseDialog::GetResultPath().GetUnits()), dir.Wide() + u"a.ini");
}

TEST_F(FileBrowser, SaveAddsTheExtensionAndAsksBeforeReplacingAFile)
{
    struct Case {
        const char16_t* typed;
        const char16_t* answer;  // to the question; null: no question
        // What DoModal returns. IDCANCEL marks a case whose Open command must leave the dialog up.
        int result;
        // The chosen name inside the sample folder; null when there is no path to check.
        const char16_t* path;
    };
    // The extension test is case-sensitive, so "colors.INI" gets another ".ini". "a" becomes
    // "a.ini", which exists and brings up the question.
    const Case cases[] = {
        {u"colors", nullptr, IDOK, u"colors.ini"},
        {u"colors.INI", nullptr, IDOK, u"colors.INI.ini"},
        {u"a", u"No", IDCANCEL, nullptr},  // stays open until cancelled
        {u"a.ini", u"Yes", IDOK, u"a.ini"},
    };
    for (const Case& c : cases) {
        // An earlier case that ended with OK has changed the static path, so it is set again.
        CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"last.ini").c_str()));
        Browser browser(nullptr, u"*.ini;", false);
        bool asked = false;
        browser.script = [&](Browser& d) {
            HWND dlg = d.GetHwnd();
            // Save mode opens with the filter's pattern in the name field, not with the last
            // file's name.
            EXPECT_EQ(DlgItemText(dlg, IDC_BROWSE_NAME), u"*.ini");
            EXPECT_TRUE(d.IsSaveKey());
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Save");
            // A folder row makes the key "Open"; the name field makes it "Save" again.
            Select(d, 1);
            EXPECT_FALSE(d.IsSaveKey());
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Open");
            d.Command(IDC_BROWSE_NAME, EN_SETFOCUS);
            EXPECT_EQ(SoftKeyText(d.GetMenuBar(), 0), u"Save");

            SetDlgItemTextW(dlg, IDC_BROWSE_NAME, c.typed);
            if (c.answer) {
                // Prepared before the command, because the question holds that command up until a
                // button is clicked.
                Later([&] {
                    // The text names a.ini even when only "a" was typed: the extension is added
                    // before the file is looked for.
                    asked = jux::test::FindWindowByText(u"a.ini already exists.\nDo you want to replace it?") != nullptr;
                    if (HWND button = jux::test::FindWindowByText(c.answer, u"BUTTON"))
                        SendMessageW(button, BM_CLICK, 0, 0);
                });
            }
            d.Command(IDM_BROWSE_OPEN);
            // After "No" the dialog must still be open, and the script closes it itself.
            EXPECT_EQ(d.Ended(), c.result == IDOK);
            if (c.result == IDCANCEL)
                d.Command(IDCANCEL);
        };
        if (c.typed == std::u16string(u"colors")) {
            // The first case also shows the dialog in save mode.
            auto script = browser.script;
            // script is captured by value because the local copy ends with this block, before
            // DoModal runs. Calling browser.script instead would make the new script call itself.
            browser.script = [&, script](Browser& d) {
                jux::test::RunUntilIdle();
                EXPECT_TRUE(jux::test::SaveScreenshot(commondlg::Shot("file_browser_save").c_str()));
                script(d);
            };
        }
        EXPECT_EQ(browser.DoModal(), c.result) << std::string(c.typed, c.typed + 1);
        // Catches both a missing question and one asked for a new file.
        EXPECT_EQ(asked, c.answer != nullptr);
        if (c.path) {
            EXPECT_EQ(std::u16string(CFileBrowseDialog::GetResultPath().GetUnits()), dir.Wide() + c.path);
        }
    }
    // A typed folder name opens the folder; an empty name does nothing.
    Browser browser(nullptr, u"*.ini;", false);
    browser.script = [&](Browser& d) {
        SetDlgItemTextW(d.GetHwnd(), IDC_BROWSE_NAME, u"sub");
        d.Command(IDM_BROWSE_OPEN);
        // An existing folder's name wins over saving: no "sub.ini" is written and the dialog goes
        // on.
        EXPECT_EQ(d.GetCurrentFolder(), dir.Wide() + u"sub/");
        SetDlgItemTextW(d.GetHwnd(), IDC_BROWSE_NAME, u"");
        d.Command(IDM_BROWSE_OPEN);
        EXPECT_TRUE(IsWindow(d.GetHwnd()));
    };
    // The script leaves the dialog open, so Scripted ends it with IDCANCEL.
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
}

TEST_F(FileBrowser, AVanishedFolderFallsBackToTheRoot)
{
    // The sample folder has no "gone", so the remembered folder cannot be opened.
    CFileBrowseDialog::SetResultPath(CJuxString((dir.Wide() + u"gone/file.ini").c_str()));
    Browser browser(nullptr, u"*.ini;", true);
    browser.script = [](Browser& d) {
        EXPECT_EQ(d.GetCurrentFolder(), u"/");
        // The folder list then holds the root alone, with no entry left from the missing path.
        EXPECT_EQ(Folders(d), 1);
    };
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
}
