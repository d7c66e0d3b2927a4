#include "AnimationTestSupport.h"

#include <climits>
#include <vector>

#include "AnimationGroup.h"

using namespace AlertsTest;

using AnimationTest = AnimationFixture;

// Frames advance by their delays, delays under 100 ms count as 100, and a
// still picture is never due.
TEST_F(AnimationTest, GroupScheduleFollowsFrameDelays)
{
    ProgramFolder dir;
    dir.Write("d.gif", MakeGif(4, 4, {{0, 0, 4, 4, 1, 0}, {0, 0, 4, 4, 2, 50}, {0, 0, 4, 4, 3, 300}}));
    CSmiley smiley;
    smiley.LoadGif(dir.Dir() + CJuxString(u"d.gif"));
    AnimationGroup group(&smiley, 0);

    struct Step {
        int elapsed;
        int frame;
        int left;
    } steps[] = {
        {0, 1, 100},    // a new group is due at once: frame 0 gives way to frame 1
        {60, 1, 40},
        {40, 2, 300},
        {299, 2, 1},
        {500, 0, 100},  // late: one frame on, never several
        {100, 1, 100},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(group.Tick(s.elapsed), s.left) << s.elapsed;
        EXPECT_EQ(group.GetFrame(), s.frame) << s.elapsed;
    }

    AnimationGroup still(m_set->At(0), 0);
    EXPECT_EQ(still.Tick(0), INT_MAX);
    EXPECT_EQ(still.Tick(100000), INT_MAX);
    EXPECT_EQ(still.GetFrame(), 0);
}

// The ticker runs only for animated smileys, windows of one smiley share one
// frame counter, and the last window gone stops and joins the ticker.
TEST_F(AnimationTest, TickerFollowsTheWindows)
{
    auto still = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 0);
    EXPECT_EQ(still->GetClientWidth(), 12);
    EXPECT_TRUE(still->IsBlank());
    still->StartAnimation();
    EXPECT_FALSE(still->IsBlank());
    EXPECT_FALSE(m_manager->IsTickerRunning());

    auto first = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 1);
    auto second = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 1);
    first->StartAnimation();
    second->StartAnimation();
    EXPECT_TRUE(m_manager->IsTickerRunning());
    ASSERT_NE(first->GetGroup(), nullptr);
    EXPECT_EQ(first->GetGroup(), second->GetGroup());
    EXPECT_NE(first->GetGroup(), still->GetGroup());
    EXPECT_EQ(m_manager->Count(), 2);

    AnimationGroup* group = first->GetGroup();
    std::vector<int> seen;
    EXPECT_TRUE(WaitFor([&] {
        const int frame = group->GetFrame();
        if (seen.empty() || seen.back() != frame)
            seen.push_back(frame);
        return seen.size() >= 4;
    }));
    // 1, 2, 0, 1...: every frame in turn.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3);
    EXPECT_EQ(still->GetGroup()->GetFrame(), 0);

    first.reset();
    EXPECT_EQ(second->GetGroup(), group);
    second->StopAnimation();
    EXPECT_EQ(second->GetGroup(), nullptr);
    EXPECT_EQ(m_manager->Count(), 1);
    still.reset();
    EXPECT_EQ(m_manager->Count(), 0);
    EXPECT_FALSE(m_manager->IsTickerRunning());

    // A new animated window starts a new ticker.
    second->StartAnimation();
    EXPECT_TRUE(m_manager->IsTickerRunning());
    m_manager->StopAll();
    EXPECT_FALSE(m_manager->IsTickerRunning());
}

TEST_F(AnimationTest, StylusPressReachesTheParentAtTheMatchingPoint)
{
    auto window = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 1);
    MoveWindow(*window, 30, 40, 12, 12, TRUE);
    window->StartAnimation();
    jux::test::RunUntilIdle();
    POINT screen{5, 6};
    ClientToScreen(*window, &screen);
    LastPress() = POINT{-1, -1};
    jux::test::Tap(screen.x, screen.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(LastPress().x, 35);
    EXPECT_EQ(LastPress().y, 46);
}

// A window paints its group's current frame, and nothing while blank.
TEST_F(AnimationTest, PaintsTheCurrentFrameUnlessBlank)
{
    auto window = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 0);
    MoveWindow(*window, 100, 100, 12, 12, TRUE);
    POINT centre{6, 6};
    ClientToScreen(*window, &centre);
    jux::test::RunUntilIdle();
    EXPECT_EQ(jux::test::ReadPixel(centre.x, centre.y) & 0xFFFFFF, 0xFFFFFFu);  // blank: background only
    window->StartAnimation();
    jux::test::RunUntilIdle();
    EXPECT_EQ(jux::test::ReadPixel(centre.x, centre.y) & 0xFFFFFF, 0xFF0000u);
}

// The shipped set, every smiley animated in a grid; saved as smiley_grid.png.
TEST(DefaultSmileys, ShippedSetInAGrid)
{
    const CJuxString programDir = Wide(JUX_PROGRAM_FOLDER);
    CSmileySet set(u"Jux PDA smilies", &programDir);
    set.WaitRendered();
    ASSERT_GE(set.Count(), 30);
    int animated = 0;
    for (CSmiley* smiley : set) {
        EXPECT_GT(smiley->GetFrameCount(), 0) << Utf8(smiley->path);
        EXPECT_GT(smiley->codes.Count(), 0);
        animated += smiley->GetFrameCount() > 1;
    }
    EXPECT_GE(animated, 8);
    EXPECT_EQ(Utf8(set[0]->codes[0]), ":-)");
    EXPECT_EQ(Utf8(set[1]->codes[0]), ";-)");

    CAnimationManager manager([&set] { return &set; });
    HWND parent = MakeParent();
    std::vector<std::unique_ptr<CAnimatedImageWnd>> windows;
    const int columns = 8, cell = 40;
    for (int i = 0; i < set.Count(); ++i) {
        windows.push_back(std::make_unique<CAnimatedImageWnd>(nullptr, parent, i));
        MoveWindow(*windows.back(), 20 + (i % columns) * cell, 20 + (i / columns) * cell, set[i]->GetWidth(),
                   set[i]->GetHeight(), TRUE);
        windows.back()->StartAnimation();
    }
    EXPECT_TRUE(manager.IsTickerRunning());
    jux::test::RunFor(300);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(jux::test::SaveScreenshot("smiley_grid.png"));
    // The smile's face is yellow in its middle; its corners keep the background.
    POINT smile{20, 20};
    ClientToScreen(parent, &smile);
    EXPECT_EQ(jux::test::ReadPixel(smile.x + 4, smile.y + 9) & 0xFFFFFF, 0xFFD42Au);
    EXPECT_EQ(jux::test::ReadPixel(smile.x, smile.y) & 0xFFFFFF, 0xFFFFFFu);
    windows.clear();
    EXPECT_FALSE(manager.IsTickerRunning());
    DestroyWindow(parent);
    jux::test::RunUntilIdle();
}
