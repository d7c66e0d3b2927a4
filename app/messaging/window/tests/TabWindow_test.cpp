// The tab strip: adding and removing tabs keeps the current tab the shown
// one, blinking runs the timer exactly while a tab blinks, taps select,
// scroll and close tabs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CTabWindow.h"
#include "HIDPI.h"
#include "MsgWindowMessages.h"
#include "jux/TestScreen.h"

namespace {

HINSTANCE MainModule() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

class TestTabs : public CTabWindow {
public:
    TestTabs() : CTabWindow(nullptr, -1) {}
    ~TestTabs() override
    {
        while (GetTabCount() > 0)
            RemoveTab(GetPage(0));
    }
    void OnCloseTab() override
    {
        ++closed;
        RemoveTab(GetCurrentPage());
    }
    CMenuBarWindow* Add(const char16_t* title, bool picture = true)
    {
        auto* page = new CMenuBarWindow(MainModule(), GetHwnd(), IDD_MSG_CHATPAGE, -1);
        page->Create();
        CJuxArray<int> pictures;
        pictures.Append(14);
        AddTab(page, CJuxString(title), picture ? &pictures : nullptr);
        return page;
    }
    int closed = 0;
};

class TabWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        jux::test::UseHeadlessScreen("240x320@96");
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96;
        tabs = std::make_unique<TestTabs>();
        ASSERT_NE(tabs->Create(), nullptr);
        MoveWindow(tabs->GetHwnd(), 0, 0, 240, 300, TRUE);
        tabs->Show(true);
        jux::test::RunUntilIdle();
    }
    void TearDown() override
    {
        tabs.reset();
        jux::test::RunUntilIdle();
    }
    // Screen point of a tab's middle.
    POINT TabPoint(int index)
    {
        const RECT& strip = tabs->GetStripRect();
        int x = strip.left;
        for (int i = tabs->GetFirstVisible(); i < index; ++i)
            x += tabs->GetTabWidth(i);
        POINT p{x + tabs->GetTabWidth(index) / 2, (strip.top + strip.bottom) / 2};
        ClientToScreen(tabs->GetHwnd(), &p);
        return p;
    }
    bool Visible(CMenuBarWindow* page) { return IsWindowVisible(page->GetHwnd()) != 0; }

    std::unique_ptr<TestTabs> tabs;
};

TEST_F(TabWindowTest, StripLiesBelowThePagesAndNewTabsBecomeCurrent)
{
    const RECT& strip = tabs->GetStripRect();
    const RECT& page = tabs->GetPageRect();
    RECT client{};
    GetClientRect(tabs->GetHwnd(), &client);
    EXPECT_EQ(strip.bottom, client.bottom);
    EXPECT_EQ(page.bottom, strip.top - 1);
    EXPECT_GT(strip.bottom - strip.top, 0);

    CMenuBarWindow* a = tabs->Add(u"ann");
    CMenuBarWindow* b = tabs->Add(u"bob", false);
    EXPECT_EQ(tabs->GetCurrentPage(), b);
    EXPECT_TRUE(Visible(b));
    EXPECT_FALSE(Visible(a));
    // A tab with a picture is wider by the icon and its gap.
    EXPECT_GT(tabs->GetTabWidth(0), tabs->GetTabWidth(1));
    // A tab added behind keeps the current one shown.
    auto* c = new CMenuBarWindow(MainModule(), tabs->GetHwnd(), IDD_MSG_CHATPAGE, -1);
    c->Create();
    tabs->AddTab(c, CJuxString(u"cid"), nullptr, false);
    EXPECT_EQ(tabs->GetCurrentPage(), b);
    EXPECT_FALSE(Visible(c));
    EXPECT_TRUE(Visible(b));
    EXPECT_TRUE(tabs->SelectTab(a));
    EXPECT_TRUE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_FALSE(tabs->SelectTab(nullptr));
}

