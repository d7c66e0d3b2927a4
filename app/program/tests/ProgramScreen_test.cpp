// The main window and the About dialog on the screen, at the density this
// test program was built for; screenshots are kept in JUX_SHOTS_DIR when it
// is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <string>

#include <commctrl.h>

#include "CAboutDialog.h"
#include "CAppearanceManager.h"
#include "CChatLogView.h"
#include "CChatPage.h"
#include "CContactList.h"
#include "CImageTable.h"
#include "CommonDialogs.h"
#include "CommonDialogIds.h"
#include "CAccountDetailsDialog.h"
#include "CContactDetailsDialog.h"
#include <tuple>
#include "CAccountOptionsSheet.h"
#include "CSearchDialog.h"
#include "DialogScript.h"
#include "CLayoutMessage.h"
#include "CLayoutLine.h"
#include "CLayoutMessageText.h"
#include "MessageRecord.h"
#include "MenuScreenDriver.h"
#include "CContactListCtrl.h"
#include "ClPopupMenus.h"
#include "CMessageWindow.h"
#include "CNotificationsManager.h"
#include "MsgWindowMessages.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ScriptedSheets.h"
#include "ServiceGuids.h"
#include "SkinImages.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace {

class ProgramScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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

    std::string Shot(const char* what) { return std::string("program_") + what + "_" + std::to_string(SCREEN_DPI) + ".png"; }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

// The program with the Vup and Jabber plug-ins beside the test plug-in, and
// an account of each.
class ProgramScreenPluginsTest : public ProgramScreenTest {
protected:
    void SetUp() override
    {
        CopyProtocolPlugins(JUX_PROGRAM_FOLDER, folder.Path());
        ASSERT_NO_FATAL_FAILURE(ProgramScreenTest::SetUp());
        vup = run->Program().Protocols()->AddAccount(VupProtocolGuid);
        jabber = run->Program().Protocols()->AddAccount(JabberProtocolGuid);
        ASSERT_NE(vup, 0);
        ASSERT_NE(jabber, 0);
    }

    int vup = 0;
    int jabber = 0;
};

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
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(toolbar).size() == 3; }));
    run->choose = "Online";
    TapToolbarButton(toolbar, ID_STATUS_BUTTON_FIRST);
    AccountStatusInfo summary;
    ASSERT_TRUE(RunUntil([&] { return program.StatusToolbar().GetStatus(0, summary) && summary.status == 2; }));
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
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&first), 2);
    EXPECT_GT(Colours(first), 4);
    RECT softKeys{};
    GetWindowRect(program.Window().MenuBar(), &softKeys);
    EXPECT_GE(softKeys.top, main.bottom);
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("main").c_str()));
}

// The main and status menus' titles look as in every other owner-drawn
// menu: the focus gradient framed in the focus frame colour, text in that
// colour; a plain item keeps the menu colour.
TEST_F(ProgramScreenTest, MenuTitlesHaveTheFocusGradientAndFrame)
{
    const ColorScheme* scheme = run->Program().Appearance()->GetColorScheme();
    ASSERT_NE(scheme, nullptr);
    const int width = 120 * SCREEN_DPI / 96, height = 20 * SCREEN_DPI / 96;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, 2 * height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    CMenuInfo menu;
    menu.Append(CMenuItemInfo(CMenuItemInfo::Title, CJuxString(u"Account")));
    menu.Append(CMenuItemInfo(CMenuItemInfo::Item, CJuxString(u"Online")));
    for (int i = 0; i < 2; ++i) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_MENU;
        item.hDC = dc;
        item.rcItem = RECT{0, i * height, width, (i + 1) * height};
        item.itemState = i == 0 ? ODS_GRAYED : 0;
        item.itemData = reinterpret_cast<ULONG_PTR>(&menu[i]);
        ASSERT_TRUE(DrawMenuItem(nullptr, item));
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), scheme->Get(12));  // the frame
    EXPECT_EQ(GetPixel(dc, width - 1, height - 1), scheme->Get(12));
    // The gradient runs from colour 10 at the top towards colour 11.
    auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    COLORREF top = GetPixel(dc, width - 3, 1), bottom = GetPixel(dc, width - 3, height - 2);
    EXPECT_LE(distance(top, scheme->Get(10)), distance(top, scheme->Get(11)));
    EXPECT_LE(distance(bottom, scheme->Get(11)), distance(bottom, scheme->Get(10)));
    EXPECT_NE(top, GetSysColor(COLOR_MENU));
    EXPECT_EQ(GetPixel(dc, width - 3, height + height / 2), GetSysColor(COLOR_MENU));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

