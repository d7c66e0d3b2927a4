// The real program, started headless in a folder of its own with the test
// plug-in: start-up and shut-down order, the soft-key menus, the status
// toolbar and its popups, the commands they send to accounts, one copy only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <commctrl.h>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CStatusToolbar.h"
#include "HIDPI.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"
#include "jux/TrayIcons.h"

// Each fixture test starts the program in the test's own process, acts on it with window messages,
// key presses or taps, and runs the thread's messages with RunUntil until the effect shows in a
// menu, the toolbar, the plug-in's log or a file. StartProgram comes first, because Program(),
// Toolbar() and LeftMenu() all go through run. A restart is run->Close(), run.reset() and
// StartProgram() again on the same folder, so what was saved is read back. Work that must happen
// while a menu is open goes into g_steps, which a thread timer empties from inside the menu's own
// message loop.
extern char** environ;

namespace {

using Lines = std::vector<std::string>;

// Entries are in DescribeMenu's "text#id" form. The same lines also end the menu once there are
// accounts, so the accounts test appends them to its own. Quit must stay last: the quitting test
// reaches it with a single Up press.
const Lines kMenuWithoutAccounts = {"Hide offline contacts#5003", "Simple mode#5004", "Preferences#5002", "-",
                                    "About Jux#5001", "Quit Jux#5000"};

// Steps run one per tick of a thread timer, also from a menu's own loop; a
// step answering false runs again at the next tick.
std::deque<std::function<bool()>> g_steps;

// At most one step runs per tick, so the program handles its messages between two steps. A step
// leaves the queue only after it answered true, which lets a step wait for a condition by
// answering false.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_steps.empty() && g_steps.front()())
        g_steps.pop_front();
}

// "#32768" is the system's window class for popup menus, and each open level has a window of its
// own. Two entries therefore mean a menu with one sub-menu open, and an empty list means the menu
// has closed.
std::vector<HWND> MenuLevels()
{
    std::vector<HWND> levels;
    for (const auto& w : jux::test::ListWindows()) {
        if (w.className == u"#32768" && w.visible)
            levels.push_back(w.hwnd);
    }
    return levels;
}

