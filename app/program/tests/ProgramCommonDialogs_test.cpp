// The common dialogs in the real program, started headless at 192 dpi in a
// temporary program folder: the history viewer's "Save as..." chooses its
// file in the file browser (asking before it replaces one), the colour-scheme
// editor saves a colour file that the appearance manager reads back as a
// skin's scheme, the font dialog picks a font, and the preferences' pages
// open the editor, the file browser and the font dialog. Each dialog's
// screenshot is kept in JUX_SHOTS_DIR when it is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <commctrl.h>

#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CFileBrowseDialog.h"
#include "CFontDialog.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CMsgSettingsSheet.h"
#include "CMsgWindowSettings.h"
#include "CommonDialogIds.h"
#include "CommonDialogs.h"
#include "CPaletteDialog.h"
#include "CPreferencesSheet.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "HistoryIds.h"
#include "jux/TestScreen.h"
#include "ProgramTestSupport.h"
#include "ScriptedSheets.h"
#include "ScriptedViewer.h"
#include "ServiceGuids.h"

namespace {

using dialogtest::Later;

// Each test gets its own temporary folder and a program started in it. The dialogs run modally, so
// the tests share one pattern: queue the work on a dialog with Later, then send the command that
// opens it, because that call does not return before the dialog is closed.
class ProgramCommonDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("480x640@192");
    }
    void SetUp() override
    {
        // The shipped sound scheme is listed, but no sound plays.
        std::filesystem::path shipped = std::filesystem::path(JUX_TEST_PROGRAM_FOLDER) / "Sounds";
        // The copy throws when its source is missing, so a tree without shipped sounds skips it.
        if (std::filesystem::exists(shipped))
            std::filesystem::copy(shipped, folder.Path() + "Sounds", std::filesystem::copy_options::recursive);
        {
            // The block matters: both objects are destroyed at its end, settings before services,
            // so the file is written and let go before ProgramRun starts in the same folder.
            Services::CServicesManager services;
            CSettingsManager settings(services, folder.Dir() + CJuxString(u"settings.jux"));
            char on = 1;
            settings.WriteByte(SoundsGuid, CJuxString(u"Disable Sounds"), &on);
        }
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        run->Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed. The pointer is still null when an
        // exception, say from the folder copy, left SetUp before the program was made.
        if (run)
            run->Close();
    }
    // Widens byte by byte, with no decoding, so it is right for ASCII paths; a UTF-8 letter of two
    // bytes would become two wrong characters.
    std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

    // Declared before the program, so it is destroyed after it: the program's folder outlives the
    // program.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

// Finds a dialog by its exact caption among the visible windows without a parent. The first match
// wins, and nullptr means that none is up.
HWND TopWindow(const std::u16string& caption)
{
    for (const auto& window : jux::test::ListWindows()) {
        if (!window.parent && window.visible && window.text == caption)
            return window.hwnd;
    }
    return nullptr;
}

// Lets pending messages run first, so that the picture shows the dialog fully painted. "font"
// gives program_font_192.png.
void Shot(const char* what)
{
    jux::test::RunUntilIdle();
    std::string name = std::string("program_") + what + "_192.png";
    EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str())) << name;
}

// Sends the command with no control handle in lParam. The call is synchronous: when the command
// opens another dialog, it returns after that one has closed, so whatever drives the inner dialog
// must be queued before.
void Send(HWND dialog, int id, int code = 0) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), 0); }

}  // namespace

