#include "AnimationTestSupport.h"

#include <atomic>

using namespace AlertsTest;

using AnimationThreads = AnimationFixture;

// Windows come and go on the GUI thread while the ticker repaints them, and
// another thread stops the animations now and then (as a change of smiley
// set does): every ticker started is joined, none is left behind.
TEST_F(AnimationThreads, WindowsComeAndGoWhileTheTickerRuns)
{
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done) {
            m_manager->StopAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    });
    std::vector<std::unique_ptr<CAnimatedImageWnd>> windows;
    for (int round = 0; round < 60; ++round) {
        windows.push_back(std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 1 + round % 2));
        windows.back()->StartAnimation();
        if (round % 3 == 2)
            windows.erase(windows.begin());
        if (round % 7 == 0)
            windows.front()->Blank();
        jux::test::RunFor(5);
    }
    done = true;
    stopper.join();
    windows.clear();
    EXPECT_FALSE(m_manager->IsTickerRunning());
    EXPECT_EQ(m_manager->Count(), 0);
}

// Destroying the manager while its ticker runs joins the ticker.
TEST_F(AnimationThreads, DestroyedWhileTicking)
{
    auto window = std::make_unique<CAnimatedImageWnd>(nullptr, m_parent, 2);
    window->StartAnimation();
    jux::test::RunFor(150);
    // The window outlives the manager here: it must let go without it.
    m_manager.reset();
    window.reset();
}