// Down presses from nothing chosen to the item at index.
int DownsTo(HMENU menu, int index)
{
    // Separators and grayed entries cost no key press. With two sub-menus at 0 and 1, a separator
    // at 2 and a command at 3, index 3 gives 3 presses, not 4.
    int downs = 0;
    for (int i = 0; i <= index; ++i) {
        if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_SEPARATOR | MF_GRAYED)))
            ++downs;
    }
    return downs;
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before a test starts the program, since SDL reads this variable when it opens the
        // audio device; the dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    // An ASSERT leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well. For a second start run must be reset first: the assignment below builds the
    // new ProgramRun before it would destroy an old one.
    void StartProgram()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        plugin = std::make_unique<TestPlugin>(folder.Path());
        // No update check against the real server from a test.
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        // The summary's button has to be there before a test goes on, because AddAccount counts
        // buttons from the number it finds.
        ASSERT_TRUE(RunUntil([this] { return !ToolbarButtons(Toolbar()).empty(); }));
    }

    CProgram& Program() { return run->Program(); }
    HWND Toolbar() { return Program().StatusToolbar().Handle(); }
    Lines LeftMenu()
    {
        CMainWindow& window = Program().Window();
        return DescribeMenu(window.GetLeftSoftKeyMenu(window.MenuBar()));
    }

    int AddAccount()
    {
        // The new button is the sign that the GUI has taken in the account, so the count is read
        // before adding. The wait is for exactly one more, and the messages still queued are run
        // before the number is returned. A method that returns a value cannot use ASSERT, hence
        // the EXPECT.
        size_t before = ToolbarButtons(Toolbar()).size();
        int account = Program().Protocols()->AddAccount(TestPlugin::Guid);
        EXPECT_TRUE(RunUntil([&] { return ToolbarButtons(Toolbar()).size() == before + 1; }));
        jux::test::RunUntilIdle();
        return account;
    }

    // Opens a soft key's menu and the sub-menu at index in it; while that is
    // open, change() runs (again until it answers true) and a rebuild of the
    // menus is posted. The menus shown must stay as they are, drawn and
    // moved through, and be rebuilt once the menu has closed.
    void ChangeWhileSubMenuOpen(UINT softKey, HMENU menu, int index, const std::function<bool()>& change)
    {
        HMENU sub = nullptr;
        Lines shown;
        bool stayed = false;
        // The steps hold references to this method's locals, so they must not outlive it; the
        // queue is cleared before the method returns, also when the wait timed out.
        g_steps = {
            [&] {
                if (MenuLevels().size() != 2)
                    return false;
                // The handle is kept to tell a rebuild: it must stay a valid menu while the levels
                // are open, and stop being one when the rebuilt menu replaces it after closing.
                sub = GetSubMenu(menu, index);
                shown = DescribeMenu(menu);
                return true;
            },
            [&] {
                if (!change())
                    return false;
                PostMessageW(Program().MainWindow(), WM_REBUILD_MAIN_MENU, 0, 0);
                return true;
            },
            [&] {
                // By now the posted rebuild has had a tick to arrive. The result is only stored
                // here and checked after the menu has closed; redrawing each level and moving down
                // then makes the menu loop use the menus again.
                stayed = IsMenu(sub) && DescribeMenu(menu) == shown;
                for (HWND level : MenuLevels())
                    InvalidateRect(level, nullptr, TRUE);
                jux::test::PressKey(VK_DOWN);
                return true;
            },
            [] {
                // The first Escape closes the sub-menu, the second the menu itself.
                jux::test::PressKey(VK_ESCAPE);
                jux::test::PressKey(VK_ESCAPE);
                return true;
            },
        };
        // A timer without a window gets its number from the system, and KillTimer needs that
        // number. Its ticks are dispatched by whichever loop is running on this thread, so the
        // steps go on while the menu has control.
        UINT_PTR timer = SetTimer(nullptr, 0, 10, RunStep);
        jux::test::PressKey(softKey);
        for (int i = DownsTo(menu, index); i > 0; --i)
            jux::test::PressKey(VK_DOWN);
        jux::test::PressKey(VK_RIGHT);
        // Both conditions are needed: the last step leaves the queue as soon as it has pressed the
        // keys, while the menu windows close only when those keys are handled.
        EXPECT_TRUE(RunUntil([] { return g_steps.empty() && MenuLevels().empty(); }));
        KillTimer(nullptr, timer);
        g_steps.clear();
        EXPECT_TRUE(stayed) << ::testing::PrintToString(DescribeMenu(menu));
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(RunUntil([&] { return !IsMenu(sub); }));  // rebuilt after
    }

    // Sets an account's status from another thread and answers true once the
    // status toolbar has it.
    std::function<bool()> StatusChange(int account, int status)
    {
        // The future lives behind a shared pointer because std::function needs a copyable callable
        // and a future can only be moved. It also carries the state between calls: the first call
        // starts SetStatus, later ones find the future valid and only look at the toolbar.
        auto asked = std::make_shared<std::future<void>>();
        return [this, account, status, asked] {
            if (!asked->valid())
                *asked = std::async(std::launch::async, [=, this] { Program().Protocols()->SetStatus(account, status); });
            AccountStatusInfo info;
            return Program().StatusToolbar().GetStatus(account, info) && info.status == status;
        };
    }

    // Members are destroyed in reverse order, so the program is gone before its folder is removed.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<TestPlugin> plugin;
};