// Three rounds over the same file name: no file yet, a file that the user refuses to replace, and
// a file that he replaces.
TEST_F(ProgramCommonDialogsTest, HistorySaveAsChoosesTheFileInTheFileBrowser)
{
    CProgram& program = run->Program();
    int account = program.Protocols()->AddAccount(TestPlugin::Guid);
    ASSERT_NE(account, 0);
    TestPlugin plugin(folder.Path());
    // The list is refused until the contact list knows the account: ask again until it is filled.
    int contact = plugin.FillAndFindContact(program, account);
    ASSERT_NE(contact, 0);
    program.ContactList()->SetString(contact, CJuxString(u"Account name"), CJuxString(u"bea"));
    CHistoryStore store(&program.Services(), folder.Dir());
    ASSERT_EQ(store.SaveHistoryMessage(contact, 0, 1600000000, CJuxString(u"worth keeping")), HistoryOk);

    std::filesystem::create_directories(folder.Path() + "Export");
    std::string exported = folder.Path() + "Export/talk.txt";
    CFileBrowseDialog::SetResultPath(CJuxString(Wide(folder.Path() + "Export/").c_str()));
    HistoryViewerContext context;
    context.services = &program.Services();
    context.programDir = folder.Dir();
    // The string is both the round and the caption of the button to press; the empty one stands
    // for the round in which no question may come.
    for (const char16_t* answer : {u"", u"No", u"Yes"}) {
        ScriptedViewer viewer(program.MainWindow(), nullptr, contact, context);
        viewer.useFileBrowser = true;
        bool asked = false;
        viewer.script = [&](ScriptedViewer& v) {
            Later([&] {
                HWND browser = TopWindow(u"Files");
                ASSERT_NE(browser, nullptr);
                SetDlgItemTextW(browser, IDC_BROWSE_NAME, u"talk");
                if (*answer) {
                    // Queued before the Open command below, since the question comes up while that
                    // command is being handled.
                    Later([&] {
                        asked = jux::test::FindWindowByText(u"talk.txt already exists.\nDo you want to replace it?") !=
                                nullptr;
                        if (HWND button = jux::test::FindWindowByText(answer, u"BUTTON"))
                            SendMessageW(button, BM_CLICK, 0, 0);
                    });
                } else {
                    Shot("file_browser");
                }
                Send(browser, IDM_BROWSE_OPEN);
                // After "No" the browser is still open for another name, so it has to be cancelled
                // for the save command to come back.
                if (std::u16string(answer) == u"No")
                    Send(browser, IDCANCEL);
            });
            v.RunCommand(IDM_HISTORY_SAVE_AS);
        };
        // From the second round on an empty file of that name is there.
        if (*answer)
            std::ofstream(exported, std::ios::trunc);
        viewer.DoModal();
        // The question must come in the second and third rounds and must not come in the first.
        EXPECT_EQ(asked, *answer != 0);
        std::ifstream in(exported, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file was emptied before this round, so any byte in it would mean that the refused
        // save had written something.
        if (std::u16string(answer) == u"No") {
            EXPECT_EQ(bytes, "") << "refused: the file stays as it was";
        } else {
            // A file that could not be opened also reads as empty, so the size is checked before
            // the UTF-8 byte order mark is compared.
            ASSERT_GE(bytes.size(), 3u);
            EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
            EXPECT_NE(bytes.find("worth keeping"), std::string::npos);
        }
    }
}

// Changes one colour through three nested dialogs (editor, chooser, palette), saves the set into
// another skin's folder, and then compares both skins with the colours read at the start.
TEST_F(ProgramCommonDialogsTest, ColourEditorSavesASchemeThatTheAppearanceManagerReadsBack)
{
    CAppearanceManager* appearance = run->Program().Appearance();
    ASSERT_NE(appearance, nullptr);
    const CJuxString skin(CAppearanceManager::DefaultSkin);
    COLORREF before[21];
    ASSERT_TRUE(appearance->GetSkinColors(skin, before));
    std::filesystem::create_directories(folder.Path() + "Skins/Mine");
    CFileBrowseDialog::SetResultPath(CJuxString(Wide(folder.Path() + "Skins/Mine/").c_str()));
    // The selected cell is static and outlives a dialog, so it is set to a known one; the red must
    // then come from activating cell 5 below.
    CPaletteDialog::SetSelectedCell(0);

    Later([&] {
        HWND editor = TopWindow(u"Jux Colors");
        // A failed ASSERT in here leaves this lambda alone and not the test, which is why the
        // outcome is checked again after the editor has returned.
        ASSERT_NE(editor, nullptr);
        Shot("color_scheme");
        // Entry 1 ("Account name text", selected) from the palette's pure red.
        Later([&] {
            HWND chooser = TopWindow(u"Color");
            ASSERT_NE(chooser, nullptr);
            Later([&] {
                HWND palette = TopWindow(u"Palette");
                ASSERT_NE(palette, nullptr);
                Shot("palette");
                SendMessageW(palette, WM_LISTIMAGE_ACTIVATE, 0, 5);
                Send(palette, IDOK);
            });
            Send(chooser, IDC_CHOOSER_PALETTE, BN_CLICKED);
            // A blue typed above 255 is taken as 255.
            SetDlgItemTextW(chooser, IDC_CHOOSER_BLUE_EDIT, u"300");
            // Setting the text does not move the focus, so the notification that makes the chooser
            // check the number is sent by hand, with the edit's handle in lParam as a real one has
            // it.
            SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_CHOOSER_BLUE_EDIT, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDC_CHOOSER_BLUE_EDIT)));
            WCHAR shown[8] = {};
            GetDlgItemTextW(chooser, IDC_CHOOSER_BLUE_EDIT, shown, 8);
            EXPECT_EQ(std::u16string(shown), u"255");
            Shot("color_chooser");
            Send(chooser, IDOK);
        });
        Send(editor, IDC_SCHEME_CHANGE_SELECTED, BN_CLICKED);
        // "Change set..." then "Save as...", the last entry of its menu.
        Later([&] {
            // With nothing selected in a menu, Up goes to its last entry. The keys are queued
            // because the menu keeps the "Change set..." command busy until something is chosen.
            jux::test::PressKey(VK_UP);
            jux::test::PressKey(VK_RETURN);
            Later([&] {
                HWND browser = TopWindow(u"Files");
                ASSERT_NE(browser, nullptr);
                SetDlgItemTextW(browser, IDC_BROWSE_NAME, u"icolors");
                Send(browser, IDM_BROWSE_OPEN);
            });
        });
        Send(editor, IDC_SCHEME_CHANGE_SET, BN_CLICKED);
        Send(editor, IDOK);
    });
    EXPECT_EQ(RunColorSchemeEditor(run->Program().MainWindow(), skin), IDOK);

    // The skin's scheme is stored, and the saved file is a new skin's scheme.
    COLORREF after[21];
    ASSERT_TRUE(appearance->GetSkinColors(skin, after));
    // The palette gave (255, 0, 0); the typed 300 became 255 in the blue part, hence (255, 0,
    // 255).
    EXPECT_EQ(after[0], RGB(255, 0, 255));
    // The other 20 entries must be untouched.
    EXPECT_TRUE(std::equal(before + 1, before + 21, after + 1));
    COLORREF mine[21] = {};
    ASSERT_TRUE(appearance->GetSkinColors(CJuxString(u"Mine"), mine));
    EXPECT_TRUE(std::equal(after, after + 21, mine));
    CJuxArray<WCHAR*> skins;
    ASSERT_TRUE(appearance->ListSkins(skins));
    bool listed = false;
    for (int i = 0; i < skins.Count(); ++i) {
        listed = listed || std::u16string(skins[i]) == u"Mine";
        // The strings of the list belong to the caller, so each is freed once it has been
        // compared.
        delete[] skins[i];
    }
    EXPECT_TRUE(listed);
}

