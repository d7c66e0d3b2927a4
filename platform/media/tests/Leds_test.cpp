/*
 * Tests the LED calls from the API side: what NLedGetDeviceInfo reports, how NLedSetDevice records
 * accepted switches and refuses bad ones, and how the task bar follows them. LED state, timeline
 * and listener live outside the tests, so a test clears or restores what it depends on. The last
 * test reads pixels of a headless screen to see the result.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "jux/Leds.h"
#include "jux/TaskBarLed.h"
#include "jux/TestScreen.h"
#include "nled.h"

namespace {

// Never reset, so the exact count of 3 checked below relies on one test alone registering the
// listener.
std::atomic<int> g_switches{0};
void CountSwitch() { ++g_switches; }

TEST(Leds, DeviceInfoNamesTheVibratorByItsCycleAdjustment) {
    NLED_COUNT_INFO count{};
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
    ASSERT_EQ(count.cLeds, 2u);
    int vibrator = -1;
    for (UINT i = 0; i < count.cLeds; ++i) {
        NLED_SUPPORTS_INFO info{};
        info.LedNum = i;
        ASSERT_TRUE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &info));
        // A cycle adjustment of -1 marks the vibrator; the first LED that has it is kept.
        if (info.lCycleAdjust == -1 && vibrator < 0) {
            vibrator = static_cast<int>(i);
        }
    }
    EXPECT_EQ(vibrator, static_cast<int>(jux::kVibratorLed));
    NLED_SUPPORTS_INFO none{};
    // With two LEDs the valid numbers are 0 and 1, so 2 is the first one past the end.
    none.LedNum = 2;
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &none));
    EXPECT_FALSE(NLedGetDeviceInfo(7, &count));
}

TEST(Leds, SwitchesAreKeptInTheTimeline) {
    jux::ClearLedTimeline();
    jux::SetLedListener(&CountSwitch);
    NLED_SETTINGS_INFO on{jux::kVibratorLed, 1, 0, 0, 0, 0, 0};
    NLED_SETTINGS_INFO blink{jux::kNotificationLed, 2, 1000000, 500000, 500000, 0, 0};
    NLED_SETTINGS_INFO off{jux::kVibratorLed, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &on));
    EXPECT_TRUE(jux::IsVibrating());
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &blink));
    EXPECT_EQ(jux::GetLedMode(jux::kNotificationLed), 2);
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &off));
    EXPECT_FALSE(jux::IsVibrating());

    // Refused in turn: an LED that does not exist, blinking on the vibrator, and a mode above 2.
    NLED_SETTINGS_INFO bad[] = {{5, 1, 0, 0, 0, 0, 0}, {jux::kVibratorLed, 2, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0}};
    for (auto& b : bad) {
        EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &b));
    }
    EXPECT_FALSE(NLedSetDevice(NLED_SUPPORTS_INFO_ID, &on));

    const auto timeline = jux::GetLedTimeline();
    // Five calls were refused or are of the wrong kind in part, yet only the three accepted
    // switches count: on, blink, off.
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[0].led, jux::kVibratorLed);
    EXPECT_EQ(timeline[0].mode, 1);
    EXPECT_EQ(timeline[1].mode, 2);
    EXPECT_EQ(timeline[2].mode, 0);
    EXPECT_EQ(g_switches.load(), 3);
    // Only the LED number matters going in; the cycle time must come back from the blink set
    // above.
    NLED_SETTINGS_INFO read{jux::kNotificationLed, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &read));
    EXPECT_EQ(read.TotalCycleTime, 1000000);
    // Detached so that the switches of other tests do not reach the counter.
    jux::SetLedListener(nullptr);
}

TEST(Leds, TaskBarShowsTheLedAndShakesWithTheVibrator) {
    jux::test::UseHeadlessScreen("480x640@192");
    // The dot sits where the first notification icon would: 360..392 x 10..42.
    auto dotLit = [] {
        // Pending work has to run first, or the pixel would show the state before the switch. The
        // point is the middle of the dot: (360 + 392) / 2 = 376 and (10 + 42) / 2 = 26.
        jux::test::RunUntilIdle();
        return jux::test::ReadPixel(376, 26) == 0xFF28E63Cu;
    };
    NLED_SETTINGS_INFO on{jux::kNotificationLed, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &on));
    EXPECT_FALSE(dotLit());
    on.OffOnBlink = 1;
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &on));
    EXPECT_EQ(jux::GetTaskBarLed(), 1);
    EXPECT_TRUE(dotLit());
    NLED_SETTINGS_INFO buzz{jux::kVibratorLed, 1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &buzz));
    EXPECT_TRUE(jux::IsTaskBarShaking());
    buzz.OffOnBlink = 0;
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &buzz));
    EXPECT_FALSE(jux::IsTaskBarShaking());
    on.OffOnBlink = 0;
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &on));
    EXPECT_FALSE(dotLit());
}

}  // namespace
