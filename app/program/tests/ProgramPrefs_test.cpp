// The preferences in the real program, headless at 192 dpi, with the Vup
// and Jabber plug-ins beside the test plug-in: the first start without an
// account opens them at the Accounts page, once the first frame is painted,
// where accounts are added and deleted (after a question). Screenshots are
// kept in JUX_SHOTS_DIR when it is set.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "AntiSpam.h"
#include "CAppearanceManager.h"
#include "CContactListCtrl.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CMsgSettingsSheet.h"
#include "CMsgWindowSettings.h"
#include "CNetworkManager.h"
#include "CNotificationsManager.h"
#include "CPreferencesSheet.h"
#include "CPropertyBag.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CSoundsManager.h"
#include "DialogTestSupport.h"
#include "jux/TestScreen.h"
#include "jux/WaveDevice.h"
#include "PreferencesServices.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ScriptedSheets.h"
#include "ServiceGuids.h"

namespace fs = std::filesystem;

namespace {

using dialogtest::Later;
using dialogtest::WhenReady;

// The match is on the exact caption across all listed windows, so the caller need not know which
// dialog holds the button. Null means it is not on screen yet, which is why the tests poll this as
// a WhenReady condition.
HWND VisibleButton(const std::u16string& text)
{
    // The first match in list order wins, so a caption has to be unique among the visible buttons
    // when a test looks for it.
    for (const auto& window : jux::test::ListWindows()) {
        if (window.text == text && window.className == u"BUTTON" && window.visible)
            return window.hwnd;
    }
    return nullptr;
}

// Taps the middle of the button through the screen, so the button must be visible and uncovered. A
// rectangle from x 10 to 50 is tapped at x 30. Where the tap opens a dialog, the WhenReady that
// answers it has to be registered before this call.
void Click(HWND button)
{
    RECT r{};
    GetWindowRect(button, &r);
    jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    jux::test::RunUntilIdle();
}

// The page of the sheet with that control.
HWND PageWith(HWND sheet, int control)
{
    // Walks the direct children only and does not ask whether they are visible, so pages behind
    // the current tab are found too. The control id must belong to one page alone: an id such as
    // 1019, used on several pages, would give whichever comes first.
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgItem(child, control))
            return child;
    }
    return nullptr;
}

// A visible top-level window other than those given; null when none.
HWND NewTopWindow(const std::vector<HWND>& known)
{
    for (const auto& window : jux::test::ListWindows()) {
        // "#32770" is the window class of standard dialogs, so other new top-level windows are
        // passed over. The caller takes the known list before the action that opens the dialog;
        // taken later, it would already contain the dialog.
        if (!window.parent && window.visible && window.className == u"#32770" &&
            std::find(known.begin(), known.end(), window.hwnd) == known.end())
            return window.hwnd;
    }
    return nullptr;
}

// Snapshot of handles for NewTopWindow. It takes in every visible top-level window, not just
// dialogs, since extra entries do not disturb the comparison.
std::vector<HWND> TopWindows()
{
    std::vector<HWND> out;
    for (const auto& window : jux::test::ListWindows()) {
        if (!window.parent && window.visible)
            out.push_back(window.hwnd);
    }
    return out;
}

// Each test works on a temporary program folder of its own, prepared in SetUp before a ProgramRun
// exists. The tests then create the run themselves, either through Start or directly when the
// first-start preferences are wanted.
class ProgramPrefsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Chosen before anything opens the audio device, because SDL reads the driver name when
        // its audio starts. The 192 dpi on the next line is twice the usual 96, so sizes are
        // scaled by two.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("480x640@192");
    }
    void SetUp() override
    {
        fs::path from(JUX_TEST_PROGRAM_FOLDER);
        for (const char* plugin : {"Vup", "Jabber"}) {
            // Folders absent from the built program are skipped without an error, so a missing
            // plug-in shows up later, as a failure in the test that chooses it.
            if (fs::exists(from / "Protos" / plugin))
                fs::copy(from / "Protos" / plugin, folder.Path() + "Protos/" + plugin, fs::copy_options::recursive);
        }
        for (const char* shipped : {"Sounds", "Smilies"}) {
            if (fs::exists(from / shipped))
                fs::copy(from / shipped, folder.Path() + shipped, fs::copy_options::recursive);
        }
        // The shipped scheme is listed, but no sound plays.
        Services::CServicesManager services;
        // A settings manager of the test's own writes the file before the program exists. Both
        // objects end with SetUp, the manager before the services it was built on, so the program
        // later starts from a file nobody else holds.
        CSettingsManager settings(services, folder.Dir() + CJuxString(u"settings.jux"));
        char on = 1;
        settings.WriteByte(SoundsGuid, CJuxString(u"Disable Sounds"), &on);
    }
    // The program without preferences at start, its update check done.
    void Start()
    {
        // ASSERT_TRUE leaves only this helper, not the test that called it. Wrapping the call in
        // ASSERT_NO_FATAL_FAILURE stops the test as well, before it uses a program that did not
        // start.
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }
    // The settings file's inode: every save replaces the file.
    ino_t SettingsFileId()
    {
        // The wait comes before reading the inode, so two calls that return the same number mean
        // no save took place between them. It runs the message loop rather than sleeping, which
        // lets the delayed save happen.
        jux::test::RunFor(2500);  // a pending save (1 s after a change) is done
        // Zeroed first, so a missing file gives inode 0 instead of a random number.
        struct stat info {};
        stat((folder.Path() + "settings.jux").c_str(), &info);
        return info.st_ino;
    }
    // Valid only while run holds a program; before Start or after run.reset() there is nothing to
    // refer to.
    CProgram& Program() { return run->Program(); }
    // Asks the protocols manager, not the list on the page, so it tells which accounts really
    // exist. GetAccountNo turns a position into the account's number, so the numbers need not
    // follow one another.
    std::vector<std::string> AccountProtocols()
    {
        std::vector<std::string> names;
        CProtocolsManager* protocols = Program().Protocols();
        for (int i = 0; i < protocols->GetAccountCount(); ++i)
            names.push_back(Utf8(protocols->GetAccountProtocol(protocols->GetAccountNo(i)).name));
        return names;
    }

    // Declared before run on purpose: members are destroyed in reverse order, so the program is
    // gone before its folder is.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

