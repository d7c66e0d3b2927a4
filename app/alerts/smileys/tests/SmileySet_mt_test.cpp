/*
 * Runs CSmileySet and CSmiley under contention: several threads asking for frames while the
 * renderer works, and sets destroyed in the middle of loading or rendering. Both tests build their
 * folder with MakeSet, whose six-frame pictures give the renderer some work.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CSmileySet.h"
#include "SmileyFolder.h"

using AlertsTest::MakeGif;
using AlertsTest::ProgramFolder;
using AlertsTest::TestFrame;

namespace {

void MakeSet(ProgramFolder& dir, int count)
{
    std::string define;
    std::vector<TestFrame> frames;
    // Frame f sits at (f, f), so the last one spans 5 to 14 and fits the 16 x 16 screen. Disposal
    // alternates between 1 and 2.
    for (int f = 0; f < 6; ++f)
        frames.push_back({f, f, 10, 10, static_cast<uint8_t>(1 + f % 3), 100, f % 2 ? 2 : 1, 0});
    const std::vector<uint8_t> gif = MakeGif(16, 16, frames);
    for (int i = 0; i < count; ++i) {
        define += ":" + std::to_string(i) + ":\n";
        // Counting from 100 keeps the names equally long, so path order matches line order.
        dir.WriteSmiley("Set", "s" + std::to_string(100 + i) + ".gif", gif);
    }
    dir.Write("Smilies/Set/_define.ini", define);
}

}  // namespace

// Frames asked for from several threads while the renderer works: every
// reader sees the same rendered bitmaps.
TEST(SmileySetThreads, ReadersAndRendererShareOneRendering)
{
    ProgramFolder dir;
    MakeSet(dir, 12);
    const CJuxString programDir = dir.Dir();
    CSmileySet set(u"Set", &programDir);
    set.WaitLoaded();
    ASSERT_EQ(set.Count(), 12);
    std::vector<std::thread> readers;
    std::vector<std::vector<HBITMAP>> seen(4);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            // Walks from the last smiley down while the renderer goes up, so that they meet.
            for (int i = set.Count() - 1; i >= 0; --i)
                seen[t].push_back(set[i]->GetBitmap(5));
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    set.WaitRendered();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_NE(seen[0][0], nullptr);
}

// Destroying sets while they load or render ends both threads cleanly.
TEST(SmileySetThreads, DestroyedWhileLoading)
{
    ProgramFolder dir;
    MakeSet(dir, 30);
    const CJuxString programDir = dir.Dir();
    for (int round = 0; round < 5; ++round) {
        CSmileySet set(u"Set", &programDir);
        // Even rounds destroy the set at once, odd rounds after loading, when rendering may still
        // be going on.
        if (round % 2)
            set.WaitLoaded();
    }
}
