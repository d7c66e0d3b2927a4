// The tabbed dialog through the headless screen, at 192 dpi and (as
// app_dialogs_96dpi_test) at 96 dpi: strip layout, hit test, scrolling,
// taps, drags and keys, the exchange with its pages, pages from a plug-in's
// own template and the page host's message routing.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "CDlgPageHost.h"
#include "CTabDialog.h"
#include "DialogTestSupport.h"

namespace {

using dialogtest::CentreOf;
using dialogtest::Later;
using dialogtest::TapClient;

// Dialog templates for the pages; the control ids below are looked up inside a page's window, so
// several pages can share them.
constexpr int kProgramPage = 300;
constexpr int kSecondPage = 301;
constexpr int kTallPage = 302;  // its edit far below any screen
constexpr int kLabel = 1001;
constexpr int kEdit = 1002;
constexpr int kButton = 1003;

// What the pages' callbacks saw, and what they should refuse.
std::vector<std::string> g_calls;
// Indexed by the N of PageExchange, which must stay below 8. SetUp writes -1 everywhere, because
// the initial zero would mean refusing to load.
int g_refuse[8];           // direction a page refuses, -1 none
int g_refuseControl = kEdit;

// The exchange callback is a plain function pointer without context, so the page number is
// compiled in. The call is logged before the refusal is decided, so a refused check still appears,
// as "check 2 @77".
template <int N>
DlgPageResult PageExchange(HWND, int direction, int item)
{
    // The order must match the numeric values of the directions, which index this array.
    static const char* const kNames[] = {"load", "store", "check"};
    g_calls.push_back(std::string(kNames[direction]) + " " + std::to_string(N) + " @" + std::to_string(item));
    DlgPageResult result;
    if (g_refuse[N] == direction) {
        result.failed = true;
        result.message = CJuxString(u"Bad value");
        result.focusControl = g_refuseControl;
    }
    return result;
}

std::vector<std::string> g_commands;
// Logs id and code as "1003:0", which is what a tap on the page's button gives.
int LoggingCommand(HWND, int id, int code, LPARAM)
{
    g_commands.push_back(std::to_string(id) + ":" + std::to_string(code));
    return 5;
}

// Describes a page from the test program's own templates. Without an exchange it takes no part in
// loading, checking or storing, and so leaves no trace in g_calls.
DlgPageInfo Page(const char16_t* title, int dialogId = kProgramPage, DlgPageExchangeProc exchange = nullptr,
                 int image = -1)
{
    DlgPageInfo page;
    page.title = CJuxString(title);
    page.image = image;
    page.module = GetModuleHandleW(nullptr);
    page.dialogId = dialogId;
    page.exchange = exchange;
    page.command = &DlgPageNoCommand;
    return page;
}

// Tabbed dialog whose pages come from the test. Item id 77 is handed to the exchange callbacks,
// hence the "@77" in the logged calls.
class TestTabs : public dialogtest::Scripted<CTabDialog, TestTabs> {
public:
    explicit TestTabs(int start = 0) : Scripted(nullptr, kApplyCancelMenu, start) { m_itemId = 77; }

    std::vector<DlgPageInfo> pages;
    std::function<void(std::vector<DlgPageInfo>&)> onGetPages;
    bool offerPages = true;

    // Called again after a language change; onGetPages can replace the pages before they are
    // handed out.
    bool GetPages(CJuxArray<DlgPageInfo>& out) override
    {
        if (onGetPages)
            onGetPages(pages);
        for (const DlgPageInfo& page : pages)
            out.Append(page);
        return offerPages;
    }
    // Adds up the widths from the first visible tab, so index must not lie before it. With tab 1
    // first, tab 3 is centred at the strip's left edge plus the widths of tabs 1 and 2 and half
    // its own.
    POINT TabCentre(int index) const
    {
        int x = StripRect().left;
        for (int i = FirstVisibleTab(); i < index; ++i)
            x += TabWidth(i);
        return POINT{x + TabWidth(index) / 2, CentreOf(StripRect()).y};
    }
    void TapTab(int index)
    {
        POINT p = TabCentre(index);
        TapClient(GetHwnd(), p.x, p.y);
    }
    // IsWindowVisible also looks at the parents, so this is true just while the dialog itself is
    // shown.
    bool Visible(int index) const { return IsWindowVisible(PageWindow(index)) != 0; }
};

class TabDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_commands.clear();
        for (int& refuse : g_refuse)
            refuse = -1;
        g_refuseControl = kEdit;
        MakeAppearance();
    }
    // Repeats the scaling expected of the dialog: the margin is 4 pixels at 96 dpi (108 * 4 / 96)
    // and 8 at 192 dpi; the icon is 16 and 32.
    static int Margin() { return (Dpi() + 12) * 4 / 96; }
    static int Icon() { return (Dpi() + 3) * 16 / 96; }
};