TEST_F(ProgramTest, StartsWithoutAccountsAndShutsDownInOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Lines steps = run->Steps();
    EXPECT_EQ(steps, (Lines{"Settings created", "Main window created", "Status toolbar created",
                            "Appearance manager created", "Sounds service created",
                            "Notifications manager created", "Contact-list control created", "GUI queue created",
                            "Network service created", "Contact list created", "Protocols manager created",
                            "Loaded sent", "Message window created", "Started"}));
    EXPECT_EQ(LeftMenu(), kMenuWithoutAccounts);

    // Nothing is selected in the contact list: the right key is off and blank.
    HWND bar = Program().Window().MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, ID_SOFTKEY_RIGHT, 0));
    // The buffer starts with an x so that the empty text expected below proves the toolbar wrote
    // it.
    WCHAR text[32] = {u'x'};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 32;
    SendMessageW(bar, TB_GETBUTTONINFOW, ID_SOFTKEY_RIGHT, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::u16string(text), u"");
    SendMessageW(bar, TB_GETBUTTONINFOW, ID_SOFTKEY_LEFT, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::u16string(text), u"Menu");

    // The summary's button comes first, and the tray icon shows the summary.
    EXPECT_EQ(ToolbarButtons(Toolbar()), (std::vector<std::pair<int, int>>{{500, 0}}));
    EXPECT_TRUE(RunUntil([&] {
        auto icons = jux::GetTrayIcons();
        return std::any_of(icons.begin(), icons.end(), [&](const jux::TrayIcon& icon) {
            return icon.hwnd == Program().MainWindow() && icon.id == CTrayIcon::kIconId;
        });
    }));

    // The steps of start-up are counted here and cut off after closing, which leaves only those of
    // the shut-down. "Settings written" must be the last of them, after the managers that still
    // have something to save.
    size_t started = run->Steps().size();
    run->Close();
    steps = run->Steps();
    steps.erase(steps.begin(), steps.begin() + static_cast<long>(started));
    EXPECT_EQ(steps, (Lines{"GUI queue destroyed", "Tray icon removed", "Contact-list control destroyed",
                            "Message window destroyed", "Protocols manager destroyed",
                            "Notifications manager destroyed", "Sounds service destroyed",
                            "Contact list destroyed", "Network service destroyed",
                            "Appearance manager destroyed", "Settings written"}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "settings.jux"));
    EXPECT_TRUE(jux::GetTrayIcons().empty());
}

TEST_F(ProgramTest, AccountsGetMenuEntriesAndButtonsAndComeBackAfterRestart)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int first = AddAccount();
    int second = AddAccount();
    ASSERT_GT(first, 0);
    // Command 500 is the summary, paired with account 0; the accounts' buttons count up from 501
    // in the order they were added.
    EXPECT_EQ(ToolbarButtons(Toolbar()), (std::vector<std::pair<int, int>>{{500, 0}, {501, first}, {502, second}}));
    Lines expected = {"Add/find users>", "  Test account#5007", "  Test account#5008", "View/change my details>",
                      "  Test account#5009", "  Test account#5010", "-"};
    expected.insert(expected.end(), kMenuWithoutAccounts.begin(), kMenuWithoutAccounts.end());
    // The wait's result is not checked, because the comparison that follows fails in the same case
    // and prints both menus.
    RunUntil([&] { return LeftMenu() == expected; });  // the menu follows the accounts' reports
    EXPECT_EQ(LeftMenu(), expected);

    // A deleted last button's command goes to the next account added.
    Program().Protocols()->DeleteAccount(second);
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(Toolbar()).size() == 2; }));
    // With 502 free again, the third account must get it rather than 503.
    int third = AddAccount();
    EXPECT_EQ(ToolbarButtons(Toolbar()), (std::vector<std::pair<int, int>>{{500, 0}, {501, first}, {502, third}}));

    // Accounts are saved before the settings file is written, and come back.
    run->Close();
    // The old run has to be gone before StartProgram makes another one on this folder.
    run.reset();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Three buttons are the summary and the two accounts left: the first and the third.
    ASSERT_TRUE(RunUntil([&] { return ToolbarButtons(Toolbar()).size() == 3; }));
    EXPECT_EQ(Program().Protocols()->GetAccountCount(), 2);
}

