// The pages of the program's tabbed dialogs on the screen this test program
// was built for, upright and turned: a page taller than its area scrolls with
// its bar and follows the focus, a page that fits stays as it is. The program
// starts once.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAccountDetailsDialog.h"
#include "CAccountOptionsSheet.h"
#include "CContactDetailsDialog.h"
#include "CContactList.h"
#include "CMessageWindow.h"
#include "CProtocolsManager.h"
#include "CSearchDialog.h"
#include "CSettingsManager.h"
#include "ProgramTestSupport.h"
#include "ScriptedSheets.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace {

// Runs the test thread's messages as a dialog's loop does, keys included.
void Pump(HWND dialog)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    jux::test::RunUntilIdle();
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The page's client area on the screen: what the user sees of it.
RECT PageArea(HWND page)
{
    RECT r{};
    GetClientRect(page, &r);
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Inside(const RECT& r, const RECT& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

std::vector<HWND> VisibleControls(HWND page)
{
    std::vector<HWND> controls;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsWindowVisible(c))
            controls.push_back(c);
    }
    return controls;
}

// Where the controls are on the screen: left and top of each.
std::vector<std::pair<int, int>> Places(const std::vector<HWND>& controls)
{
    std::vector<std::pair<int, int>> places;
    for (HWND c : controls)
        places.emplace_back(ScreenRect(c).left, ScreenRect(c).top);
    return places;
}

bool HasBar(HWND page) { return (GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL) != 0; }

// Taps the page's scroll bar at its top or bottom arrow until done() holds;
// false when it never does.
bool TapBarUntil(HWND dialog, HWND page, bool up, const std::function<bool()>& done)
{
    const RECT frame = ScreenRect(page);
    const int x = frame.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int y = up ? frame.top + 2 : frame.bottom - 3;
    for (int taps = 0; taps < 200; ++taps) {
        if (done())
            return true;
        if (!HasBar(page))
            return false;
        jux::test::Tap(x, y);
        Pump(dialog);
    }
    return done();
}

// Every page of the tabbed dialog: whether it fits, its bar, the focus walk
// by keys and the scroll to its ends. What goes wrong is added to faults.
template <class Sheet>
void CheckPages(Sheet& s, const std::string& where, std::vector<std::string>& faults)
{
    HWND dialog = s.GetHwnd();
    for (int i = 0; i < s.PageCount(); ++i) {
        const std::string name = where + " page " + std::to_string(i);
        s.SelectTab(i);
        Pump(dialog);
        HWND page = s.PageWindow(i);
        const std::vector<HWND> controls = VisibleControls(page);
        if (controls.empty())
            continue;
        const RECT area = PageArea(page);
        const auto start = Places(controls);
        HWND top = controls[0], bottom = controls[0];
        for (HWND c : controls) {
            if (ScreenRect(c).top < ScreenRect(top).top)
                top = c;
            if (ScreenRect(c).bottom > ScreenRect(bottom).bottom)
                bottom = c;
        }
        const bool fits = ScreenRect(bottom).bottom <= area.bottom;
        if (ScreenRect(top).top < area.top)
            faults.push_back(name + ": does not open at its top");
        if (fits == HasBar(page))
            faults.push_back(name + (fits ? ": fits and has a scroll bar" : ": reaches below and has no scroll bar") +
                             ", controls down to " + std::to_string(ScreenRect(bottom).bottom) + " in " +
                             Describe(area));

        // Tab from the strip through every control and back to the strip.
        std::set<HWND> reached;
        SetFocus(s.FocusButton());
        Pump(dialog);
        for (int step = 0; step < 100; ++step) {
            jux::test::PressKey(VK_TAB);
            Pump(dialog);
            HWND focus = GetFocus();
            if (focus == s.FocusButton() || !focus)
                break;
            HWND control = focus;
            while (control && GetParent(control) != page)
                control = GetParent(control);
            if (!control)
                continue;
            reached.insert(control);
            if (!Inside(ScreenRect(control), PageArea(page)))
                faults.push_back(name + ": control " + std::to_string(GetDlgCtrlID(control)) + " focused at " +
                                 Describe(ScreenRect(control)) + " outside " + Describe(PageArea(page)));
        }
        for (HWND c : controls) {
            if (IsWindowEnabled(c) && (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && !reached.count(c))
                faults.push_back(name + ": control " + std::to_string(GetDlgCtrlID(c)) + " never focused by Tab");
        }
        if (fits) {
            if (Places(controls) != start)
                faults.push_back(name + ": fits, yet its controls moved");
            continue;
        }
        // The bar brings either end into view; Up from the strip scrolls to
        // the last control.
        auto shown = [&](HWND c) { return [c, page] { return Inside(ScreenRect(c), PageArea(page)); }; };
        if (!TapBarUntil(dialog, page, true, shown(top)))
            faults.push_back(name + ": the bar does not bring back the top control");
        if (!TapBarUntil(dialog, page, false, shown(bottom)))
            faults.push_back(name + ": the bar does not bring the bottom control into view, it is at " +
                             Describe(ScreenRect(bottom)) + " in " + Describe(PageArea(page)));
        if (reached.empty())
            continue;  // nothing on it takes the focus (an offline account's own details)
        TapBarUntil(dialog, page, true, shown(top));
        SetFocus(s.FocusButton());
        Pump(dialog);
        jux::test::PressKey(VK_UP);
        Pump(dialog);
        HWND last = GetFocus();
        if (!last || !IsChild(page, last) || !Inside(ScreenRect(last), PageArea(page)))
            faults.push_back(name + ": Up from the strip leaves the last control out of view: " +
                             std::to_string(GetDlgCtrlID(last)) + " at " + Describe(ScreenRect(last)) + " in " +
                             Describe(PageArea(page)));
    }
}

// Opens the sheet made with those arguments and checks its pages.
template <class Sheet, class... Args>
void CheckSheet(const std::string& where, std::vector<std::string>& faults, Args... args)
{
    if (!InsideSheet<Sheet>([&](Sheet& s) { CheckPages(s, where, faults); }, args...))
        faults.push_back(where + ": not shown");
}

class ProgramPageScrollTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen(SCREEN_MODE);
    }
    void SetUp() override
    {
        CopyProtocolPlugins(JUX_PROGRAM_FOLDER, folder.Path());
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        run->Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};