TEST_F(TabDialogTest, StripLayoutWidthsAndHitTest)
{
    TestTabs dialog;
    dialog.pages = {Page(u"One"), Page(u"Two", kSecondPage, nullptr, 5), Page(u"Three")};
    dialog.script = [&](TestTabs& d) {
        HDC dc = GetDC(d.GetHwnd());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // Measures in the dialog's own DC, so the expected widths follow the font at either
        // density.
        auto textWidth = [&](const char16_t* text) {
            SIZE size{};
            GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
            return static_cast<int>(size.cx);
        };
        const RECT& strip = d.StripRect();
        EXPECT_EQ(strip.bottom - strip.top, metrics.tmHeight * 3 / 2);
        // The gap between page and strip is one pixel at 96 dpi and two at 192.
        EXPECT_EQ(d.PageRect().bottom, strip.top - (Dpi() + 48) / 96);
        EXPECT_EQ(d.TabWidth(0), 2 * Margin() + textWidth(u"One"));
        // A picture adds its own width and one more margin: at 96 dpi the text plus 8 + 16 + 4 =
        // 28.
        EXPECT_EQ(d.TabWidth(1), 2 * Margin() + textWidth(u"Two") + Icon() + Margin());
        ReleaseDC(d.GetHwnd(), dc);
        // The strip lies above the soft-key bar.
        RECT bar{};
        GetWindowRect(d.GetMenuBar(), &bar);
        POINT stripBottom{0, strip.bottom};
        ClientToScreen(d.GetHwnd(), &stripBottom);
        EXPECT_LE(stripBottom.y, bar.top);

        int y = CentreOf(strip).y;
        int end = strip.left + d.TabWidth(0) + d.TabWidth(1) + d.TabWidth(2);
        // A tab owns its left edge but not its right one: the pixel at strip.left + TabWidth(0)
        // already belongs to tab 1, and the one at end belongs to no tab.
        const struct {
            POINT point;
            int hit;
        } cases[] = {
            {{strip.left, y}, 0},
            {{strip.left + d.TabWidth(0) - 1, y}, 0},
            {{strip.left + d.TabWidth(0), y}, 1},
            {{end - 1, y}, 2},
            {{end, y}, CTabDialog::kHitNone},
            {{strip.left + 2, strip.top - 1}, CTabDialog::kHitNone},
        };
        for (const auto& c : cases)
            EXPECT_EQ(d.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
        EXPECT_FALSE(d.Overflows());
        EXPECT_FALSE(d.Scrolled());

        EXPECT_TRUE(d.Visible(0));
        // A tap swaps the visible page and gives the focus to the strip's button.
        d.TapTab(2);
        EXPECT_EQ(d.CurrentTab(), 2);
        EXPECT_TRUE(d.Visible(2));
        EXPECT_FALSE(d.Visible(0));
        EXPECT_EQ(GetFocus(), d.FocusButton());
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, TabsPastTheEdgeScrollWithTheArrowsAndKeys)
{
    TestTabs dialog;
    for (int i = 0; i < 12; ++i)
        dialog.pages.push_back(Page(i % 2 ? u"Contacts" : u"Details"));
    dialog.script = [&](TestTabs& d) {
        const RECT& strip = d.StripRect();
        int y = CentreOf(strip).y;
        // Centres of the two arrows. At 96 dpi the right one is at strip.right - 32 + 8 =
        // strip.right - 24; the left one lies a further icon and a gap of 2 away, at strip.right -
        // 42.
        int rightArrow = strip.right - 2 * Icon() + Icon() / 2;
        int leftArrow = strip.right - 3 * Icon() - (Dpi() + 24) * 2 / 96 + Icon() / 2;
        EXPECT_TRUE(d.Overflows());
        EXPECT_FALSE(d.Scrolled());
        EXPECT_EQ(d.HitTest(POINT{rightArrow, y}), CTabDialog::kHitRightArrow);
        // The left arrow cannot be hit while the first tab is in view.
        EXPECT_NE(d.HitTest(POINT{leftArrow, y}), CTabDialog::kHitLeftArrow);

        TapClient(d.GetHwnd(), rightArrow, y);
        EXPECT_EQ(d.FirstVisibleTab(), 1);
        EXPECT_TRUE(d.Scrolled());
        EXPECT_EQ(d.CurrentTab(), 0);  // scrolling does not change the page
        // After one step the strip's left edge belongs to tab 1.
        EXPECT_EQ(d.HitTest(POINT{strip.left + 1, y}), 1);
        EXPECT_EQ(d.HitTest(POINT{leftArrow, y}), CTabDialog::kHitLeftArrow);
        TapClient(d.GetHwnd(), leftArrow, y);
        EXPECT_EQ(d.FirstVisibleTab(), 0);
        EXPECT_FALSE(d.Scrolled());

        // Walking right with the keys keeps the current tab in the strip.
        ASSERT_EQ(GetFocus(), d.FocusButton());
        ASSERT_TRUE(d.StripHasFocus());
        // Eleven steps lead from tab 0 to tab 11; each key is handled before the next is pressed.
        for (int i = 0; i < 11; ++i) {
            jux::test::PressKey(VK_RIGHT);
            jux::test::RunUntilIdle();
        }
        EXPECT_EQ(d.CurrentTab(), 11);
        EXPECT_TRUE(d.Visible(11));
        // The tabs keep to the left of the arrows' room.
        const int tabsRight = strip.right - 3 * Icon() - (Dpi() + 24) * 2 / 96;
        int width = tabsRight - strip.left;
        int sum = 0;
        for (int i = d.FirstVisibleTab(); i <= 11; ++i)
            sum += d.TabWidth(i);
        // The two checks together pin the scroll position: the tabs up to 11 fit, and one more on
        // the left would not. With tabs of 60 and a width of 190, three make 180 and a fourth
        // would make 240.
        EXPECT_LE(sum, width);
        EXPECT_GT(sum + d.TabWidth(d.FirstVisibleTab() - 1), width);
        EXPECT_TRUE(d.Scrolled());
        // Tapping the current tab only hands the focus to the strip.
        SetFocus(GetDlgItem(d.PageWindow(11), kEdit));
        jux::test::RunUntilIdle();
        EXPECT_FALSE(d.StripHasFocus());
        EXPECT_EQ(d.HitTest(POINT{tabsRight + 1, y}), CTabDialog::kHitLeftArrow);  // no tab under the arrows
        POINT left = d.TabCentre(11);
        // Moves from the tab's centre to two pixels inside its left edge.
        left.x -= d.TabWidth(11) / 2 - 2;
        EXPECT_EQ(d.HitTest(left), 11);
        TapClient(d.GetHwnd(), left.x, left.y);
        EXPECT_EQ(d.CurrentTab(), 11);
        EXPECT_EQ(GetFocus(), d.FocusButton());
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Opened at the last of many pages, the strip shows as many tabs before it
// as fit, not the last one alone.
TEST_F(TabDialogTest, StartingAtTheLastTabShowsTheTabsBeforeIt)
{
    TestTabs dialog(11);
    for (int i = 0; i < 12; ++i)
        dialog.pages.push_back(Page(i % 2 ? u"Contacts" : u"Details"));
    dialog.script = [&](TestTabs& d) {
        EXPECT_EQ(d.CurrentTab(), 11);
        // Comparing just the current tab would not do, since a strip showing tab 11 alone passes
        // that too.
        EXPECT_LT(d.FirstVisibleTab(), 11);
        EXPECT_TRUE(d.Scrolled());
        const RECT& strip = d.StripRect();
        const int width = strip.right - 3 * Icon() - (Dpi() + 24) * 2 / 96 - strip.left;
        int sum = 0;
        for (int i = d.FirstVisibleTab(); i <= 11; ++i)
            sum += d.TabWidth(i);
        // Same bounds as after walking with the keys: as many tabs as fit, and not one more.
        EXPECT_LE(sum, width);
        EXPECT_GT(sum + d.TabWidth(d.FirstVisibleTab() - 1), width);
        jux::test::SaveScreenshot((std::string("tabdialog_last_tab_") + std::to_string(Dpi()) + ".png").c_str());
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, ShortPenMovesAreTapsLongerOnesDrag)
{
    // One icon width, 16 pixels at 96 dpi and 32 at 192. A move one pixel short still selects tab
    // 1; a move of exactly that length is a drag and leaves tab 0 current.
    int threshold = (Dpi() + 3) * 16 / 96;
    const struct {
        int move;
        int current;
    } cases[] = {{threshold - 1, 1}, {threshold, 0}, {5, 1}};
    for (const auto& c : cases) {
        TestTabs dialog;
        // The long middle title keeps both ends of the stroke on tab 1, so the distance alone
        // decides.
        dialog.pages = {Page(u"One"), Page(u"A rather long second tab"), Page(u"Three")};
        dialog.script = [&](TestTabs& d) {
            POINT start = d.TabCentre(1);
            ClientToScreen(d.GetHwnd(), &start);
            // The stroke is centred on the tab, and the split keeps odd lengths exact: a move of
            // 15 starts 7 pixels left of the centre and ends 8 right of it.
            jux::test::StylusDown(start.x - c.move / 2, start.y);
            jux::test::RunUntilIdle();
            jux::test::StylusMove(start.x + c.move - c.move / 2, start.y);
            jux::test::StylusUp(start.x + c.move - c.move / 2, start.y);
            jux::test::RunUntilIdle();
            EXPECT_EQ(d.CurrentTab(), c.current) << "move " << c.move;
            d.Command(IDCANCEL);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(TabDialogTest, ArrowKeysLeaveTheStripAtItsEnds)
{
    TestTabs dialog;
    // With a single tab neither arrow key has another tab to go to, so the focus leaves the strip
    // and the page stays.
    dialog.pages = {Page(u"Only")};
    dialog.script = [&](TestTabs& d) {
        HWND edit = GetDlgItem(d.PageWindow(0), kEdit);
        ASSERT_TRUE(d.StripHasFocus());
        jux::test::PressKey(VK_RIGHT);
        jux::test::RunUntilIdle();
        EXPECT_FALSE(d.StripHasFocus());
        EXPECT_EQ(d.CurrentTab(), 0);
        EXPECT_NE(GetFocus(), d.FocusButton());
        // The first key took the focus away; it is put back to try the other end.
        SetFocus(d.FocusButton());
        jux::test::RunUntilIdle();
        jux::test::PressKey(VK_LEFT);
        jux::test::RunUntilIdle();
        EXPECT_FALSE(d.StripHasFocus());
        EXPECT_EQ(d.CurrentTab(), 0);
        (void)edit;
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // The counterpart: with a neighbour to go to, the same keys change the tab and the focus stays
    // on the strip.
    TestTabs two;
    two.pages = {Page(u"One"), Page(u"Two")};
    two.script = [&](TestTabs& d) {
        jux::test::PressKey(VK_RIGHT);
        jux::test::RunUntilIdle();
        EXPECT_EQ(d.CurrentTab(), 1);
        EXPECT_TRUE(d.StripHasFocus());
        jux::test::PressKey(VK_LEFT);
        jux::test::RunUntilIdle();
        EXPECT_EQ(d.CurrentTab(), 0);
        EXPECT_TRUE(d.Visible(0));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(two.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, RefusedValueStopsTheExchangeShowsItsPageAndStoresNothing)
{
    // Starts on page 1, which has no exchange callback and is therefore missing from the expected
    // calls.
    TestTabs dialog(1);
    dialog.pages = {Page(u"A", kProgramPage, &PageExchange<0>), Page(u"B", kSecondPage),
                    Page(u"C", kProgramPage, &PageExchange<2>), Page(u"D", kSecondPage, &PageExchange<3>)};
    bool boxShown = false;
    dialog.script = [&](TestTabs& d) {
        // Pages are loaded when the dialog opens, including those not shown yet.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"load 0 @77", "load 2 @77", "load 3 @77"}));
        g_calls.clear();
        g_refuse[2] = kDlgPageCheck;
        // Command does not return while the message box is open, so looking for the box and
        // closing it with Return are queued beforehand.
        Later([&] {
            boxShown = jux::test::FindWindowByText(u"Bad value", u"STATIC") != nullptr;
            jux::test::PressKey(VK_RETURN);
        });
        d.Command(IDOK);  // stays open
        EXPECT_TRUE(boxShown);
        // The checking stops at the first refusal: page 3 is not asked and nothing is stored.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"check 0 @77", "check 2 @77"}));
        EXPECT_EQ(d.CurrentTab(), 2);
        EXPECT_TRUE(d.Visible(2));
        EXPECT_FALSE(d.Visible(1));
        // The focus lands on the control that the refusal named.
        EXPECT_EQ(GetFocus(), GetDlgItem(d.PageWindow(2), kEdit));

        // A refusal naming no control of the page still shows its message.
        g_calls.clear();
        g_refuse[2] = -1;
        g_refuse[3] = kDlgPageCheck;
        // An id that none of the page's controls has.
        g_refuseControl = 4242;
        boxShown = false;
        Later([&] {
            boxShown = jux::test::FindWindowByText(u"Bad value", u"STATIC") != nullptr;
            jux::test::PressKey(VK_RETURN);
        });
        d.Command(CAppModalDialog::kApplyCommand);
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(d.CurrentTab(), 3);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"check 0 @77", "check 2 @77", "check 3 @77"}));

        g_calls.clear();
        g_refuse[3] = -1;
        d.Command(CAppModalDialog::kApplyCommand);
        // The pages are all checked before the first one is stored, so a refusal cannot leave half
        // of them saved.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"check 0 @77", "check 2 @77", "check 3 @77", "store 0 @77",
                                                     "store 2 @77", "store 3 @77"}));
        // Emptied so that the check after DoModal sees nothing but calls made by Cancel.
        g_calls.clear();
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(g_calls.empty());  // Cancel stores nothing
}

// The refused control of a page taller than its area is scrolled into view.
TEST_F(TabDialogTest, RefusedControlBelowThePageAreaIsScrolledIntoView)
{
    TestTabs dialog;
    dialog.pages = {Page(u"A", kProgramPage), Page(u"Tall", kTallPage, &PageExchange<1>)};
    dialog.script = [&](TestTabs& d) {
        HWND page = d.PageWindow(1);
        HWND edit = GetDlgItem(page, kEdit);
        // The refusing page is not the current one, so Apply has to switch to it before it can
        // scroll.
        g_refuse[1] = kDlgPageCheck;
        Later([] { jux::test::PressKey(VK_RETURN); });
        d.Command(CAppModalDialog::kApplyCommand);
        EXPECT_EQ(d.CurrentTab(), 1);
        EXPECT_EQ(GetFocus(), edit);
        RECT area{}, field{};
        GetClientRect(page, &area);
        // Brings the page's area into screen coordinates, as GetWindowRect gives for the field;
        // the rectangle is passed as two points.
        MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&area), 2);
        GetWindowRect(edit, &field);
        EXPECT_GE(field.top, area.top);
        EXPECT_LE(field.bottom, area.bottom);
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, OkStoresEveryPageAndCloses)
{
    TestTabs dialog;
    dialog.pages = {Page(u"A", kProgramPage, &PageExchange<0>), Page(u"B", kSecondPage, &PageExchange<1>)};
    dialog.script = [&](TestTabs& d) {
        // Drops the calls made by loading, which leaves the checks and stores of OK.
        g_calls.clear();
        d.Command(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"check 0 @77", "check 1 @77", "store 0 @77", "store 1 @77"}));
}

TEST_F(TabDialogTest, WithoutPagesTheDialogEndsAtOnce)
{
    // Three ways to end up without a tab: GetPages returns false, it offers no pages, or no page's
    // template can be found. In each case DoModal returns IDCANCEL and the script does not run.
    const struct {
        bool offer;
        std::vector<DlgPageInfo> pages;
    } cases[] = {
        {false, {Page(u"A")}},
        {true, {}},
        {true, {Page(u"No template", 999), Page(u"Nor here", 998)}},
    };
    for (const auto& c : cases) {
        TestTabs dialog;
        dialog.offerPages = c.offer;
        dialog.pages = c.pages;
        bool ran = false;
        dialog.script = [&](TestTabs&) { ran = true; };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_FALSE(ran);
    }
}

TEST_F(TabDialogTest, PluginPageComesFromItsOwnModule)
{
    // The handle doubles as the HINSTANCE from which the page's template is loaded.
    void* module = dlopen(JUX_PAGE_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto fill = reinterpret_cast<void (*)(DlgPageInfo*, HINSTANCE)>(dlsym(module, "PageModuleFill"));
    auto value = reinterpret_cast<void (*)(WCHAR*, int)>(dlsym(module, "PageModuleValue"));
    ASSERT_TRUE(fill && value);
    DlgPageInfo plugin;
    fill(&plugin, reinterpret_cast<HINSTANCE>(module));

    TestTabs dialog;
    // A page whose template is missing gets no tab.
    dialog.pages = {Page(u"Missing", 999), plugin, Page(u"Program")};
    dialog.script = [&](TestTabs& d) {
        ASSERT_EQ(d.PageCount(), 2);
        // The missing page is left out before it, so the plug-in's page moves up to index 0.
        HWND page = d.PageWindow(0);
        EXPECT_EQ(dialogtest::DlgItemText(page, kLabel), u"Page of the module");
        EXPECT_EQ(dialogtest::DlgItemText(page, kEdit), u"from the module");
        EXPECT_EQ(dialogtest::DlgItemText(d.PageWindow(1), kLabel), u"Page of the program");
        // OK stores this text in the module, and PageModuleValue reads it back after the dialog
        // has closed.
        SetDlgItemTextW(page, kEdit, u"typed in");
        d.Command(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    WCHAR stored[64] = {};
    value(stored, 64);
    EXPECT_EQ(std::u16string(stored), u"typed in");
    // Unloaded after the dialog has closed and the stored value has been read, since both need the
    // module's functions.
    dlclose(module);
}

TEST_F(TabDialogTest, PageHostRoutesControlMessagesToTheCommandCallback)
{
    TestTabs dialog;
    DlgPageInfo page = Page(u"Commands");
    // Replaces the callback set by Page, so that the messages reaching it are logged.
    page.command = &LoggingCommand;
    dialog.pages = {page};
    dialog.script = [&](TestTabs& d) {
        HWND window = d.PageWindow(0);
        HWND button = GetDlgItem(window, kButton);
        RECT r{};
        GetClientRect(button, &r);
        TapClient(button, r.right / 2, r.bottom / 2);
        EXPECT_EQ(g_commands, (std::vector<std::string>{"1003:0"}));
        g_commands.clear();
        // The host passes a command on just when the id belongs to a control on the page.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(40001, 0), 0);  // a menu's: not the page's
        EXPECT_TRUE(g_commands.empty());
        // Empty structures are enough, because LoggingCommand looks at the id and code alone. The
        // codes 43 and 44 are the numbers of the two messages.
        DRAWITEMSTRUCT draw{};
        SendMessageW(window, WM_DRAWITEM, kButton, reinterpret_cast<LPARAM>(&draw));
        MEASUREITEMSTRUCT measure{};
        SendMessageW(window, WM_MEASUREITEM, kButton, reinterpret_cast<LPARAM>(&measure));
        EXPECT_EQ(g_commands, (std::vector<std::string>{"1003:43", "1003:44"}));

        HDC dc = GetDC(button);
        // The host answers with the skin's brush and makes the DC's text background transparent,
        // so labels show the skin behind them.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button)));
        EXPECT_EQ(brush, m_appearance->GetBackgroundBrush(0));
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        ReleaseDC(button, dc);
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, LanguageChangeRetitlesTheTabsAndReloadsThePages)
{
    TestTabs dialog;
    // Counts the calls of GetPages; the first one gives the short title and later ones the long
    // one.
    int asked = 0;
    dialog.onGetPages = [&](std::vector<DlgPageInfo>& pages) {
        ++asked;
        const char16_t* title = asked == 1 ? u"Short" : u"Much longer title";
        pages = {Page(title, kProgramPage, &PageExchange<0>), Page(u"Other", kSecondPage, &PageExchange<1>)};
    };
    dialog.script = [&](TestTabs& d) {
        int before = d.TabWidth(0);
        int other = d.TabWidth(1);
        // Leaves the first tab, so the test can see that a language change keeps the current one.
        d.TapTab(1);
        g_calls.clear();
        SendMessageW(d.GetHwnd(), WM_LANG_CHANGED, 0, 0);
        EXPECT_EQ(asked, 2);
        EXPECT_GT(d.TabWidth(0), before);
        // The title of this tab is unchanged, so its width must be too.
        EXPECT_EQ(d.TabWidth(1), other);
        EXPECT_EQ(d.CurrentTab(), 1);
        // Both pages are loaded again, the hidden one included.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"load 0 @77", "load 1 @77"}));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TabDialogTest, ScreenshotOfATabbedDialog)
{
    // Opens on tab 1, the page whose edit is filled below, so the typed text is in the picture.
    TestTabs dialog(1);
    dialog.pages = {Page(u"General", kProgramPage, nullptr, 1), Page(u"Contacts", kSecondPage, nullptr, 2),
                    Page(u"Details", kProgramPage, nullptr, 3), Page(u"Privacy", kSecondPage, nullptr, 4),
                    Page(u"Sounds", kProgramPage, nullptr, 5)};
    dialog.script = [&](TestTabs& d) {
        SetDlgItemTextW(d.PageWindow(1), kEdit, u"Typed text");
        jux::test::RunUntilIdle();
        std::string name = "tab_dialog_" + std::to_string(Dpi()) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str()));
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
