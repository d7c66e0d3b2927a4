/*
 * Plays generated tones through the sound manager into SDL's disk audio driver and compares the
 * raw output with the expected samples. SetUp points the driver at a file in the test folder and
 * sets a marker volume. A test then queues its waves, RunUntilQuiet runs the GUI thread until the
 * marker is back and the device closed, and only then does Played read the file, which is not
 * complete before the close.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "CSoundsManager.h"
#include "SoundsTestSupport.h"
#include "jux/TestScreen.h"
#include "jux/WaveDevice.h"

namespace {

namespace fs = std::filesystem;

// The device's own format: samples reach the disk driver unchanged.
const WAVEFORMATEX kFormat{WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0};
// Differs from the levels the tests set (0x7FFF7FFF at 50 %, 0xFFFFFFFF at 100 %), so reading it
// back shows that the volume was restored.
constexpr DWORD kOldVolume = 0x12345678;

class SoundPlayback : public SoundsTest {
protected:
    void SetUp() override {
        SoundsTest::SetUp();
        m_out = (Dir() / "out.raw").string();
        // Set before the first sound, since SDL reads these variables when it opens the audio
        // device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_out.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        waveOutSetVolume(nullptr, kOldVolume);
        // The device closes, writing out its file, as soon as the last sound is done.
        jux::SetWaveDeviceIdleCloseMs(0);
    }

    CJuxString Wav(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile(Dir() / name, bytes);
        return Utf16((Dir() / name).string());
    }

    // Runs the GUI thread until the device has its old volume back and is closed.
    void RunUntilQuiet() {
        DWORD volume = 0;
        // Runs the GUI thread before the first look: the volume is still the old one until a
        // queued sound starts, and would pass for finished. Gives up after 100 steps of 50 ms,
        // about 5 seconds.
        for (int i = 0; i < 100; ++i) {
            jux::test::RunFor(50);
            waveOutGetVolume(nullptr, &volume);
            if (volume == kOldVolume) {
                break;
            }
        }
        EXPECT_EQ(volume, kOldVolume);
        for (int i = 0; i < 100 && jux::IsWaveDeviceOpen(); ++i) {
            jux::test::RunFor(50);
        }
        EXPECT_FALSE(jux::IsWaveDeviceOpen());
    }

    // What the device played, without the silence around the sounds.
    std::vector<int16_t> Played() {
        std::ifstream in(m_out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> all(bytes.size() / 2);
        if (!all.empty()) {
            std::memcpy(all.data(), bytes.data(), all.size() * 2);
        }
        std::vector<int16_t> sound;
        for (size_t i = 0; i + 1 < all.size(); i += 2) {
            // Drops a stereo frame only when both channels are zero. A tone under test must
            // therefore have no all-zero frame of its own, or the comparison would miss it.
            if (all[i] || all[i + 1]) {
                sound.insert(sound.end(), {all[i], all[i + 1]});
            }
        }
        return sound;
    }

    // Interleaved stereo with the right channel the negative of the left, so swapped or merged
    // channels show up. Tone(2, 1000, 3) gives 1000, -1000, 1003, -1003.
    static std::vector<int16_t> Tone(size_t frames, int start, int step) {
        std::vector<int16_t> s;
        for (size_t i = 0; i < frames; ++i) {
            s.push_back(static_cast<int16_t>(start + static_cast<int>(i) * step));
            s.push_back(static_cast<int16_t>(-start - static_cast<int>(i) * step));
        }
        return s;
    }

    std::string m_out;
};

TEST_F(SoundPlayback, TwoQueuedWavesPlayInOrderAtHalfVolume) {
    OpenSettings();
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    CSoundsManager::SetSoundVolume(50);
    const auto first = Tone(3000, 1000, 3);
    const auto second = Tone(2000, -5000, -2);
    const CJuxString a = Wav("a.wav", MakeWav(kFormat, Samples16(first)));
    const CJuxString b = Wav("b.wav", MakeWav(kFormat, Samples16(second)));
    // Queued from another thread, as the contact list's queue does.
    std::thread caller([&] {
        // Both calls are made before this thread runs any messages, so the second wave is queued
        // while the first still waits.
        CSoundsManager::PlayWaveFile(a.GetUnits());
        CSoundsManager::PlayWaveFile(b.GetUnits());
    });
    caller.join();
    RunUntilQuiet();

    std::vector<int16_t> expected;
    for (const auto* tone : {&first, &second}) {
        for (int16_t s : *tone) {
            // Integer division cuts towards zero: 1000 becomes 499 and -5000 becomes -2499.
            expected.push_back(static_cast<int16_t>(s * 32767 / 65535));  // both channels at 50 %
        }
    }
    EXPECT_EQ(Played(), expected);
}

TEST_F(SoundPlayback, ABurstOfSoundsKeepsOnlyAFewWaiting) {
    OpenSettings();
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    CSoundsManager::SetSoundVolume(100);
    const auto tone = Tone(500, 1000, 3);
    const CJuxString a = Wav("a.wav", MakeWav(kFormat, Samples16(tone)));
    // A thousand messages in a second, each with its alert.
    std::thread caller([&] {
        for (int i = 0; i < 50; ++i) {
            CSoundsManager::PlayWaveFile(a.GetUnits());
        }
    });
    caller.join();
    RunUntilQuiet();

    std::vector<int16_t> expected;
    // Three of the 50 requests are heard. The number is exact because the GUI thread sits in join
    // during the burst and cannot take sounds off the queue meanwhile.
    for (size_t i = 0; i < 3; ++i) {
        expected.insert(expected.end(), tone.begin(), tone.end());
    }
    EXPECT_EQ(Played(), expected);
}

TEST_F(SoundPlayback, OnlyCheckedPcmWaveFilesPlay) {
    // The settings are not opened, so the volume is the default 100 % and the samples come out
    // unscaled.
    const CJuxString dir = ProgramDir();
    CSoundsManager sounds(&m_services, &dir);
    const auto tone = Tone(1500, 300, 1);
    std::vector<uint8_t> good = MakeWav(kFormat, Samples16(tone));
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    std::vector<uint8_t> notPcm = good;
    notPcm[20] = 3;  // IEEE float
    // 36 bytes are the 12-byte file header, an 8-byte chunk header and the 16 format bytes, so no
    // data chunk follows.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    const CJuxString bad[] = {
        Wav("short.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30)),
        Wav("notriff.wav", notRiff),
        Wav("notpcm.wav", notPcm),
        Wav("nodata.wav", noData),
        Wav("empty.wav", {}),
        Utf16((Dir() / "missing.wav").string()),
    };
    for (const CJuxString& path : bad) {
        CSoundsManager::PlayWaveFile(path.GetUnits());
    }
    // A chunk between the format and the data is not played as samples.
    const CJuxString withList = Wav("list.wav", MakeWav(kFormat, Samples16(tone), 100));
    CSoundsManager::PlayWaveFile(withList.GetUnits());
    RunUntilQuiet();
    std::vector<int16_t> played = Played();
    // Equality also proves that the refused files added nothing to the output.
    EXPECT_EQ(played, tone);
}

TEST_F(SoundPlayback, ShutdownStopsAPlayingSound) {
    const CJuxString dir = ProgramDir();
    auto sounds = std::make_unique<CSoundsManager>(&m_services, &dir);
    // 22050 * 20 frames are twenty seconds of sound, long enough to be still playing at shutdown.
    const CJuxString longSound = Wav("long.wav", MakeWav(kFormat, Samples16(Tone(22050 * 20, 100, 0))));
    CSoundsManager::PlayWaveFile(longSound.GetUnits());
    // A second copy leaves one sound waiting, so shutdown has to clear the queue as well.
    CSoundsManager::PlayWaveFile(longSound.GetUnits());
    jux::test::RunFor(200);
    DWORD volume = 0;
    waveOutGetVolume(nullptr, &volume);
    // Full volume instead of the marker shows that playing has begun, without which the shutdown
    // below would prove little.
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    const auto start = std::chrono::steady_clock::now();
    sounds.reset();
    // Destroying the manager must cut the sound off rather than wait for its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    waveOutGetVolume(nullptr, &volume);
    EXPECT_EQ(volume, kOldVolume);
    jux::test::RunFor(100);  // the late completion message finds no window
}

}  // namespace
