// A screen, a parent window that records stylus presses, and a smiley set of
// one still and one animated picture for the animation tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CAnimatedImageWnd.h"
#include "CAnimationManager.h"
#include "CSmileySet.h"
#include "SmileyFolder.h"
#include "jux/TestScreen.h"

namespace AlertsTest {

// Kept in a function static because a window procedure has no object to store it in. (-1, -1)
// stands for no press yet; a test puts it back before it taps.
inline POINT& LastPress()
{
    static POINT point{-1, -1};
    return point;
}

inline LRESULT PressRecorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        LastPress() = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline HWND MakeParent()
{
    // The static's initialiser runs on the first call only, so later tests reuse the screen and
    // the class; registering the same class name twice would fail.
    static bool registered = [] {
        jux::test::UseHeadlessScreen("480x640@192");
        WNDCLASSW wc{};
        wc.lpfnWndProc = PressRecorder;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"AnimationTestParent";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, u"AnimationTestParent", u"Smileys", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                           nullptr, nullptr);
}

// Smiley 0: one frame; smiley 1: three frames of 100 ms; smiley 2: two frames.
class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.Write("Smilies/Set/_define.ini", std::string(":-)\n;-)\n:-D\n"));
        m_dir.WriteSmiley("Set", "a.gif", MakeGif(12, 12, {{0, 0, 12, 12, 1, 100}}));
        m_dir.WriteSmiley("Set", "b.gif",
                          MakeGif(12, 12, {{0, 0, 12, 12, 1, 100}, {0, 0, 12, 12, 2, 100}, {0, 0, 12, 12, 3, 100}}));
        m_dir.WriteSmiley("Set", "c.gif", MakeGif(12, 12, {{0, 0, 12, 12, 2, 100}, {0, 0, 12, 12, 3, 100}}));
        const CJuxString programDir = m_dir.Dir();
        m_set = std::make_unique<CSmileySet>(u"Set", &programDir);
        // The set has to be loaded before the count is checked and windows take their size from
        // it.
        m_set->WaitRendered();
        ASSERT_EQ(m_set->Count(), 3);
        // The source reads m_set at each call instead of keeping a copy of the pointer.
        m_manager = std::make_unique<CAnimationManager>([this] { return m_set.get(); });
        m_parent = MakeParent();
        ASSERT_TRUE(m_parent);
    }

    // The parent goes first and takes any child windows left with it, so that they leave their
    // groups while the manager still exists. IsWindow also covers a parent never made because
    // SetUp failed early.
    void TearDown() override
    {
        if (IsWindow(m_parent))
            DestroyWindow(m_parent);
        jux::test::RunUntilIdle();
        m_manager.reset();
    }

    // Waits up to 5 s for the condition, running the test thread's messages.
    template <typename Condition>
    static bool WaitFor(Condition condition)
    {
        // 500 rounds of 10 ms; the check after the loop catches a condition met during the last
        // round.
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            jux::test::RunFor(10);
        }
        return condition();
    }

    // Members are destroyed in reverse order, so the manager, whose groups point at smileys of the
    // set, is gone before the set even without TearDown.
    ProgramFolder m_dir;
    std::unique_ptr<CSmileySet> m_set;
    std::unique_ptr<CAnimationManager> m_manager;
    HWND m_parent = nullptr;
};

}  // namespace AlertsTest