TEST_F(ProgramTest, StatusButtonsOpenTheirStatusMenuAndSendTheChoiceToAccounts)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int first = AddAccount();
    int second = AddAccount();
    // Takes away what the plug-in logged while the accounts were added, so that the lines found
    // below come from the taps.
    plugin->TakeLog();

    // The summary's menu sets every account.
    run->choose = "Online";
    TapToolbarButton(Toolbar(), 500);
    ASSERT_EQ(run->popups.size(), 1u);
    EXPECT_NE(std::find(run->popups[0].begin(), run->popups[0].end(), "Online#610"),
              run->popups[0].end())
        << ::testing::PrintToString(run->popups[0]);
    // The two accounts may report in different polls, and each poll takes the log away, so the
    // pieces are gathered until both lines are in.
    std::string log;
    ASSERT_TRUE(RunUntil([&] {
        log += plugin->TakeLog();
        return log.find(std::to_string(first) + " Set status(2,-)") != std::string::npos &&
               log.find(std::to_string(second) + " Set status(2,-)") != std::string::npos;
    })) << log;

    // An account's menu starts with its name and protocol.
    run->choose = "Account status";
    TapToolbarButton(Toolbar(), 502);
    ASSERT_EQ(run->popups.size(), 2u);
    EXPECT_EQ(run->popups[1], (Lines{"Test account - protocols_test_alpha#0", "Account status#600"}));
    ASSERT_TRUE(RunUntil([&] { return plugin->TakeLog().find(std::to_string(second) + " Set status(2,-)") !=
                                      std::string::npos; }));

    // Choosing nothing sends nothing.
    run->choose.clear();
    TapToolbarButton(Toolbar(), 501);
    // That nothing happens cannot be waited for, so messages run for a moment to let a wrongly
    // sent status reach the log.
    jux::test::RunFor(100);
    EXPECT_EQ(plugin->TakeLog().find("Set status"), std::string::npos);
}

std::u16string SoftKeyText(HWND bar, int command)
{
    // Zeroed, so the result is an empty string when the toolbar writes no text.
    WCHAR text[64] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST_F(ProgramTest, RightSoftKeyFollowsTheSelectedContactListItem)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    AddAccount();
    CMainWindow& window = Program().Window();
    HWND bar = window.MenuBar();
    ASSERT_TRUE(RunUntil([&] { return SendMessageW(bar, TB_ISBUTTONENABLED, ID_SOFTKEY_RIGHT, 0) != 0; }));
    EXPECT_EQ(SoftKeyText(bar, ID_SOFTKEY_RIGHT), u"Account");
    // The account's menu, with the entry its plug-in added last; the control
    // numbers the entries in the account menu's range.
    Lines menu = DescribeMenu(window.GetRightSoftKeyMenu(bar));
    ASSERT_EQ(menu.size(), 7u) << ::testing::PrintToString(menu);
    EXPECT_EQ(Lines(menu.begin(), menu.begin() + 6), (Lines{"Open groups#1000", "Close groups#1001", "-",
                                                            "Create new group#1003", "-", "Network settings#1005"}));
    ASSERT_EQ(menu[6].rfind("Init root menu#", 0), 0u);
    // "Init root menu#" is 15 characters long, so the number starts at position 15. It must lie
    // after the fixed entry 1005 and within the range that ends at 1099.
    int id = std::stoi(menu[6].substr(15));
    EXPECT_TRUE(id > 1005 && id <= 1099) << id;
}