TEST_F(TabWindowTest, RemovingKeepsTheCurrentTabShown)
{
    struct Case {
        int current;
        int removed;
        int expectedCurrent;  // index of the page that stays current, among the original ones
    } cases[] = {
        {2, 0, 2},  // before the current one: the current page stays
        {1, 2, 1},  // after it
        {2, 2, 1},  // the current last tab: the new last one
        {1, 1, 2},  // the current middle tab: the next one slides in
    };
    for (const Case& c : cases) {
        tabs->Show(true);
        std::vector<CMenuBarWindow*> pages = {tabs->Add(u"a"), tabs->Add(u"b"), tabs->Add(u"c")};
        tabs->SelectTab(pages[c.current]);
        tabs->RemoveTab(pages[c.removed]);
        CMenuBarWindow* expected = pages[c.expectedCurrent];
        EXPECT_EQ(tabs->GetCurrentPage(), expected) << c.current << " " << c.removed;
        EXPECT_EQ(tabs->GetShownIndex(), tabs->GetCurrentIndex());
        EXPECT_TRUE(Visible(expected));
        for (int i = 0; i < tabs->GetTabCount(); ++i) {
            if (tabs->GetPage(i) != expected) {
                EXPECT_FALSE(Visible(tabs->GetPage(i)));
            }
        }
        while (tabs->GetTabCount() > 0)
            tabs->RemoveTab(tabs->GetPage(0));
    }
    EXPECT_FALSE(IsWindowVisible(tabs->GetHwnd()));
}

TEST_F(TabWindowTest, BlinkingAlternatesAndTheTimerRunsWhileATabBlinks)
{
    CMenuBarWindow* a = tabs->Add(u"ann");
    CMenuBarWindow* b = tabs->Add(u"bob");
    tabs->StartBlinking(a, 22);
    tabs->StartBlinking(a, 22);  // once counted
    tabs->StartBlinking(b, 22);
    EXPECT_EQ(tabs->GetBlinkCount(), 2);
    tabs->StopBlinking(a);
    tabs->StopBlinking(a);
    EXPECT_EQ(tabs->GetBlinkCount(), 1);
    EXPECT_TRUE(tabs->IsBlinking(b));
    tabs->RemoveTab(b);  // a blinking tab that goes stops blinking
    EXPECT_EQ(tabs->GetBlinkCount(), 0);
    // No timer left: a kill reports that there was none.
    EXPECT_FALSE(KillTimer(tabs->GetHwnd(), CTabWindow::kBlinkTimer));
}

TEST_F(TabWindowTest, TapsSelectDoubleTapClosesAndArrowsScroll)
{
    std::vector<CMenuBarWindow*> pages;
    for (const char16_t* name : {u"first contact", u"second contact", u"third contact", u"fourth contact"})
        pages.push_back(tabs->Add(name));
    jux::test::RunUntilIdle();
    // The strip is narrower than the tabs: the last tab is current, earlier ones scrolled away.
    EXPECT_GT(tabs->GetFirstVisible(), 0);
    EXPECT_TRUE(tabs->HasMoreLeft());

    // Left arrow: one tab back.
    const RECT& strip = tabs->GetStripRect();
    const int w = (96 + 3) * 16 / 96;
    int first = tabs->GetFirstVisible();
    POINT left{strip.right - 3 * w - 2 + w / 2, (strip.top + strip.bottom) / 2};
    ClientToScreen(tabs->GetHwnd(), &left);
    jux::test::Tap(left.x, left.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->GetFirstVisible(), first - 1);
    // Back at the first tab, the last ones are beyond the right end.
    for (int i = tabs->GetFirstVisible(); i > 0; --i) {
        jux::test::Tap(left.x, left.y);
        jux::test::RunUntilIdle();
    }
    EXPECT_EQ(tabs->GetFirstVisible(), 0);
    EXPECT_TRUE(tabs->HasMoreRight());
    EXPECT_EQ(tabs->HitTest(strip.right - 2 * w + 1, (strip.top + strip.bottom) / 2), -2);

    // A single tap selects; a second tap on the same spot within 500 ms closes.
    POINT p = TabPoint(tabs->GetFirstVisible());
    CMenuBarWindow* tapped = tabs->GetPage(tabs->GetFirstVisible());
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->GetCurrentPage(), tapped);
    EXPECT_EQ(tabs->closed, 0);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->closed, 1);
    EXPECT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->FindTab(tapped), -1);

    // A tap 500 ms after the last one is a single tap again.
    p = TabPoint(tabs->GetCurrentIndex());
    jux::test::Tap(p.x, p.y);
    jux::test::RunFor(600);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->closed, 1);
}

TEST_F(TabWindowTest, ArrowKeysOnTheFocusButtonMoveBetweenTabs)
{
    CMenuBarWindow* a = tabs->Add(u"ann");
    CMenuBarWindow* b = tabs->Add(u"bob");
    SetFocus(tabs->GetFocusButton());
    jux::test::RunUntilIdle();
    jux::test::PressKey(VK_LEFT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->GetCurrentPage(), a);
    jux::test::PressKey(VK_RIGHT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(tabs->GetCurrentPage(), b);
}

}  // namespace