// The font goes in and comes back through the same structure: a height of -13 is shown as 14 and
// returned as -14.
TEST_F(ProgramCommonDialogsTest, FontDialogPicksAFontWithACharacterHeight)
{
    LOGFONTW font{};
    font.lfHeight = -13;  // a character height, not offered: 14
    font.lfWeight = FW_NORMAL;
    Later([] {
        HWND dialog = TopWindow(u"Font");
        ASSERT_NE(dialog, nullptr);
        WCHAR size[8] = {};
        GetDlgItemTextW(dialog, IDC_FONT_SIZE, size, 8);
        EXPECT_EQ(std::u16string(size), u"14");
        // CheckDlgButton changes the mark without notifying the dialog, so the click is sent
        // separately.
        CheckDlgButton(dialog, IDC_FONT_BOLD, BST_CHECKED);
        Send(dialog, IDC_FONT_BOLD, BN_CLICKED);
        Shot("font");
        Send(dialog, IDOK);
    });
    EXPECT_TRUE(RunFontDialog(run->Program().MainWindow(), font));
    EXPECT_EQ(font.lfHeight, -14);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    // The face name went in empty, so the dialog must have filled it in.
    EXPECT_NE(font.lfFaceName[0], 0);
}

namespace {

// The page of a sheet with that control.
HWND PageWith(HWND sheet, int control)
{
    // GetDlgItem looks at direct children, so the sheet's pages are tried one by one. A page that
    // has not been made yet cannot be found.
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgItem(child, control))
            return child;
    }
    return nullptr;
}

