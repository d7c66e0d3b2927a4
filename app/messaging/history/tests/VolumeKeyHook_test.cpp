/*
 * Presses simulated keys and checks which ones the volume key hook turns into WM_VSCROLL for its
 * target and which ones still reach the focused window. The message log records both sides, so it
 * is cleared between steps that must be counted apart. The target and the hook's pass flag outlive
 * a single key press, which makes the order of presses and cases significant.
 */
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "VolumeKeyHook.h"

namespace {

class VolumeKeys : public WindowTest {
protected:
    void TearDown() override
    {
        // The target is shared by the whole process, so it is dropped before the base class tears
        // down, and no later test starts with a hook installed.
        SetVolumeScrollTarget(nullptr);
        WindowTest::TearDown();
    }
    // Key-down then key-up of vk; the scrolls and the key-downs that reached
    // the focused window, as seen by window w.
    void Press(UINT vk)
    {
        jux::test::KeyDown(vk);
        jux::test::KeyUp(vk);
        jux::test::RunUntilIdle();
    }
    std::vector<WPARAM> Scrolls(HWND w)
    {
        std::vector<WPARAM> out;
        // The whole wParam is collected, so comparing it with SB_LINEUP also requires the high
        // word to be zero.
        for (const Seen& s : MessageLog::Get().Of(WM_VSCROLL, w))
            out.push_back(s.wParam);
        return out;
    }
    std::vector<WPARAM> KeyDowns(HWND w)
    {
        std::vector<WPARAM> out;
        for (const Seen& s : MessageLog::Get().Of(WM_KEYDOWN, w))
            out.push_back(s.wParam);
        return out;
    }
};

}  // namespace

TEST_F(VolumeKeys, KeyDownsScrollTheTargetAndAreSwallowed)
{
    HWND target = Top();
    // Target and focus are the same window here, so a swallowed key shows up as a scroll with no
    // matching key-down.
    SetFocus(target);
    EXPECT_EQ(SetVolumeScrollTarget(target), nullptr);
    ASSERT_TRUE(IsVolumeKeyHookInstalled());
    // key pressed: scrolls of the target, key-downs that went on.
    struct {
        std::vector<UINT> keys;
        std::vector<WPARAM> scrolls;
        std::vector<WPARAM> passed;
    } cases[] = {
        {{0x75}, {SB_LINEUP}, {}},
        {{0x76}, {SB_LINEDOWN}, {}},
        {{VK_DOWN}, {}, {VK_DOWN}},
        // 0x5C lets exactly one volume-up through.
        {{0x5C, 0x75, 0x75}, {SB_LINEUP}, {0x5C, 0x75}},
        {{0x5C, 0x76}, {SB_LINEDOWN}, {0x5C}},
    };
    // The cases share the hook's state and must run in this order. In the fourth, 0x5C goes on and
    // sets the flag, the first 0x75 uses it up and goes on, and the second scrolls. In the fifth,
    // 0x76 scrolls without using the flag.
    for (const auto& c : cases) {
        MessageLog::Get().Clear();
        for (UINT vk : c.keys)
            Press(vk);
        EXPECT_EQ(Scrolls(target), c.scrolls) << c.keys.size() << " keys from " << c.keys[0];
        EXPECT_EQ(KeyDowns(target), c.passed) << c.keys.size() << " keys from " << c.keys[0];
        // Key-ups always go on.
        EXPECT_EQ(MessageLog::Get().Of(WM_KEYUP, target).size(), c.keys.size());
    }
    // The pass flag from the case with 0x76 is still set: one more volume-up goes through.
    MessageLog::Get().Clear();
    Press(0x75);
    Press(0x75);
    // The first press uses up the leftover flag and only the second scrolls; without the flag
    // there would be two entries.
    EXPECT_EQ(Scrolls(target), std::vector<WPARAM>{SB_LINEUP});
}

TEST_F(VolumeKeys, HiddenOrDestroyedTargetsLetTheKeysThrough)
{
    HWND target = Top(u"target", 0);  // hidden
    // A separate focus window shows that a key not used for scrolling is delivered as usual and
    // not lost.
    HWND focus = Top(u"focus");
    SetFocus(focus);
    SetVolumeScrollTarget(target);
    ASSERT_TRUE(IsVolumeKeyHookInstalled());
    Press(0x76);
    EXPECT_TRUE(Scrolls(target).empty());
    EXPECT_EQ(KeyDowns(focus), std::vector<WPARAM>{0x76});

    ShowWindow(target, SW_SHOWNOACTIVATE);
    // Focus is set again after showing the target, so the key-downs are still looked for in the
    // right window.
    SetFocus(focus);
    MessageLog::Get().Clear();
    Press(0x76);
    EXPECT_EQ(Scrolls(target), std::vector<WPARAM>{SB_LINEDOWN});
    EXPECT_TRUE(KeyDowns(focus).empty());

    DestroyWindow(target);
    MessageLog::Get().Clear();
    Press(0x76);
    EXPECT_EQ(KeyDowns(focus), std::vector<WPARAM>{0x76});
    // Destroying the target does not remove the hook: it stays installed and lets the keys through
    // until the target is set to null.
    EXPECT_TRUE(IsVolumeKeyHookInstalled());
}

TEST_F(VolumeKeys, RetargetingKeepsOneHookAndNoneRemovesIt)
{
    HWND chat = Top(u"chat");
    HWND viewer = Top(u"viewer");
    SetFocus(viewer);
    SetVolumeScrollTarget(chat);
    // The call returns the previous target, which a temporary viewer needs in order to hand the
    // keys back when it closes.
    EXPECT_EQ(SetVolumeScrollTarget(viewer), chat);  // a viewer opens
    Press(0x75);
    EXPECT_EQ(Scrolls(viewer), std::vector<WPARAM>{SB_LINEUP});
    EXPECT_TRUE(Scrolls(chat).empty());
    EXPECT_EQ(SetVolumeScrollTarget(chat), viewer);  // and closes
    MessageLog::Get().Clear();
    Press(0x75);
    EXPECT_EQ(Scrolls(chat), std::vector<WPARAM>{SB_LINEUP});

    EXPECT_EQ(SetVolumeScrollTarget(nullptr), chat);
    EXPECT_FALSE(IsVolumeKeyHookInstalled());
    MessageLog::Get().Clear();
    Press(0x75);
    EXPECT_TRUE(Scrolls(chat).empty());
    // With the hook gone the key reaches the focused viewer as an ordinary key-down, although the
    // chat window is still visible.
    EXPECT_EQ(KeyDowns(viewer), std::vector<WPARAM>{0x75});
}