std::u16string Title(HWND window)
{
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// Minimize in the chat's menu brings the main window forward: the task bar
// shows its title and the clock again, not the hidden chat's "ok".
TEST_F(ProgramScreenTest, MinimizedChatGivesTheTitleBarBackToTheMainWindow)
{
    CProgram& program = run->Program();
    int account = program.Protocols()->AddAccount(TestPlugin::Guid);
    ASSERT_NE(account, 0);
    TestPlugin plugin(folder.Path());
    int contact = plugin.FillAndFindContact(program, account);
    ASSERT_NE(contact, 0);
    CMessageWindow* chats = program.MessageWindow();
    chats->OpenChat(contact, 0);
    ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == chats->GetHwnd(); }));
    run->choose = "Minimize";
    SendMessageW(chats->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(chats->GetHwnd()));
    EXPECT_EQ(GetForegroundWindow(), program.MainWindow());
    EXPECT_EQ(GetActiveWindow(), program.MainWindow());
    EXPECT_EQ(Title(GetForegroundWindow()), Title(program.MainWindow()));
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("chat_minimized").c_str()));
}

TEST_F(ProgramScreenTest, AboutDialogShowsBuildAndPluginsAndClosesWithOk)
{
    HWND main = run->Program().MainWindow();
    static std::vector<jux::test::WindowInfo> seen;
    static std::string shot;
    shot = Shot("about");
    seen.clear();
    // Looks at the dialog from inside its modal loop, then presses OK.
    static RECT dialog, text, area, softKeys;
    static int lineHeight, lines;
    static SCROLLINFO scroll;
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        seen = jux::test::ListWindows();
        HWND about = GetForegroundWindow();
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->visible && it->className == u"menu_worker")
                softKeys = it->rect;  // the frontmost soft-key bar: the dialog's
        }
        HWND edit = GetDlgItem(about, IDC_ABOUT_TEXT);
        GetClientRect(about, &dialog);
        MapWindowPoints(about, nullptr, reinterpret_cast<POINT*>(&dialog), 2);
        GetWindowRect(edit, &text);
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        HDC dc = GetDC(edit);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        lineHeight = metrics.tmHeight;
        lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
        scroll = SCROLLINFO{sizeof scroll, SIF_ALL};
        GetScrollInfo(edit, SB_VERT, &scroll);
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_F1);
    });
    SendMessageW(main, WM_COMMAND, ID_ABOUT, 0);
    ASSERT_FALSE(seen.empty());
    // The text runs down to the soft-key bar in whole lines (its scroll bar's
    // down arrow in sight), across the dialog's width, and scrolls through
    // what does not fit.
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(text.right - text.left, dialog.right - dialog.left - 2 * (text.left - dialog.left));
    ASSERT_GT(softKeys.bottom, softKeys.top);
    EXPECT_LT(softKeys.top, dialog.bottom);
    EXPECT_LE(text.bottom, softKeys.top);
    EXPECT_GT(text.bottom, softKeys.top - lineHeight);
    EXPECT_EQ((area.bottom - area.top) % lineHeight, 0);
    const int visible = (area.bottom - area.top) / lineHeight;
    if (lines > visible) {
        EXPECT_EQ(scroll.nMax, lines - 1);
        EXPECT_EQ(static_cast<int>(scroll.nPage), visible);
    }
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

// The name dialog comes from the program's own resources: typed into after a
// tap, confirmed with the left soft key, the name reaches the account.
TEST_F(ProgramScreenTest, CreateNewGroupAsksForTheNameAndSendsItToTheAccount)
{
    CProgram& program = run->Program();
    program.Protocols()->AddAccount(TestPlugin::Guid);
    TestPlugin plugin(folder.Path());
    HWND bar = program.Window().MenuBar();
    ASSERT_TRUE(RunUntil([&] { return SendMessageW(bar, TB_ISBUTTONENABLED, ID_SOFTKEY_RIGHT, 0) != 0; }));
    jux::test::RunUntilIdle();
    plugin.TakeLog();

    static std::string shot;
    static std::u16string shownName;
    shot = Shot("name_dialog");
    shownName.clear();
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND dialog = nullptr;
        for (const auto& window : jux::test::ListWindows()) {
            if (!window.parent && window.visible && window.text == u"New group")
                dialog = window.hwnd;
        }
        if (!dialog)
            return;
        KillTimer(nullptr, id);
        HWND edit = GetDlgItem(dialog, 1026);
        WCHAR text[64] = {};
        GetWindowTextW(edit, text, 64);
        shownName = text;
        RECT r{};
        GetWindowRect(edit, &r);
        jux::test::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        jux::test::RunUntilIdle();
        SendMessageW(edit, EM_SETSEL, 0, -1);
        jux::test::TypeText(u"Pals");
        jux::test::RunUntilIdle();
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_F1);
    });
    std::vector<std::string> menu = DescribeMenu(program.Window().GetRightSoftKeyMenu(bar));
    ASSERT_NE(std::find(menu.begin(), menu.end(), "Create new group#1003"), menu.end())
        << ::testing::PrintToString(menu);
    SendMessageW(program.MainWindow(), WM_COMMAND, 1003, 0);
    EXPECT_EQ(shownName, u"New group");
    std::string log;
    EXPECT_TRUE(RunUntil([&] {
        log += plugin.TakeLog();
        return log.find("Create group(Pals,-)") != std::string::npos;
    })) << log;
}

