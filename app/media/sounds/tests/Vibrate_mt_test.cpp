#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CSoundsManager.h"
#include "SoundsTestSupport.h"
#include "jux/Leds.h"
#include "jux/TestScreen.h"

namespace {

std::vector<jux::LedSwitch> VibratorSwitches() {
    std::vector<jux::LedSwitch> out;
    for (const auto& s : jux::GetLedTimeline()) {
        if (s.led == jux::kVibratorLed) {
            out.push_back(s);
        }
    }
    return out;
}

class Vibration : public SoundsTest {
protected:
    void SetUp() override {
        SoundsTest::SetUp();
        MakeScheme("Jux PDA sounds", {"1.wav", "2.wav", "3.wav", "4.wav"});
        m_dir = ProgramDir();
        m_sounds = std::make_unique<CSoundsManager>(&m_services, &m_dir);
        SoundOptions options = m_sounds->GetOptions();
        options.disableSounds = 1;  // alert 2 then only vibrates
        m_sounds->SetOptions(options);
        m_sounds->SetSoundFile(2, CJuxString(), true);
        jux::ClearLedTimeline();
    }
    void TearDown() override {
        m_sounds.reset();
        SoundsTest::TearDown();
    }
    CJuxString m_dir;
    std::unique_ptr<CSoundsManager> m_sounds;
};

// A burst of alerts (a flood of messages) buzzes once: 750 ms on after the
// first 250 ms tick, then the timer stops; the next alert buzzes again.
TEST_F(Vibration, ABurstOfAlertsGivesOneBuzz) {
    const DWORD start = GetTickCount();
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(m_sounds->PlaySound(2));
    }
    // Timers run only in this loop: the next alert comes while it buzzes.
    for (int waited = 0; waited < 4000 && VibratorSwitches().empty(); waited += 20) {
        jux::test::RunFor(20);
    }
    ASSERT_TRUE(jux::IsVibrating());
    m_sounds->PlaySound(2);
    for (int waited = 0; waited < 4000 && VibratorSwitches().size() < 2; waited += 100) {
        jux::test::RunFor(100);
    }
    jux::test::RunFor(1500);
    auto switches = VibratorSwitches();
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].mode, 1);
    EXPECT_EQ(switches[1].mode, 0);
    // A busy machine may run a tick late (by any amount), never early.
    EXPECT_GE(static_cast<int>(switches[0].tick - start), 250 - 40);
    EXPECT_GE(static_cast<int>(switches[1].tick - switches[0].tick), 750 - 40);
    EXPECT_FALSE(jux::IsVibrating());

    m_sounds->PlaySound(2);
    for (int waited = 0; waited < 4000 && VibratorSwitches().size() < 4; waited += 100) {
        jux::test::RunFor(100);
    }
    switches = VibratorSwitches();
    ASSERT_EQ(switches.size(), 4u);
    EXPECT_EQ(switches[2].mode, 1);
    EXPECT_EQ(switches[3].mode, 0);
}

TEST_F(Vibration, BuzzAskedFromAnotherThreadRunsOnTheGuiThread) {
    for (int round = 0; round < 2; ++round) {
        std::thread queue([&] { m_sounds->PlaySound(2); });
        queue.join();
        jux::test::RunFor(1400);
    }
    const auto switches = VibratorSwitches();
    ASSERT_EQ(switches.size(), 4u);
    EXPECT_EQ(switches[0].mode, 1);
    EXPECT_EQ(switches[3].mode, 0);
}

TEST_F(Vibration, DestroyingTheServiceSwitchesTheVibratorOff) {
    m_sounds->PlaySound(2);
    jux::test::RunFor(400);
    EXPECT_TRUE(jux::IsVibrating());
    m_sounds.reset();
    EXPECT_FALSE(jux::IsVibrating());
}

// The Sounds page replaces the options (on the GUI thread) while another
// thread plays alerts.
TEST_F(Vibration, OptionsReplacedWhileAlertsPlay) {
    std::atomic<bool> done{false};
    std::thread playing([&] {
        for (int i = 0; i < 200; ++i) {
            m_sounds->PlaySound(1);
        }
        done = true;
    });
    for (int i = 0; !done || i < 50; ++i) {
        SoundOptions options = m_sounds->GetOptions();
        options.disableVibrate = i % 2;
        options.softMode = i % 3 == 0;
        options.scheme = CJuxString(i % 2 ? u"Jux PDA sounds" : u"Another scheme of sounds");
        m_sounds->SetOptions(options);
        std::this_thread::yield();
    }
    playing.join();
    EXPECT_EQ(m_sounds->GetOptions().disableSounds, 1);
}

}  // namespace