// The whole scenario sits in a WhenReady callback registered before the start, because the
// preferences open by themselves. It collects row counts, protocol names and texts in outer
// variables, which are compared after the program has gone through the script.
TEST_F(ProgramPrefsTest, FirstStartOpensAccountsWhereAccountsAreAddedAndDeleted)
{
    // The second argument keeps the preferences of a first start, which the runs made by Start do
    // without.
    run = std::make_unique<ProgramRun>(folder, true);
    std::vector<int> rows;
    std::vector<std::vector<std::string>> accounts;
    std::u16string question;
    std::string jabberName;
    bool shown = false;
    WhenReady([] { return VisibleButton(u"Add") != nullptr; }, [&] {
        HWND add = VisibleButton(u"Add");
        ASSERT_TRUE(add);
        shown = true;
        // The list is a sibling of the Add button on the Accounts page. Its handle stays in use
        // for all the counts below.
        HWND list = GetDlgItem(GetParent(add), 1000);
        rows.push_back(ListView_GetItemCount(list));
        // Names the entry to pick from the menu the button opens. It is set before each tap and
        // cleared afterwards, so no later menu is answered by accident.
        run->choose = "Vup";
        Click(add);
        run->choose = "Jabber";
        Click(add);
        run->choose.clear();
        rows.push_back(ListView_GetItemCount(list));
        accounts.push_back(AccountProtocols());
        // The selected Jabber account's own pages: a user name typed there
        // names the row.
        std::vector<HWND> known = TopWindows();
        // Registered before Settings is tapped, and with its own copy of the known handles, so the
        // callback does not depend on the local vector.
        WhenReady([known] { return NewTopWindow(known) != nullptr; }, [known] {
            HWND options = NewTopWindow(known);
            // Control 1015 is the user name field, and the page that has it is searched for
            // because the options sheet can hold others. Without such a page the sheet is
            // cancelled below, so the script does not get stuck in it.
            HWND page = PageWith(options, 1015);
            if (page) {
                SetFocus(GetDlgItem(page, 1015));
                jux::test::TypeText(u"alice");
                SetFocus(GetDlgItem(page, 1020));
                // Selects what the server field already contains, so the typed text replaces it
                // instead of being added to it.
                SendDlgItemMessageW(page, 1020, EM_SETSEL, 0, -1);
                jux::test::TypeText(u"example.org");
                jux::test::RunUntilIdle();
            }
            SendMessageW(options, WM_COMMAND, page ? IDOK : IDCANCEL, 0);
        });
        Click(VisibleButton(u"Settings"));
        CProtocolsManager* protocols = Program().Protocols();
        jabberName = Utf8(protocols->GetAccountName(protocols->GetAccountNo(1), false));
        jux::test::SaveScreenshot("program_prefs_accounts_192.png");
        // The last row is selected; "No" keeps it, "Yes" deletes it.
        WhenReady([] { return VisibleButton(u"No") != nullptr; }, [&] {
            HWND no = VisibleButton(u"No");
            // The question is text in one of the box's windows, so all windows are searched, and
            // before "No" is tapped, since the box is gone after that.
            for (const auto& window : jux::test::ListWindows()) {
                if (window.visible && window.text.find(u"Delete the account") != std::u16string::npos)
                    question = window.text;
            }
            Click(no);
        });
        Click(VisibleButton(u"Delete"));
        rows.push_back(ListView_GetItemCount(list));
        // A fresh WhenReady is needed for each question; the one above has been used up by "No".
        WhenReady([] { return VisibleButton(u"Yes") != nullptr; }, [&] { Click(VisibleButton(u"Yes")); });
        Click(VisibleButton(u"Delete"));
        rows.push_back(ListView_GetItemCount(list));
        // The protocols manager deletes on its own thread.
        RunUntil([&] { return AccountProtocols().size() == 1; }, 3000);
        accounts.push_back(AccountProtocols());
        // The last one too: an empty list, where Delete asks nothing.
        WhenReady([] { return VisibleButton(u"Yes") != nullptr; }, [&] { Click(VisibleButton(u"Yes")); });
        Click(VisibleButton(u"Delete"));
        rows.push_back(ListView_GetItemCount(list));
        // With no row left, neither this tap nor the next is expected to open a dialog, so no
        // WhenReady waits for one.
        Click(VisibleButton(u"Delete"));
        Click(VisibleButton(u"Settings"));
        jux::test::PressKey(VK_TSOFT2);  // Cancel does not undo either
    });
    ASSERT_TRUE(run->Start());
    // Start can return before the preferences are up. The messages are run until the script has
    // begun, and the results are looked at only after that.
    ASSERT_TRUE(RunUntil([&] { return shown; }));
    jux::test::RunUntilIdle();
    // In order: 0 rows on opening, 2 after adding Vup and Jabber, still 2 after "No", then 1 and 0
    // after the two "Yes" answers.
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 2, 1, 0}));
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0], (std::vector<std::string>{"Vup", "Jabber"}));
    EXPECT_EQ(accounts[1], (std::vector<std::string>{"Vup"}));
    EXPECT_EQ(jabberName, "alice@example.org");
    EXPECT_NE(question.find(u"Jabber alice@example.org"), std::u16string::npos);
    // The last deletion is also finished on the manager's thread, hence another wait rather than a
    // direct comparison.
    EXPECT_TRUE(RunUntil([&] { return AccountProtocols().empty(); }, 3000));
}