uint32_t ScreenColour(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The test account's list has "Bea" and "ann" in one row of the two-column
// grid and "cid" alone in the next: cid owns the whole row, for a tap in its
// empty half and for the selection band, which reaches the right edge.
TEST_F(ProgramScreenTest, ContactAloneInItsRowIsSelectedAcrossTheWholeRow)
{
    CProgram& program = run->Program();
    int account = program.Protocols()->AddAccount(TestPlugin::Guid);
    TestPlugin plugin(folder.Path());
    ASSERT_NE(plugin.FillAndFindContact(program, account), 0);
    CContactListCtrl* list = program.ContactListCtrl();
    auto row = [&](const char16_t* alias) {
        CJuxLock lock(list->TreeLock());
        for (CCLItem* a = list->GetRoot(1)->firstChild; a; a = a->next) {
            for (CCLItem* g = a->firstChild; g; g = g->next) {
                for (CCLItem* c = g->firstChild; c; c = c->next) {
                    if (std::u16string(static_cast<CCLContactItem*>(c)->alias.GetUnits()) != alias)
                        continue;
                    RECT r{};
                    c->GetRect(r);
                    return std::make_pair(c, r);
                }
            }
        }
        return std::make_pair(static_cast<CCLItem*>(nullptr), RECT{});
    };
    ASSERT_TRUE(RunUntil([&] { return row(u"cid").first && row(u"ann").first; }));
    jux::test::RunUntilIdle();
    RECT window{};
    GetWindowRect(list->GetHwnd(), &window);
    auto [cid, cidRow] = row(u"cid");
    auto [ann, annRow] = row(u"ann");
    ASSERT_NE(cidRow.top, annRow.top);
    const int cidY = window.top + (cidRow.top + cidRow.bottom) / 2;
    jux::test::Tap(window.right - 10 * SCREEN_DPI / 96, cidY);
    jux::test::RunUntilIdle();
    EXPECT_EQ(list->GetCurrentItem(), cid);
    const uint32_t frame = ScreenColour(program.Appearance()->GetColorScheme()->Get(12));
    EXPECT_EQ(jux::test::ReadPixel(window.left, cidY), frame);
    EXPECT_EQ(jux::test::ReadPixel(window.right - 1, cidY), frame);
    EXPECT_NE(jux::test::ReadPixel(window.right - 1, window.top + (annRow.top + annRow.bottom) / 2), frame);
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("contact_selected").c_str()));
    // A tap in a shared row still picks the cell under it.
    jux::test::Tap(window.right - 10 * SCREEN_DPI / 96, window.top + (annRow.top + annRow.bottom) / 2);
    jux::test::RunUntilIdle();
    EXPECT_EQ(list->GetCurrentItem(), ann);
}