TEST_F(ProgramPageScrollTest, TallPagesScrollAndFollowTheFocusBothWaysUp)
{
    CProgram& program = run->Program();
    HWND main = program.MainWindow();
    const int vup = program.Protocols()->AddAccount(VupProtocolGuid);
    const int jabber = program.Protocols()->AddAccount(JabberProtocolGuid);
    ASSERT_NE(vup, 0);
    ASSERT_NE(jabber, 0);
    const int vupContact = program.ContactList()->FindOrAddNotInList(static_cast<unsigned>(vup), CJuxString(u"123456"));
    const int jabberContact =
        program.ContactList()->FindOrAddNotInList(static_cast<unsigned>(jabber), CJuxString(u"friend@example.org"));
    ASSERT_NE(vupContact, 0);
    ASSERT_NE(jabberContact, 0);
    jux::test::RunUntilIdle();

    for (const char* orientation : {"upright", "turned"}) {
        SCOPED_TRACE(orientation);
        std::vector<std::string> faults;
        CheckSheet<CPreferencesSheet>("preferences", faults, main, 0);
        CheckSheet<CMsgSettingsSheet>("message window settings", faults, main, program.MessageWindow()->GetSettings());
        for (const auto& [account, contact, name] :
             {std::tuple{vup, vupContact, "Vup"}, std::tuple{jabber, jabberContact, "Jabber"}}) {
            CheckSheet<CAccountOptionsSheet>(std::string(name) + " options", faults, main, account);
            CheckSheet<CAccountDetailsDialog>(std::string(name) + " details", faults, main, account);
            CheckSheet<CContactDetailsDialog>(std::string(name) + " contact details", faults, main, contact);
        }
        CheckSheet<CSearchDialog>("Vup search", faults, main, vup);
        std::string list;
        for (const std::string& fault : faults)
            list += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << list;
        jux::test::Rotate();
        jux::test::RunUntilIdle();
    }

    // Turned while open: the Events page, scrolled to its end in landscape,
    // fits upright again and shows from its top without a bar.
    jux::test::Rotate();
    jux::test::RunUntilIdle();
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const bool shown = InsideSheet<CPreferencesSheet>(
        [&](CPreferencesSheet& s) {
            HWND dialog = s.GetHwnd();
            const int events = 2;
            s.SelectTab(events);
            Pump(dialog);
            HWND page = s.PageWindow(events);
            const std::vector<HWND> controls = VisibleControls(page);
            ASSERT_FALSE(controls.empty());
            const auto start = Places(controls);
            const RECT startArea = PageArea(page);
            EXPECT_TRUE(HasBar(page));
            SendMessageW(page, WM_VSCROLL, SB_BOTTOM, 0);
            Pump(dialog);
            HDC screen = GetDC(nullptr);
            const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
            jux::test::SaveScreenshot(("program_page_scrolled_" + std::to_string(dpi) + ".png").c_str());
            EXPECT_NE(Places(controls), start);
            jux::test::Rotate();
            Pump(dialog);
            ASSERT_LT(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            EXPECT_FALSE(HasBar(page));
            const RECT area = PageArea(page);
            for (size_t k = 0; k < controls.size(); ++k) {
                EXPECT_TRUE(Inside(ScreenRect(controls[k]), area)) << "control " << GetDlgCtrlID(controls[k]);
                EXPECT_EQ(ScreenRect(controls[k]).top - area.top, start[k].second - startArea.top);
            }
            jux::test::Rotate();
            Pump(dialog);
            EXPECT_TRUE(HasBar(page));
        },
        main, 0);
    EXPECT_TRUE(shown);
}

}  // namespace