// The first frame is painted, every window of it, before the preferences of
// a first start open over it.
TEST_F(ProgramPrefsTest, FirstStartPaintsTheFirstFrameBeforeThePreferences)
{
    run = std::make_unique<ProgramRun>(folder, true);
    bool shown = false;
    // Registered before InitInstance so that an opening that came too early would be noticed
    // through shown. The right soft key then cancels the sheet, which lets the test end.
    WhenReady([] { return VisibleButton(u"Add") != nullptr; }, [&] {
        shown = true;
        jux::test::PressKey(VK_TSOFT2);
    });
    // InitInstance is called directly instead of run->Start(), so the windows can be inspected as
    // soon as it returns, before the test runs any messages that could paint them.
    ASSERT_TRUE(Program().InitInstance(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), SW_SHOW));
    int visible = 0;
    for (const auto& window : jux::test::ListWindows()) {
        if (!window.visible)
            continue;
        ++visible;
        // Nonzero means part of the window still waits for painting. The null rectangle and FALSE
        // make this a plain question that neither returns the area nor erases the background.
        EXPECT_FALSE(GetUpdateRect(window.hwnd, nullptr, FALSE))
            << "not painted: " << Utf8(CJuxString(window.className.c_str()));
    }
    // Guards the loop above: with no visible windows it would have checked nothing and still
    // passed.
    EXPECT_GT(visible, 1);
    EXPECT_FALSE(shown);
    ASSERT_TRUE(RunUntil([&] { return shown; }));
    jux::test::RunUntilIdle();
}