// The main menu's "Add/find users" opens its sub-menu beside the item, on
// the side where it fits, never over the arrow that leads to it.
TEST_F(ProgramScreenTest, SubMenuOpensBesideItsParentItem)
{
    CProgram& program = run->Program();
    program.Protocols()->AddAccount(TestPlugin::Guid);
    HWND bar = program.Window().MenuBar();
    ASSERT_TRUE(RunUntil([&] {
        std::vector<std::string> menu = DescribeMenu(program.Window().GetLeftSoftKeyMenu(bar));
        return !menu.empty() && menu[0] == "Add/find users>";
    }));
    jux::test::RunUntilIdle();
    static std::vector<RECT> levels;
    static std::string shot;
    static int step;
    levels.clear();
    shot = Shot("submenu");
    step = 0;
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (step++ == 0) {
            jux::test::PressKey(VK_DOWN);  // "Add/find users"
            jux::test::PressKey(VK_RIGHT);
            return;
        }
        KillTimer(nullptr, id);
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"#32768" && w.visible)
                levels.insert(levels.begin(), w.rect);  // the newest level is listed first
        }
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_ESCAPE);
        jux::test::PressKey(VK_ESCAPE);
    });
    RECT key{};
    SendMessageW(bar, TB_GETITEMRECT, SendMessageW(bar, TB_COMMANDTOINDEX, ID_SOFTKEY_LEFT, 0),
                 reinterpret_cast<LPARAM>(&key));
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&key), 2);
    jux::test::Tap((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    jux::test::RunUntilIdle();
    ASSERT_EQ(levels.size(), 2u);
    const RECT& parent = levels[0];
    const RECT& sub = levels[1];
    // Beside the parent, or (no room on either side) above its first item.
    EXPECT_TRUE(sub.left >= parent.right || sub.right <= parent.left || sub.bottom <= parent.top + 1)
        << "parent " << parent.left << "," << parent.top << ".." << parent.right << "," << parent.bottom
        << ", sub-menu " << sub.left << "," << sub.top << ".." << sub.right << "," << sub.bottom;
    EXPECT_GE(sub.left, 0);
    EXPECT_LE(sub.right, GetSystemMetrics(SM_CXSCREEN));
}

// Where the main window, its soft-key bar, the contact list and the status
// toolbar must be on the screen as it is now.
void ExpectMainLayout(CProgram& program)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT main{}, bar{}, toolbar{}, list{};
    GetWindowRect(program.MainWindow(), &main);
    GetWindowRect(program.Window().MenuBar(), &bar);
    GetWindowRect(program.StatusToolbar().Handle(), &toolbar);
    GetWindowRect(program.ContactListCtrl()->GetHwnd(), &list);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, cx);
    EXPECT_EQ(bar.bottom, cy);
    EXPECT_EQ(main.top, work.top);
    EXPECT_EQ(main.right - main.left, cx);
    EXPECT_EQ(main.bottom, bar.top);
    EXPECT_EQ(toolbar.bottom, main.bottom);
    EXPECT_EQ(toolbar.right - toolbar.left, cx);
    EXPECT_EQ(list.top, main.top);
    EXPECT_EQ(list.bottom, toolbar.top);
    EXPECT_EQ(list.right - list.left, cx);
    EXPECT_TRUE(IsWindowVisible(program.ContactListCtrl()->GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(program.StatusToolbar().Handle()));
}