TEST_F(ProgramTest, MenuCommandsToggleTheContactListOptions)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    HWND main = Program().MainWindow();
    SendMessageW(main, WM_COMMAND, ID_OFFLINE_CONTACTS, 0);
    SendMessageW(main, WM_COMMAND, ID_VIEW_MODE, 0);
    jux::test::RunUntilIdle();
    // A fresh start shows offline contacts, as the menu and the
    // preferences assume: the first toggle hides them.
    Lines menu = LeftMenu();
    // The texts name what the command would do next: once offline contacts are hidden, the entry
    // offers to show them.
    EXPECT_EQ(menu[0], "Show offline contacts#5003");
    EXPECT_EQ(menu[1], "Group mode#5004");
    // Starts at 0, the opposite of what is expected, so a read that stored nothing would fail the
    // check.
    char onlineOnly = 0;
    ASSERT_TRUE(Program().Settings()->ReadByte(GuiGuid, CJuxString(u"CL online only"), &onlineOnly));
    EXPECT_EQ(onlineOnly, 1);
    SendMessageW(main, WM_COMMAND, ID_OFFLINE_CONTACTS, 0);
    jux::test::RunUntilIdle();
    EXPECT_EQ(LeftMenu()[0], "Hide offline contacts#5003");
}

TEST_F(ProgramTest, LeftSoftKeyOpensTheMainMenuAndItsLastEntryQuits)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // F1 stands for the left soft key. With nothing chosen yet, Up wraps round to the last entry,
    // and Return picks it.
    jux::test::PressKey(VK_F1);
    jux::test::PressKey(VK_UP);
    jux::test::PressKey(VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Program().MainWindow() == nullptr; }));
    EXPECT_EQ(run->Steps().back(), "Settings written");
}

TEST_F(ProgramTest, MenusOnTheScreenAreRebuiltOnlyOnceTheyClose)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int account = AddAccount();
    ASSERT_TRUE(RunUntil([&] { return !LeftMenu().empty() && LeftMenu()[0] == "Add/find users>"; }));
    CMainWindow& window = Program().Window();
    HWND bar = window.MenuBar();

    // The main menu's "Add/find users" open while the account's status changes.
    HMENU left = window.GetLeftSoftKeyMenu(bar);
    ASSERT_NO_FATAL_FAILURE(ChangeWhileSubMenuOpen(VK_F1, left, 0, StatusChange(account, 2)));
    EXPECT_EQ(LeftMenu()[0], "Add/find users>");

    // A contact's "Move to group" open while the selection moves to a contact
    // of the other group and the status changes.
    int contact = plugin->FillAndFindContact(Program(), account);
    ASSERT_NE(contact, 0);
    CContactList* list = Program().ContactList();
    CJuxArray<ContactListRef> items;
    // Stays 0 until a contact in another group is found, which also ends the search below. The
    // list is polled because the contacts arrive over time.
    int other = 0;
    ASSERT_TRUE(RunUntil([&] {
        items.RemoveAll();
        list->GetAccountItems(static_cast<unsigned>(account), items);
        for (int i = 0; i < items.Count() && !other; ++i) {
            if (items[i].contact && list->GetContactGroup(items[i].contact) != list->GetContactGroup(contact))
                other = items[i].contact;
        }
        return other != 0;
    }));
    CContactListCtrl* control = Program().ContactListCtrl();
    // The tree lock is held from the search to the selection, so the item cannot change hands in
    // between. It answers true in either case so that it can be joined with status() into one
    // change.
    auto select = [&](int id) {
        CJuxLock lock(control->TreeLock());
        if (CCLItem* item = control->FindByRef(CCLItem::Kind::Contact, id))
            control->SetCurrentItem(item);
        return true;
    };
    // Fetched once and used across the rebuilds below, so the entries are expected to change under
    // this same handle.
    HMENU right = window.GetRightSoftKeyMenu(bar);
    // DescribeMenu lists a sub-menu's entries indented below its title, while GetSubMenu needs a
    // position in the top level. Only lines without the indent are counted: for "A", "Move to
    // group>", "  B", "-" the position is 1.
    int move = -1;
    ASSERT_TRUE(RunUntil([&] {
        select(contact);
        // Sent rather than posted, so the menu is already rebuilt for the selected contact when
        // the next line describes it.
        SendMessageW(Program().MainWindow(), WM_REBUILD_MAIN_MENU, 0, 0);
        Lines menu = DescribeMenu(right);
        int top = 0;
        for (const std::string& line : menu) {
            if (line == "Move to group>")
                move = top;
            if (line.rfind("  ", 0) != 0)
                ++top;
        }
        return move >= 0;
    }));
    const Lines before = DescribeMenu(right);
    // Made once, outside the change: a StatusChange made anew at each retry would start SetStatus
    // again every time.
    auto status = StatusChange(account, 3);
    ASSERT_NO_FATAL_FAILURE(ChangeWhileSubMenuOpen(VK_F2, right, move, [&] { return select(other) && status(); }));
    EXPECT_TRUE(RunUntil([&] { return DescribeMenu(right) != before; }));  // now the other contact's
}