std::u16string Text(HWND page, int id) { return dialogtest::DlgItemText(page, id); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
// Changes the box without telling the page, since CheckDlgButton sends no click. Follow it with
// Click(page, id) where the page has to react, for instance by greying other controls.
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
int Selected(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }
// CB_SETCURSEL sends no notification of its own, so the one a user's choice would cause is sent by
// hand. The page's handler runs on that, not on the new index.
void Select(HWND page, int id, int index)
{
    SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// Sends the click notice straight to the page, so unlike the overload that taps the screen it also
// works on a hidden page. It does not toggle a check box; set the state with Check first.
void Click(HWND page, int id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// Gives the owners unusual values, checks that the pages show them, applies without a change, then
// applies changes and reads the owners again. Values that differ from the defaults prove that a
// page loads from its owner.
TEST_F(ProgramPrefsTest, EveryPageLoadsItsOwnersValuesAndStoresOnlyWhatChanged)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CProgram& program = Program();
    CSettingsManager* settings = program.Settings();
    char on = 1;
    char three = 3;
    settings->WriteByte(GuiGuid, CJuxString(u"Full screen"), &on);
    settings->WriteByte(GuiGuid, CJuxString(u"CLCtrl columns"), &three);
    NotificationOptions signOn = program.Notifications()->GetOptions();
    signOn.signOn = 1;
    program.Notifications()->SetOptions(signOn);
    ConnectionSettings proxy = program.Network()->GetDefaultSettings();
    proxy.proxyType = ConnectionSettings::ProxySocks5;
    proxy.proxyHost = CJuxString(u"proxy.test");
    proxy.proxyPort = 1080;
    program.Network()->SetDefaultSettings(proxy);
    CMsgWindowSettings* msg = program.MessageWindow()->GetSettings();
    msg->SetHistoryOptions(HistoryOptions{1, 7});
    SetAntiSpamText(0, CJuxString(u"Two plus two?"));
    CHistoryStore history(&program.Services());
    history.SetHistoryEnabled(1, false);
    // The owners' records as the file will hold them before the sheet opens.
    program.Notifications()->SaveOptions();
    // Written now so that the first Apply finds the file up to date; a record saved for the first
    // time at that point would look like a change.
    program.Sounds()->SaveSettings();
    program.Appearance()->SaveSettings();
    msg->Save();

    const char* names[] = {"general", "contactlist", "events", "history", "antispam",
                           "sounds", "interface", "connection", "accounts"};
    bool ran = false;
    TestPrefs sheet(program.MainWindow(), 0);
    // The script is run by the sheet while DoModal is active, so it has to end by closing the
    // sheet.
    sheet.script = [&](TestPrefs& s) {
        ran = true;
        ASSERT_EQ(s.PageCount(), 9);
        for (int i = 0; i < 9; ++i) {
            s.SelectTab(i);
            jux::test::RunUntilIdle();
            EXPECT_TRUE(IsWindowVisible(s.PageWindow(i)));
            jux::test::SaveScreenshot((std::string("program_prefs_") + names[i] + "_192.png").c_str());
        }
        HWND general = s.PageWindow(0), contacts = s.PageWindow(1), events = s.PageWindow(2),
             hist = s.PageWindow(3), spam = s.PageWindow(4), sounds = s.PageWindow(5), look = s.PageWindow(6),
             net = s.PageWindow(7);
        // Loaded from the owners.
        EXPECT_TRUE(Checked(general, 1028));
        EXPECT_EQ(Text(general, 1142), u"Show tray icon");
        // The box counts from zero: the 3 columns stored above are its entry 2.
        EXPECT_EQ(Selected(contacts, 1026), 2);
        EXPECT_EQ(Selected(contacts, 1024), 1);
        EXPECT_TRUE(Checked(events, 1058));
        EXPECT_FALSE(Checked(hist, 1033));
        EXPECT_EQ(Text(hist, 1056), u"7");
        EXPECT_EQ(Text(spam, 1175), u"Two plus two?");
        // Entry 3 is the SOCKS5 proxy set above; entry 0, selected further down, is no proxy.
        EXPECT_EQ(Selected(net, 1008), 3);
        EXPECT_EQ(Text(net, 1009), u"proxy.test");
        EXPECT_EQ(Text(net, 1010), u"1080");
        EXPECT_FALSE(Enabled(net, 1012));  // no authentication
        EXPECT_EQ(Text(look, 1032), std::u16string(program.Appearance()->GetSettings().skin.GetUnits()));
        EXPECT_EQ(ListView_GetItemCount(GetDlgItem(sounds, 1022)), 4);
        EXPECT_EQ(Text(sounds, 1032), u"Jux PDA sounds");

        // Nothing changed: nothing is written.
        ino_t before = SettingsFileId();
        // Command 32774 applies the pages and leaves the sheet open, so the script can go on.
        s.Command(32774);
        EXPECT_EQ(SettingsFileId(), before);

        // Changes reach their owners.
        Check(general, 1028, false);
        Select(contacts, 1026, 0);
        Check(events, 1058, false);
        // The box is cleared and clicked to see the count greyed, then set again with Check alone.
        // The page gets no second click, yet Apply must still take the count from its field: 12,
        // which ends up as 10.
        Check(hist, 1034, false);
        Click(hist, 1034);
        EXPECT_FALSE(Enabled(hist, 1056));
        SetDlgItemTextW(hist, 1056, u"12");
        Check(hist, 1034, true);
        Check(hist, 1033, true);
        SetDlgItemTextW(spam, 1175, u"Three plus three?");
        Select(net, 1008, 0);
        EXPECT_FALSE(Enabled(net, 1009));
        // Already set because SetUp wrote "Disable Sounds" before the program started.
        EXPECT_TRUE(Checked(sounds, 1027));
        Check(sounds, 1028, true);
        // Rows count from 0 and sounds from 1, so clearing row 1 disables sound 2, the one read
        // back at the end.
        ListView_SetCheckState(GetDlgItem(sounds, 1022), 1, FALSE);
        s.Command(32774);
        EXPECT_NE(SettingsFileId(), before);
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    ASSERT_TRUE(ran);
    // Starts as the opposite of the expected 0, so a read that left it untouched would be noticed.
    // The columns check that follows expects 1, from entry 0 of the box.
    char value = 1;
    EXPECT_TRUE(settings->ReadByte(GuiGuid, CJuxString(u"Full screen"), &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(settings->ReadByte(GuiGuid, CJuxString(u"CLCtrl columns"), &value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(program.Notifications()->GetOptions().signOn, 0);
    EXPECT_EQ(msg->history.count, 10);  // clamped
    EXPECT_TRUE(history.IsHistoryEnabled(1));
    EXPECT_EQ(GetAntiSpamText(0), CJuxString(u"Three plus three?"));
    EXPECT_EQ(program.Network()->GetDefaultSettings().proxyType, ConnectionSettings::ProxyNone);
    EXPECT_EQ(program.Sounds()->GetOptions().disableVibrate, 1);
    SoundEntry second;
    ASSERT_TRUE(program.Sounds()->GetSound(2, second));
    EXPECT_EQ(second.enabled, 0);
}

// The main menu's entry opens the first page; the tray icon and the list's
// online-only switch act at once; a new language re-titles and reloads.
TEST_F(ProgramPrefsTest, MainMenuOpensGeneralWhereSwitchesActAtOnce)
{
    // The script is registered before the menu command, because SendMessageW returns only when the
    // modal preferences have closed. The comparisons after it therefore see the finished results.
    ASSERT_NO_FATAL_FAILURE(Start());
    CProgram& program = Program();
    program.TrayIcon().SetTrayIconEnabled(true);
    bool trayBefore = program.TrayIcon().IsShown();
    bool trayAfter = true;
    std::u16string before, after, afterTab;
    int current = -1;
    WhenReady([] { return VisibleButton(u"Message window settings...") != nullptr; }, [&] {
        // The button is on the General page, so its parent is the page and the page's parent is
        // the sheet. No tab is selected here, so finding the button visible also shows that
        // General opened first.
        HWND general = GetParent(VisibleButton(u"Message window settings..."));
        HWND sheet = GetParent(general);
        before = Text(general, 1142);
        Check(general, 1141, false);
        SendMessageW(sheet, WM_COMMAND, 32774, 0);
        trayAfter = program.TrayIcon().IsShown();
        // Contact list: online only.
        HWND contacts = PageWith(sheet, 1067);  // Contact list
        // Flips the box instead of setting it, so that there is a change to apply; the stored
        // value read below must then be 1.
        Check(contacts, 1025, !Checked(contacts, 1025));
        // Interface: another language.
        HWND look = PageWith(sheet, 1073);  // Interface
        ASSERT_TRUE(contacts && look);
        // Starting at -1 searches the list from its top. The result is the index of the entry, or
        // a negative number when the language is not there.
        LRESULT russian = SendDlgItemMessageW(look, 1034, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(u"Russian"));
        EXPECT_GE(russian, 0) << Utf8(CJuxString(Text(look, 1034).c_str()));
        SendMessageW(sheet, WM_COMMAND, 32774, 0);
        EXPECT_EQ(Utf8(program.Appearance()->GetLanguage()), "Russian");
        jux::test::RunUntilIdle();
        // Read from the same page window as before, so the page must have changed its texts in
        // place. Its visibility, noted next, shows that the language change kept the current tab.
        after = Text(general, 1142);
        current = IsWindowVisible(general) ? 0 : -1;
        // Cancel after Apply only closes the sheet; what was applied stays, as the checks below
        // require.
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(program.MainWindow(), WM_COMMAND, ID_PREFERENCES, 0);
    EXPECT_EQ(before, u"Show tray icon");
    EXPECT_TRUE(trayBefore);
    EXPECT_FALSE(trayAfter);
    EXPECT_FALSE(CTrayIcon::IsTrayIconEnabled());
    EXPECT_EQ(current, 0);
    EXPECT_EQ(after, u"Показывать значок в трее");
    // The main menu was rebuilt with the other offline-contacts entry.
    jux::test::RunUntilIdle();
    char onlineOnly = 0;
    program.Settings()->ReadByte(GuiGuid, CJuxString(u"CL online only"), &onlineOnly);
    EXPECT_EQ(onlineOnly, 1);
    std::vector<std::string> menu = DescribeMenu(program.Window().GetLeftSoftKeyMenu(program.Window().MenuBar()));
    CJuxString text;
    // Fetched in the language now active, Russian, so the expected entry follows the switch. It is
    // put together as text, "#" and command id, the form in which DescribeMenu lists an entry.
    ASSERT_TRUE(program.Appearance()->GetString(onlineOnly ? 18 : 19, text));  // show / hide offline contacts
    std::string entry = Utf8(text) + "#" + std::to_string(ID_OFFLINE_CONTACTS);
    EXPECT_NE(std::find(menu.begin(), menu.end(), entry), menu.end()) << ::testing::PrintToString(menu);
}

// Switches grey the options they turn off, on load and when clicked.
TEST_F(ProgramPrefsTest, SwitchesGreyWhatTheyTurnOff)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // One row of the table: the boxes to set and click on a page, then the control whose enabled
    // state is checked.
    struct Case {
        const char* what;
        int page;
        std::vector<std::pair<int, bool>> boxes;  // set, then clicked, in order
        int control;
        bool enabled;
    };
    // All cases share one open sheet, so each starts from the state the previous ones left. Cases
    // that depend on a box therefore set it themselves: 1057 stays on after the first two, and the
    // third turns it off last. Keep this in mind when adding or moving a case.
    const std::vector<Case> cases = {
        {"turn off greys sign on", 2, {{1057, true}}, 1058, false},
        {"turn off greys bubble options", 2, {{1061, true}, {1057, true}}, 1064, false},
        // Rule A alone runs on a click of "Turn off events".
        {"turn off back on enables all", 2, {{1061, false}, {1057, true}, {1057, false}}, 1064, true},
        {"no bubbles grey their options", 2, {{1057, false}, {1061, false}}, 1165, false},
        {"history off greys not-in-list", 3, {{1032, false}}, 1033, false},
        {"shown history off greys the count", 3, {{1034, false}}, 1056, false},
        {"bot off greys its texts", 4, {{1172, false}}, 1177, false},
        {"bot on enables its texts", 4, {{1172, true}}, 1179, true},
        {"no proxy: authentication enables no login", 7, {{1011, true}}, 1012, false},
        {"both sounds off greys soft mode", 5, {{1027, true}, {1028, true}}, 1029, false},
    };
    std::vector<std::string> wrong;
    int rowFiles = 0;
    std::u16string defaultFile;
    TestPrefs sheet(Program().MainWindow(), 0);
    sheet.script = [&](TestPrefs& s) {
        for (const Case& c : cases) {
            HWND page = s.PageWindow(c.page);
            for (const auto& [box, on] : c.boxes) {
                Check(page, box, on);
                Click(page, box);
            }
            if (Enabled(page, c.control) != c.enabled)
                wrong.push_back(c.what);
        }
        // "Default" puts the chosen scheme's file for the row in its place.
        HWND sounds = s.PageWindow(5);
        HWND list = GetDlgItem(sounds, 1022);
        // The file column is emptied first, so a path found there afterwards can only have come
        // from "Default".
        ListView_SetItemText(list, 2, 1, const_cast<WCHAR*>(u""));
        ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Row 0 is deselected as well, leaving row 2 as the one the button acts on.
        ListView_SetItemState(list, 0, 0, LVIS_SELECTED | LVIS_FOCUSED);
        run->choose = "Default";
        Click(sounds, 1019);
        run->choose.clear();
        WCHAR file[512] = {};
        ListView_GetItemText(list, 2, 1, file, 512);
        defaultFile = file;
        rowFiles = ListView_GetItemCount(list);
        // Cancel leaves the edits of all these cases unsaved.
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    EXPECT_EQ(rowFiles, 4);
    EXPECT_NE(defaultFile.find(u"Jux PDA sounds/sent.wav"), std::u16string::npos) << Utf8(CJuxString(defaultFile.c_str()));
}

// The buttons that lead to the common dialogs open them over the page; a
// dialog left with Cancel changes nothing.
TEST_F(ProgramPrefsTest, PagesOpenTheCommonDialogs)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CProgram& program = Program();
    CMsgWindowSettings* msg = program.MessageWindow()->GetSettings();
    // A copy, not a reference, so it still holds the old font when the record is compared at the
    // end.
    LOGFONTW font = msg->headFont;
    std::vector<std::u16string> opened;
    TestPrefs sheet(program.MainWindow(), 0);
    sheet.script = [&](TestPrefs& s) {
        // Opens what the button leads to, notes its title and cancels it.
        auto open = [&](HWND page, int button) {
            // Snapshot and WhenReady both come before the click, which opens a modal dialog. The
            // list is copied into the callbacks, while opened is shared by reference so the titles
            // gather in one place.
            std::vector<HWND> known = TopWindows();
            WhenReady([known] { return NewTopWindow(known) != nullptr; }, [&opened, known] {
                HWND dialog = NewTopWindow(known);
                WCHAR title[64] = {};
                GetWindowTextW(dialog, title, 64);
                opened.emplace_back(title);
                SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
            Click(page, button);
        };
        s.SelectTab(6);
        open(s.PageWindow(6), 1019);  // Colors
        // The file browser from the Sounds page's file menu.
        run->choose = "Select file...";
        s.SelectTab(5);
        open(s.PageWindow(5), 1019);
        run->choose.clear();
        // The message-window settings sheet, and its head font button there.
        WhenReady([] { return VisibleButton(u"Change head font...") != nullptr; }, [&] {
            HWND format = GetParent(VisibleButton(u"Change head font..."));
            open(format, 1019);
            SendMessageW(GetParent(format), WM_COMMAND, IDCANCEL, 0);
        });
        s.SelectTab(0);
        Click(s.PageWindow(0), 1019);
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    // The titles appear in the order of opening. Control 1019 leads to a different dialog on each
    // page, so the page passed to open decides which one.
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"Jux Colors", u"Files", u"Font"}));
    EXPECT_EQ(std::memcmp(&font, &msg->headFont, sizeof font), 0);
}

TEST_F(ProgramPrefsTest, MessageWindowSheetStoresThroughTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CProgram& program = Program();
    CMsgWindowSettings* msg = program.MessageWindow()->GetSettings();
    // The font dialog, as the program would connect it: picks a bold font.
    PreferencesServices services = GetPreferencesServices();
    PreferencesServices withFont = services;
    // Answers at once without showing a dialog; true reports that a font was picked.
    withFont.chooseFont = [](HWND, LOGFONTW& font) {
        font.lfWeight = FW_BOLD;
        return true;
    };
    SetPreferencesServices(withFont);
    const char* names[] = {"history", "editor", "smilies", "replies", "controlling"};
    std::vector<std::u16string> leftKeys;
    bool ran = false;
    TestMsgSheet sheet(program.MainWindow(), msg);
    sheet.script = [&](TestMsgSheet& s) {
        ran = true;
        ASSERT_EQ(s.PageCount(), 5);
        for (int i = 0; i < 5; ++i) {
            s.SelectTab(i);
            jux::test::RunUntilIdle();
            jux::test::SaveScreenshot((std::string("program_msgsettings_") + names[i] + "_192.png").c_str());
        }
        HWND format = s.PageWindow(0), editor = s.PageWindow(1), smilies = s.PageWindow(2),
             replies = s.PageWindow(3), control = s.PageWindow(4);
        // Reads the left-key choices in list order, because the record stores the index: entry 0,
        // chosen below, is "Send".
        for (int i = 0; i < 4; ++i) {
            WCHAR text[64] = {};
            SendDlgItemMessageW(control, 1032, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            leftKeys.emplace_back(text);
        }
        // The head font applies at once, without Apply.
        Click(format, 1019);
        // Checked before Apply is sent, so the change can only come from the button itself.
        EXPECT_EQ(msg->headFont.lfWeight, FW_BOLD);
        SetDlgItemTextW(format, 1162, u"Me");
        // Tests the upper limit: 9 is stored as 5 by Apply. The 0 entered later tests the lower
        // one and is stored as 1 by OK.
        SetDlgItemTextW(editor, 1128, u"9");
        Check(smilies, 1134, false);
        Click(smilies, 1134);
        EXPECT_FALSE(Enabled(smilies, 1136));
        Check(smilies, 1136, false);  // still taken from its box
        // Above the limit; the record must hold 99 afterwards.
        SetDlgItemTextW(smilies, 1045, u"150");
        // The empty line between the two must not become a reply, so the record ends up with "a"
        // and "b" only.
        SetDlgItemTextW(replies, 1056, u"a\r\n\r\nb");
        Select(control, 1032, 0);
        s.Command(32774);
        EXPECT_EQ(msg->editor.maxLines, 5);
        SetDlgItemTextW(editor, 1128, u"0");
        s.Command(IDOK);
    };
    sheet.DoModal();
    SetPreferencesServices(services);
    ASSERT_TRUE(ran);
    EXPECT_EQ(leftKeys, (std::vector<std::u16string>{u"Send", u"Smilies", u"Minimize", u"Close"}));
    EXPECT_EQ(msg->formatting.ownName, CJuxString(u"Me"));
    EXPECT_EQ(msg->editor.maxLines, 1);
    EXPECT_EQ(msg->smilies.maxSmileys, 99);
    EXPECT_EQ(msg->toolbar.showToolbar, 0);
    EXPECT_EQ(msg->toolbar.showSmiliesButton, 0);
    // Asserted rather than expected, because the next lines index into the list.
    ASSERT_EQ(msg->replies.Count(), 2);
    EXPECT_EQ(msg->replies[0], CJuxString(u"a"));
    EXPECT_EQ(msg->replies[1], CJuxString(u"b"));
    EXPECT_EQ(msg->control.leftKey, 0);

    // Loading the two replies shows them on two lines.
    TestMsgSheet again(program.MainWindow(), msg);
    std::u16string shown;
    again.script = [&](TestMsgSheet& s) {
        shown = Text(s.PageWindow(3), 1056);
        s.Command(IDCANCEL);
    };
    again.DoModal();
    EXPECT_EQ(shown, u"a\r\nb");
}

}  // namespace

// SDL keeps a small per-thread error buffer for threads it did not create
// (the one that opens the wave device for the start-up sound); it is never
// freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2"; }

namespace {

// The "Wav" of a standard alert in a settings file.
std::string StoredAlertFile(const std::string& settingsFile, unsigned id)
{
    // Reads the file through a settings manager of its own, so the result is what was saved, not
    // what a running program has in memory. Call it after the program has closed. Code page 65001
    // is UTF-8.
    Services::CServicesManager services;
    CSettingsManager settings(services, CJuxString(settingsFile.c_str(), 65001));
    const CJuxString key(u"Standard Alerts");
    int size = 0;
    // The size is asked for first, to make the buffer fit. A missing or empty value ends here with
    // an empty string, as each failure below does, so the caller's comparison fails instead of the
    // read crashing.
    if (!settings.ReadSize(SoundsGuid, key, &size) || size <= 0)
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    CPropertyBag alerts;
    CPropertyBag alert;
    if (!settings.ReadBinary(SoundsGuid, key, bytes.data(), &length) || alerts.Parse(bytes.data(), length) == 0)
        return {};
    // The record is nested: the outer bag is keyed by the id in decimal, "1" for the start-up
    // sound, and that item's data is itself a bag with the path under "Wav".
    const CPropertyItem* item = alerts.Find(CJuxString(std::to_string(id).c_str(), 65001));
    if (!item || alert.Parse(item->GetData(), item->GetLength()) == 0 || !alert.Find(CJuxString(u"Wav")))
        return {};
    return Utf8(alert.Find(CJuxString(u"Wav"))->GetString());
}

// The program names its sounds by full path in the settings; a copy of the
// folder, the original's sounds gone, plays its own at start and names them
// at the next save.
TEST_F(ProgramPrefsTest, SoundsAreStoredByFullPathAndACopiedFolderPlaysItsOwn)
{
    Start();
    SoundEntry startup;
    ASSERT_TRUE(Program().Sounds()->GetSound(1, startup));
    const std::string file = Utf8(startup.wav);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The substr calls further down rely on it.
    ASSERT_EQ(file.rfind(folder.Path() + "Sounds/", 0), 0u) << file;
    // The program has to be closed and destroyed before its settings file is read and copied, so
    // that the file is complete.
    run->Close();
    run.reset();
    EXPECT_EQ(StoredAlertFile(folder.Path() + "settings.jux", 1), file);

    TempProgramFolder copy;
    fs::copy(folder.Path() + "Sounds", copy.Path() + "Sounds", fs::copy_options::recursive);
    fs::copy_file(folder.Path() + "settings.jux", copy.Path() + "settings.jux");
    // With the originals gone, the full paths in the copied settings lead nowhere, so a sound can
    // play only if the copy looks in its own folder.
    fs::remove_all(folder.Path() + "Sounds");
    {
        // Turns the sounds that SetUp disabled back on, in the copy only. The block ends the
        // manager before the program opens the same file.
        Services::CServicesManager services;
        CSettingsManager settings(services, copy.Dir() + CJuxString(u"settings.jux"));
        char off = 0;
        settings.WriteByte(SoundsGuid, CJuxString(u"Disable Sounds"), &off);
    }
    // The start-up sound opens the (silent) sound device once its file is read.
    ASSERT_TRUE(RunUntil([] { return !jux::IsWaveDeviceOpen(); }, 10000));
    run = std::make_unique<ProgramRun>(copy.Dir());
    ASSERT_TRUE(run->Start());
    EXPECT_TRUE(RunUntil([] { return jux::IsWaveDeviceOpen(); }, 10000)) << "no start-up sound";
    ASSERT_TRUE(Program().Sounds()->GetSound(1, startup));
    // Cutting the old folder's length off the path leaves the part from "Sounds/" on, which is put
    // behind the copy's path. Same file name, new folder.
    EXPECT_EQ(Utf8(startup.wav), copy.Path() + file.substr(folder.Path().size()));
    run->Close();
    run.reset();
    // Closing has saved the record again, and the stored path must now point into the copy too,
    // not just the one in memory.
    EXPECT_EQ(StoredAlertFile(copy.Path() + "settings.jux", 1), copy.Path() + file.substr(folder.Path().size()));
}

}  // namespace