TEST_F(ProgramScreenTest, RotationLaysOutTheMainWindowAndAnOpenDialogBothWays)
{
    CProgram& program = run->Program();
    jux::test::RunUntilIdle();
    ExpectMainLayout(program);
    RECT list{};
    GetWindowRect(program.ContactListCtrl()->GetHwnd(), &list);
    const uint32_t listColour = jux::test::ReadPixel(list.left + 2, list.bottom - 3);

    jux::test::Rotate();
    jux::test::RunUntilIdle();
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ExpectMainLayout(program);
    GetWindowRect(program.ContactListCtrl()->GetHwnd(), &list);
    EXPECT_EQ(jux::test::ReadPixel(list.left + 2, list.bottom - 3), listColour);
    EXPECT_EQ(jux::test::ReadPixel(list.right - 3, list.bottom - 3), listColour);
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("rotated").c_str()));

    // A dialog open meanwhile follows the screen too, there and back.
    static std::vector<RECT> dialogRects;
    dialogRects.clear();
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND dialog = GetForegroundWindow();
        RECT r{};
        GetWindowRect(dialog, &r);
        dialogRects.push_back(r);
        jux::test::Rotate();
        jux::test::RunUntilIdle();
        GetWindowRect(dialog, &r);
        dialogRects.push_back(r);
        jux::test::PressKey(VK_F1);
    });
    SendMessageW(program.MainWindow(), WM_COMMAND, ID_ABOUT, 0);
    ASSERT_EQ(dialogRects.size(), 2u);
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_LT(cx, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(dialogRects[0].right - dialogRects[0].left, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(dialogRects[1].right - dialogRects[1].left, cx);
    jux::test::RunUntilIdle();
    ExpectMainLayout(program);
    GetWindowRect(program.ContactListCtrl()->GetHwnd(), &list);
    EXPECT_EQ(jux::test::ReadPixel(list.right - 3, list.bottom - 3), listColour);
}

// The rows of the screen rectangle that hold a label's pixels (far from the
// background colour): first and last, or {-1, -1}.
std::pair<int, int> InkRows(const RECT& r, uint32_t background)
{
    int first = -1, last = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        if (HasInk(RECT{r.left, y, r.right, y + 1}, background)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

// The frontmost visible soft-key bar on the screen.
RECT FrontSoftKeys()
{
    RECT bar{};
    for (const auto& w : jux::test::ListWindows()) {
        if (w.visible && w.className == u"menu_worker")
            bar = w.rect;
    }
    return bar;
}

// The preferences' tabs: each title whole (nothing of it in the padding at
// its tab's right end), the current tab clear of the scroll arrows, and the
// soft-key labels ("Apply", with its descenders) centred in their bar.
TEST_F(ProgramScreenTest, PreferencesTabsAndSoftKeysShowWhole)
{
    CProgram& program = run->Program();
    jux::test::RunUntilIdle();
    std::vector<std::string> clipped;
    RECT keys{};
    std::pair<int, int> ink{-1, -1};
    bool ran = false;
    TestPrefs sheet(program.MainWindow(), 0);
    sheet.script = [&](TestPrefs& s) {
        ran = true;
        const int padding = (SCREEN_DPI + 12) * 4 / 96;
        const int icon = (SCREEN_DPI + 3) * 16 / 96;
        const RECT strip = s.StripRect();
        POINT origin{0, 0};
        ClientToScreen(s.GetHwnd(), &origin);
        const uint32_t face = ScreenColour(GetSysColor(COLOR_BTNFACE));
        for (int tab = 0; tab < s.PageCount(); ++tab) {
            s.SelectTab(tab);
            jux::test::RunUntilIdle();
            if (tab == 2)
                jux::test::SaveScreenshot(Shot("prefs_tabs").c_str());
            int x = strip.left;
            for (int i = s.FirstVisibleTab(); i < s.PageCount(); ++i) {
                const int right = x + s.TabWidth(i);
                if (i == s.CurrentTab() && s.Overflows() && right > strip.right - 3 * icon - 2 * SCREEN_DPI / 96)
                    clipped.push_back("current tab " + std::to_string(i) + " under the arrows");
                if (right > strip.right - 3 * icon - padding)
                    break;
                RECT pad{origin.x + right - padding + 1, origin.y + strip.top + 2, origin.x + right - 1,
                         origin.y + strip.bottom - 2};
                if (i != s.CurrentTab() && HasInk(pad, face))
                    clipped.push_back("tab " + std::to_string(i) + " with tab " + std::to_string(tab) + " current");
                x = right;
            }
        }
        keys = FrontSoftKeys();
        ink = InkRows(RECT{keys.left, keys.top, keys.left + (keys.right - keys.left) / 2, keys.bottom},
                      jux::test::ReadPixel(keys.left + 1, keys.top + 1));
        jux::test::SaveScreenshot(Shot("prefs_softkeys").c_str());
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
    ASSERT_GE(ink.first, 0);
    const int above = ink.first - keys.top;
    const int below = keys.bottom - 1 - ink.second;
    EXPECT_GE(below, 2 * SCREEN_DPI / 96) << "label rows " << ink.first << ".." << ink.second;
    EXPECT_LE(std::abs(above - below), (keys.bottom - keys.top) / 5)
        << "label rows " << ink.first << ".." << ink.second << " in " << keys.top << ".." << keys.bottom;
}

// The status menu opened from the account's button at the bottom fits on
// the screen below the title bar, however tall it is.
TEST_F(ProgramScreenTest, StatusMenuOpensBelowTheTitleBar)
{
    CProgram& program = run->Program();
    HWND toolbar = program.StatusToolbar().Handle();
    // Two accounts: the summary's button offers every status.
    program.Protocols()->AddAccount(TestPlugin::Guid);
    program.Protocols()->AddAccount(TestPlugin::Guid);
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(toolbar).size() == 3; }));
    jux::test::RunUntilIdle();
    static std::vector<RECT> menus;
    static std::string shot;
    menus.clear();
    shot = Shot("status_menu");
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        for (const auto& w : jux::test::ListWindows()) {
            if (w.className == u"#32768" && w.visible)
                menus.push_back(w.rect);
        }
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_ESCAPE);
    });
    run->showMenus = true;
    TapToolbarButton(toolbar, ID_STATUS_BUTTON_FIRST);
    jux::test::RunUntilIdle();
    run->showMenus = false;
    ASSERT_EQ(menus.size(), 1u);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(menus[0].top, work.top) << "menu " << menus[0].top << ".." << menus[0].bottom;
    EXPECT_LE(menus[0].bottom, GetSystemMetrics(SM_CYSCREEN));
}