TEST_F(ProgramTest, SummaryButtonShowsAtMost99CharactersOfItsText)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    AccountStatusInfo info;
    info.text = CJuxString(std::u16string(150, u'x').c_str());
    // The GUI client's thread does this while the GUI thread runs.
    auto done = std::async(std::launch::async, [&] { Program().StatusToolbar().UpdateStatusButton(0, info); });
    // The update needs this thread to handle messages, so the future is polled with a zero wait
    // between them. Blocking on it here would hold up the very thread the update is waiting for.
    ASSERT_TRUE(RunUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    WCHAR text[200] = {};
    TBBUTTONINFOW button{};
    button.cbSize = sizeof button;
    button.dwMask = TBIF_TEXT;
    button.pszText = text;
    // The buffer has room for the full 150 characters, so a length of 99 can only come from the
    // program's own limit.
    button.cchText = 200;
    SendMessageW(Toolbar(), TB_GETBUTTONINFOW, 500, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(std::u16string(text).size(), 99u);
    // Still one button: the update changed the summary's and added none.
    EXPECT_EQ(ToolbarButtons(Toolbar()).size(), 1u);
}

TEST_F(ProgramTest, StatusButtonSendsThatTimedOutNeverRunLater)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto buttons = ToolbarButtons(Toolbar());
    // The GUI thread stalls past the sends' time-out while the GUI client's
    // thread adds a button with data on its own stack.
    AccountStatusInfo info;
    // Waiting here without running messages is the stall itself. When the wait ends, the sender
    // has given up and its stack data is gone, so a send carried out by the next line would read
    // memory that no longer exists. The buttons must therefore be the same as before.
    std::async(std::launch::async, [&] { Program().StatusToolbar().UpdateStatusButton(77, info); }).wait();
    jux::test::RunUntilIdle();
    EXPECT_EQ(ToolbarButtons(Toolbar()), buttons);
}

TEST_F(ProgramTest, SecondStartRaisesTheRunningCopyAndExits)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Another window takes the foreground first; otherwise the program's window would be in front
    // anyway and raising it would prove nothing.
    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_VISIBLE | WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    jux::test::RunUntilIdle();
    ASSERT_NE(GetForegroundWindow(), Program().MainWindow());

    // The running copy saves its settings soon after changes; the second copy
    // must leave that file alone.
    std::string settings = folder.Path() + "settings.jux";
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(settings); }));
    struct stat saved {};
    ASSERT_EQ(stat(settings.c_str(), &saved), 0);

    std::string copy = folder.Path() + "Jux";
    std::filesystem::copy_file(JUX_EXE, copy);
    // The copied program file stands alone in the folder, so the loader is told where its
    // libraries are. These entries come first, and the loop leaves out the inherited JUX_HEADLESS
    // and LD_LIBRARY_PATH so that neither is there twice. SDL_AUDIODRIVER may repeat, as
    // SetUpTestSuite has given it the same value.
    std::vector<std::string> env = {"JUX_HEADLESS=1", "SDL_AUDIODRIVER=dummy", ProgramLibraryPathEntry(std::filesystem::path(JUX_EXE).parent_path())};
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("JUX_HEADLESS=", 0) != 0 && entry.rfind("LD_LIBRARY_PATH=", 0) != 0)
            env.push_back(entry);
    }
    // The pointers refer to the strings in env, which must not change until the spawn is done; the
    // null at the end closes the list.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {copy.data(), nullptr};
    // What the second copy says, on either stream, goes to one file.
    const std::string said = folder.Path() + "second.out";
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    // The order counts: stream 1 is opened on the file first, and stream 2 is then made a copy of
    // it.
    posix_spawn_file_actions_addopen(&streams, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&streams, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, copy.c_str(), &streams, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&streams);
    ASSERT_EQ(spawned, 0);
    int status = -1;
    // Polls without blocking, because the running copy lives in this thread and must handle
    // messages while the second one tries to raise it. waitpid returns the number once only, and
    // status is filled at that moment.
    ASSERT_TRUE(RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream output(said);
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already running"), std::string::npos) << lines[0];
    EXPECT_TRUE(RunUntil([&] { return GetForegroundWindow() == Program().MainWindow(); }));
    // The second copy left the settings alone.
    struct stat after {};
    ASSERT_EQ(stat(settings.c_str(), &after), 0);
    // A save that puts a new file in place of the old one would change the inode number.
    EXPECT_EQ(after.st_ino, saved.st_ino);
    DestroyWindow(other);
}