// Unlike Send, passes the button's handle as a real click notification does.
void Click(HWND page, int id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

}  // namespace

// Goes through two pages of the preferences and then the message-window settings. The results are
// kept in locals because the sheet is gone by the time they are checked.
TEST_F(ProgramCommonDialogsTest, PreferencesPagesOpenTheCommonDialogs)
{
    CProgram& program = run->Program();
    std::filesystem::create_directories(folder.Path() + "Waves");
    std::ofstream(folder.Path() + "Waves/ping.wav") << "RIFF";
    CFileBrowseDialog::SetResultPath(CJuxString(Wide(folder.Path() + "Waves/").c_str()));
    bool editorShown = false;
    std::u16string soundFile;
    TestPrefs prefs(program.MainWindow(), 0);
    prefs.script = [&](TestPrefs& s) {
        // PageWith below finds controls on pages that exist, so each tab is visited first.
        for (int i = 0; i < s.PageCount(); ++i)
            s.SelectTab(i);  // every page made
        // Interface: the colours of the chosen skin.
        HWND look = PageWith(s.GetHwnd(), 1073);
        ASSERT_NE(look, nullptr);
        Later([&] {
            HWND editor = TopWindow(u"Jux Colors");
            editorShown = editor != nullptr;
            if (editor)
                Send(editor, IDCANCEL);
        });
        // Id 1019 is used on this page, on the sounds page and in the message-window settings; the
        // page passed in decides which button is meant.
        Click(look, 1019);

        // Sounds: "Select file..." of the first alert opens the browser for sounds.
        HWND sounds = PageWith(s.GetHwnd(), 1118);
        ASSERT_NE(sounds, nullptr);
        HWND list = GetDlgItem(sounds, 1022);
        // The first row is selected before the click, so that the file goes to the row read back
        // below.
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        run->choose = "Select file...";
        Later([&] {
            HWND browser = TopWindow(u"Files");
            ASSERT_NE(browser, nullptr);
            WCHAR filter[16] = {};
            GetDlgItemTextW(browser, IDC_BROWSE_FILTER, filter, 16);
            EXPECT_EQ(std::u16string(filter), u"*.wav");
            Send(browser, IDM_BROWSE_OPEN);  // the one file, selected
        });
        ASSERT_GT(ListView_GetItemCount(list), 0);
        Click(sounds, 1019);
        // Cleared at once, so that the choice does not carry over to anything opened later.
        run->choose.clear();
        WCHAR file[MAX_PATH] = {};
        ListView_GetItemText(list, 0, 1, file, MAX_PATH);
        soundFile = file;
        s.Command(IDCANCEL);
    };
    prefs.DoModal();
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(soundFile, Wide(folder.Path() + "Waves/ping.wav"));

    // The message-window settings: the head font from the font dialog, at once.
    CMsgWindowSettings* msg = program.MessageWindow()->GetSettings();
    LOGFONTW head = msg->headFont;
    // Starts from a height other than the expected one, so that the -16 at the end can come from
    // the font dialog alone.
    head.lfHeight = -20;
    msg->SetHeadFont(head);
    TestMsgSheet sheet(program.MainWindow(), msg);
    sheet.script = [&](TestMsgSheet& s) {
        Later([] {
            HWND dialog = TopWindow(u"Font");
            ASSERT_NE(dialog, nullptr);
            // CB_SETCURSEL sends no selection notification, so the dialog has to take the size
            // from the combo box itself by the time OK is handled.
            SendDlgItemMessageW(dialog, IDC_FONT_SIZE, CB_SETCURSEL, 6, 0);  // 16
            Send(dialog, IDOK);
        });
        Click(s.PageWindow(0), 1019);
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    // The sheet was cancelled, yet the font stays: it is applied when the font dialog is accepted,
    // and Cancel does not take it back.
    EXPECT_EQ(msg->headFont.lfHeight, -16);
}