// Every item of the status menus, the summary's and each account's (the Vup
// and Jabber plug-ins' menus, the tallest), is reached by keys and by taps in
// both orientations: a menu taller than the room below the title bar
// scrolls, and the selected item stays in view.
TEST_F(ProgramScreenPluginsTest, EveryStatusMenuItemIsReachedByKeysAndTapsInBothOrientations)
{
    CProgram& program = run->Program();
    HWND toolbar = program.StatusToolbar().Handle();
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(toolbar).size() == 3; }));
    jux::test::RunUntilIdle();
    run->showMenus = true;
    run->menusAct = false;  // nothing chosen goes to the accounts
    MenuScreenDriver driver(program.MainWindow(), &run->shownMenu);
    for (const char* orientation : {"portrait", "landscape"}) {
        SCOPED_TRACE(orientation);
        for (const auto& [command, account] : ToolbarButtons(toolbar)) {
            SCOPED_TRACE("account " + std::to_string(account));
            run->chosen.clear();
            driver.WalkByKeys();
            TapToolbarButton(toolbar, command);
            EXPECT_EQ(driver.TakeFaults(), std::vector<std::string>{});
            ASSERT_GE(driver.Entries().size(), 10u);
            EXPECT_NE(driver.Expected(), 0u);
            EXPECT_EQ(run->chosen, std::vector<UINT>{driver.Expected()});
            const size_t entries = driver.Entries().size();
            for (size_t i = 0; i < entries; ++i) {
                run->chosen.clear();
                driver.ChooseByTaps(i);
                TapToolbarButton(toolbar, command);
                EXPECT_EQ(driver.TakeFaults(), std::vector<std::string>{});
                EXPECT_NE(driver.Expected(), 0u) << "entry " << i;
                EXPECT_EQ(run->chosen, std::vector<UINT>{driver.Expected()}) << "entry " << i;
            }
        }
        jux::test::Rotate();
        jux::test::RunUntilIdle();
    }
    run->showMenus = false;
}

// Texts of a dialog's visible labels, buttons and check boxes that do not
// fit their controls: each measured with the control's own font against the
// room its control gives it (wrapped where the control wraps).
void FindCutTexts(HWND dialog, const std::string& where, std::vector<std::string>& cut)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR name[32] = {};
        GetClassNameW(c, name, 32);
        const std::u16string kind(name);
        WCHAR text[512] = {};
        const int length = GetWindowTextW(c, text, 512);
        if (!IsWindowVisible(c) || length == 0 || (kind != u"Static" && kind != u"STATIC" && kind != u"Button" &&
                                                   kind != u"BUTTON"))
            continue;
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        RECT rc{};
        GetClientRect(c, &rc);
        HDC dc = GetDC(c);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        UINT flags = DT_CALCRECT | DT_SINGLELINE;
        int room = rc.right;
        if (kind == u"Static" || kind == u"STATIC") {
            const LONG type = style & SS_TYPEMASK;
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) {
                room = -1;
            } else if (type != SS_LEFTNOWORDWRAP) {
                flags = DT_CALCRECT | DT_WORDBREAK;
            }
        } else {
            const LONG type = style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
                const int box = std::min<int>(tm.tmHeight * 3 / 4, rc.bottom);
                room -= box + box / 3;
            } else if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
                room = -1;  // group boxes and owner-drawn buttons
            } else {
                room -= 2;  // the frame
            }
        }
        RECT need{0, 0, std::max(room, 1), 0};
        RECT line{0, 0, 1, 0};
        if (room > 0) {
            DrawTextW(dc, text, length, &need, flags);
            DrawTextW(dc, text, length, &line, DT_CALCRECT | DT_SINGLELINE);
        }
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        if (room > 0 && (need.right > room || need.bottom > rc.bottom)) {
            cut.push_back(where + ": \"" + Utf8(CJuxString(text)) + "\" needs " + std::to_string(need.right) + "x" +
                          std::to_string(need.bottom) + ", has " + std::to_string(room) + "x" +
                          std::to_string(rc.bottom) + " (one line " + std::to_string(line.right) + ")");
        }
    }
}