bool TrayIconShown(HWND owner)
{
    auto icons = jux::GetTrayIcons();
    return std::any_of(icons.begin(), icons.end(),
                       [&](const jux::TrayIcon& icon) { return icon.hwnd == owner && icon.id == CTrayIcon::kIconId; });
}

TEST_F(ProgramTest, TrayIconFollowsItsOptionAndATapBringsTheWindowToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    HWND main = Program().MainWindow();
    CTrayIcon& tray = Program().TrayIcon();
    ASSERT_TRUE(RunUntil([&] { return TrayIconShown(main); }));

    tray.SetTrayIconEnabled(false);
    EXPECT_FALSE(TrayIconShown(main));
    // An update while the icon is off must not bring it back.
    tray.UpdateTrayIcon();  // a later summary change
    EXPECT_FALSE(TrayIconShown(main));
    tray.SetTrayIconEnabled(true);
    EXPECT_TRUE(TrayIconShown(main));

    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_VISIBLE | WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    // Only the press of the button on the icon with the right number brings the window up. The
    // release, the double click and a press with another icon number must leave the other window
    // in front.
    for (LPARAM mouse : {LPARAM{WM_LBUTTONUP}, LPARAM{WM_LBUTTONDBLCLK}})
        SendMessageW(main, WM_TRAY_NOTIFY, CTrayIcon::kIconId, mouse);
    SendMessageW(main, WM_TRAY_NOTIFY, CTrayIcon::kIconId + 1, WM_LBUTTONDOWN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), other);
    SendMessageW(main, WM_TRAY_NOTIFY, CTrayIcon::kIconId, WM_LBUTTONDOWN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), main);
    DestroyWindow(other);
}