// A dialog shown by the code `open` runs: its texts are measured once it is
// the newest top-level window, then it is cancelled.
void MeasureDialog(const std::string& where, const std::function<void()>& open, std::vector<std::string>& cut,
                   const std::function<void(HWND)>& inside = nullptr)
{
    dialogtest::Later([where, &cut, inside] {
        HWND dialog = nullptr;
        for (const auto& w : jux::test::ListWindows()) {
            if (!w.parent && w.visible && w.className == u"#32770") {
                dialog = w.hwnd;
                break;
            }
        }
        if (!dialog) {
            cut.push_back(where + ": not shown");
            return;
        }
        FindCutTexts(dialog, where, cut);
        if (inside)
            inside(dialog);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    open();
}

// Every page of a tabbed dialog of the program, made with those arguments.
template <class Sheet, class... Args>
void MeasureSheet(const std::string& where, std::vector<std::string>& cut, Args... args)
{
    const bool shown = InsideSheet<Sheet>(
        [&](Sheet& s) {
            for (int i = 0; i < s.PageCount(); ++i) {
                s.SelectTab(i);
                jux::test::RunUntilIdle();
                FindCutTexts(s.PageWindow(i), where + " page " + std::to_string(i), cut);
            }
        },
        args...);
    if (!shown)
        cut.push_back(where + ": not shown");
}

// Every label, button and check box of the preferences' pages, the
// message-window settings' pages, the accounts' own pages, the account and
// contact details, the search and the common dialogs shows its whole text in
// each language.
TEST_F(ProgramScreenPluginsTest, DialogTextsFitTheirControlsInEveryLanguage)
{
    CProgram& program = run->Program();
    HWND main = program.MainWindow();
    // What the plug-ins call "Away" in English: they have switched packs
    // once they call it otherwise.
    auto away = [&](int account) {
        AccountStatusInfo info;
        program.Protocols()->GetStatusInfo(account, 11, &info);
        return Utf8(info.text);
    };
    const std::string vupEnglish = away(vup);
    const std::string jabberEnglish = away(jabber);
    ASSERT_EQ(vupEnglish, "Away");
    ASSERT_EQ(jabberEnglish, "Away");
    // A contact of each account, for its contact details.
    const int vupContact = program.ContactList()->FindOrAddNotInList(static_cast<unsigned>(vup), CJuxString(u"123456"));
    const int jabberContact =
        program.ContactList()->FindOrAddNotInList(static_cast<unsigned>(jabber), CJuxString(u"friend@example.org"));
    ASSERT_NE(vupContact, 0);
    ASSERT_NE(jabberContact, 0);
    std::vector<std::string> cut;
    for (const char* language : {"English", "Russian", "Czech"}) {
        AppearanceSettings look = program.Appearance()->GetSettings();
        look.language = CJuxString(language, 65001);
        program.Appearance()->ApplySettings(look);
        jux::test::RunUntilIdle();
        ASSERT_EQ(Utf8(program.Appearance()->GetLanguage()), language);
        if (std::string(language) != "English") {
            ASSERT_TRUE(RunUntil([&] { return away(vup) != vupEnglish && away(jabber) != jabberEnglish; }))
                << language;
        }
        const std::string in = std::string(" in ") + language;
        MeasureSheet<TestPrefs>("preferences" + in, cut, main, 0);
        MeasureSheet<TestMsgSheet>("message window settings" + in, cut, main, program.MessageWindow()->GetSettings());
        for (const auto& [account, contact, name] :
             {std::tuple{vup, vupContact, "Vup"}, std::tuple{jabber, jabberContact, "Jabber"}}) {
            MeasureSheet<CAccountOptionsSheet>(std::string(name) + " options" + in, cut, main, account);
            MeasureSheet<CAccountDetailsDialog>(std::string(name) + " details" + in, cut, main, account);
            MeasureSheet<CContactDetailsDialog>(std::string(name) + " contact details" + in, cut, main, contact);
        }
        // The Jabber plug-in offers no search pages.
        MeasureSheet<CSearchDialog>("Vup search" + in, cut, main, vup);
        MeasureDialog("font dialog" + in, [main] {
            LOGFONTW font{};
            font.lfHeight = -12;
            RunFontDialog(main, font);
        }, cut);
        MeasureDialog(
            "colour chooser" + in,
            [main] {
                COLORREF colour = RGB(10, 20, 30);
                RunColorChooser(main, colour);
            },
            cut,
            [&cut, in](HWND chooser) {
                MeasureDialog("palette" + in, [chooser] {
                    SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_CHOOSER_PALETTE, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDC_CHOOSER_PALETTE)));
                }, cut);
            });
        MeasureDialog("colour scheme editor" + in, [main] { RunColorSchemeEditor(main, CJuxString(u"Jux PDA skin")); },
                      cut);
        MeasureDialog("file browser" + in, [main] {
            CJuxString path;
            RunFileBrowser(main, u"*.*;", true, path);
        }, cut);
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// A PNG file that says it is width x height pixels: its header and end, no pixels.
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be(static_cast<uint32_t>(data.size())) + type + data + be(crc(type + data));
    };
    const std::string ihdr = be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