TEST(TrayIconPicture, WithoutPicturesItIsBlackAndFullyTransparent)
{
    // Needs no running program, hence no fixture. An empty list and a list of numbers with no
    // picture behind them must give the same blank icon.
    for (std::vector<int> images : {std::vector<int>{}, std::vector<int>{-1, 3}}) {
        AccountStatusInfo info;
        for (int image : images)
            info.images.Append(image);
        HICON icon = CTrayIcon::DrawTrayIcon(info);
        ASSERT_NE(icon, nullptr);
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        HDC dc = CreateCompatibleDC(nullptr);
        // The icon's side at the screen's resolution, in whole pixels: at 96 dots per inch 99 * 16
        // / 96 gives 16, at 192 it is 195 * 16 / 96, which gives 32.
        int s = (g_HIDPI_LogPixelsX + 3) * 16 / 96;
        SelectObject(dc, parts.hbmMask);
        bool allTransparent = true;
        for (int y = 0; y < s; ++y) {
            // A white pixel in an icon's mask keeps what is behind it, so a mask that is white
            // throughout makes the icon transparent. Together with black in the colour bitmap it
            // leaves the background unchanged.
            for (int x = 0; x < s; ++x)
                allTransparent = allTransparent && (GetPixel(dc, x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
        SelectObject(dc, parts.hbmColor);
        EXPECT_EQ(GetPixel(dc, s / 2, s / 2) & 0xFFFFFF, 0u);
        EXPECT_TRUE(allTransparent);
        // GetIconInfo hands out copies of both bitmaps that the caller must delete. The DC goes
        // first, because a bitmap still selected into one cannot be deleted.
        DeleteDC(dc);
        DeleteObject(parts.hbmMask);
        DeleteObject(parts.hbmColor);
        DestroyIcon(icon);
    }
}

}  // namespace

// settings.jux cut inside the accounts, and no copy of it: the next start
// keeps the account that is whole and its contact list, keeps the damaged copy, and tells the
// user; the start after that reads a whole file and says nothing.
TEST_F(ProgramTest, ACutSettingsFileKeepsWhatIsWholeAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int first = AddAccount();
    ASSERT_GT(AddAccount(), 0);
    ASSERT_NE(plugin->FillAndFindContact(Program(), first), 0);
    // Closing writes the settings file, so it is read only after that.
    run->Close();
    run.reset();

    const std::string path = folder.Path() + "settings.jux";
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The second account's item inside "Accounts data": cut in its name.
    const std::string second = Utf8(TestPlugin::Guid.GetString()) + "2";
    // The search starts at "Accounts data", as the same name could stand earlier in the file.
    // Should that heading be missing, the inner search gives npos, the outer one finds nothing
    // either, and the next check stops the test.
    size_t at = file.find(second, file.find("Accounts data"));
    ASSERT_NE(at, std::string::npos);
    file.resize(at + 10);
    // The temporary stream is closed at the end of this statement, so the cut file is complete on
    // disk before the program starts again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    // Without the last whole copy, which would give the second account back.
    std::remove((path + ".bak").c_str());

    // Answers an empty string while no bubble is shown, so the same helper serves for waiting for
    // the notice and for checking that there is none.
    auto notice = [] {
        std::u16string title, html;
        if (!jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
            return std::string();
        return Utf8(CJuxString(html.c_str()));
    };
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(RunUntil([&] { return notice().find("settings.jux.bad") != std::string::npos; })) << notice();
    EXPECT_NE(notice().find("Accounts data"), std::string::npos) << notice();
    std::ifstream bad(path + ".bad", std::ios::binary);
    // The kept copy must equal the cut file byte for byte.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bad)), {}), file);
    ASSERT_TRUE(RunUntil([&] { return Program().Protocols()->GetAccountCount() == 1; }));
    // The number is asked for again after each start instead of using first, which belongs to the
    // earlier run.
    int account = Program().Protocols()->GetAccountNo(0);
    CJuxArray<ContactListRef> items;
    ASSERT_TRUE(RunUntil([&] {
        // A new array at each poll, so entries from an earlier poll are not counted twice.
        items = CJuxArray<ContactListRef>();
        Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), items);
        return items.Count() > 0;
    }));
    // What this start recovered is the measure for the next: the same number of items must come
    // back from the file written on closing.
    const int listed = items.Count();
    run->Close();
    run.reset();

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_FALSE(Program().Settings()->LoadedDamagedFile());
    ASSERT_TRUE(RunUntil([&] { return Program().Protocols()->GetAccountCount() == 1; }));
    account = Program().Protocols()->GetAccountNo(0);
    ASSERT_TRUE(RunUntil([&] {
        items = CJuxArray<ContactListRef>();
        Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), items);
        return items.Count() == listed;
    }));
    // Gives a notice that is still queued the chance to show before its absence is checked.
    jux::test::RunUntilIdle();
    EXPECT_EQ(notice().find("settings.jux.bad"), std::string::npos);
}