// A skin whose every picture is far larger than the screen: the program
// says so, and a chat stays readable over what it draws instead (the
// default skin's pictures, or a plain ground when the default skin itself is
// the one damaged).
TEST_F(ProgramScreenTest, SkinWithEveryPictureOversizedKeepsTheChatReadable)
{
    namespace fs = std::filesystem;
    for (const char* skinName : {"Huge", "Jux PDA skin"}) {
        SCOPED_TRACE(skinName);
        const std::string skin = folder.Path() + "Skins/" + skinName + "/";
        fs::create_directories(skin);
        if (!fs::exists(skin + "icolors.ini"))
            fs::copy_file(folder.Path() + "Skins/Jux PDA skin/icolors.ini", skin + "icolors.ini");
        for (unsigned i = 0; i < SkinImage::Count; ++i) {
            std::ofstream(skin + Utf8(CJuxString(CImageTable::SkinFileName(i))), std::ios::binary | std::ios::trunc)
                << PngHeaderOnly(5000, 5000);
        }
        AppearanceSettings look = run->Program().Appearance()->GetSettings();
        look.skin = CJuxString(skinName, 65001);
        run->Program().Appearance()->ApplySettings(look);
        run->Program().Appearance()->SaveSettings();
        run->Close();
        run.reset();
        // Started again with that skin, as a user who chose it finds it.
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        CProgram& program = run->Program();
        ASSERT_EQ(Utf8(program.Appearance()->GetSettings().skin), skinName);
        int account = program.Protocols()->AddAccount(TestPlugin::Guid);
        TestPlugin plugin(folder.Path());
        const int contact = plugin.FillAndFindContact(program, account);
        ASSERT_NE(contact, 0);
        CMessageWindow* chats = program.MessageWindow();
        chats->OpenChat(contact, 0);
        MessageRecord message;
        message.contact = contact;
        message.text = CJuxString(u"Readable words on any skin");
        program.ContactList()->PostMessageReceived(contact, message);
        CChatLogView* view = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            CChatPage* page = chats->GetChatPage(contact);
            view = page ? page->GetLogView() : nullptr;
            return view && view->GetText().find(u"Readable words") != std::u16string::npos;
        }));
        jux::test::RunFor(200);
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(Shot(skinName[0] == 'H' ? "oversized_skin" : "damaged_default_skin").c_str()));

        // The message's text stands out from the ground around it.
        CLayoutDocument* document = view->GetDocument();
        CLayoutMessage* last = nullptr;
        for (int i = 0; i < document->GetCount(); ++i) {
            if (document->GetEntry(i)->GetType() == 2)
                last = static_cast<CLayoutMessage*>(document->GetEntry(i));
        }
        ASSERT_NE(last, nullptr);
        // The body's own runs: its first line may continue the header's.
        RECT body{};
        for (const auto& line : last->GetBody()->GetLines()) {
            for (const auto& textRun : line->GetRuns()) {
                RECT r = textRun->GetRect();
                UnionRect(&body, &body, &r);
            }
        }
        ASSERT_FALSE(IsRectEmpty(&body));
        POINT origin{0, 0};
        ClientToScreen(*view, &origin);
        OffsetRect(&body, origin.x, origin.y - view->GetPosition());
        std::map<uint32_t, int> colours;
        for (int y = body.top; y < body.bottom; ++y) {
            for (int x = body.left; x < body.right; ++x)
                ++colours[jux::test::ReadPixel(x, y)];
        }
        ASSERT_FALSE(colours.empty());
        const uint32_t ground =
            std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        EXPECT_TRUE(HasInk(body, ground)) << std::hex << "ground " << ground;

        // The pictures are named to the user.
        EXPECT_TRUE(RunUntil([&] {
            std::u16string title, html;
            return jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html) &&
                   Utf8(CJuxString(html.c_str())).find(std::string(skinName) + "/") != std::string::npos;
        }));
    }
}

TEST(AboutText, WithoutPluginsGoesFromTheCreditsToTheThanks)
{
    std::string text = Utf8(CAboutDialog::BuildText(nullptr));
    EXPECT_EQ(text.rfind("\r\n\r\nThanks to All!"), text.size() - 18);
    EXPECT_EQ(text.find("protocol:"), std::string::npos);
    EXPECT_NE(text.find("Programming:\r\n"), std::string::npos);
}

}  // namespace
