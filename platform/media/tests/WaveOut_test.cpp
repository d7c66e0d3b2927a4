/*
 * Tests the waveOut functions end to end by letting SDL's disk driver write the played sound to a
 * file and comparing its samples with the buffers sent. The fixture sets the driver up before a
 * device opens and waits for the device to close before the file is read or removed. A second
 * group runs this binary again as a child process with the ALSA driver and counts the lines on its
 * stderr.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <unistd.h>

#include "jux/WaveDevice.h"
#include "mmsystem.h"

namespace {

// The device runs 16-bit stereo at 22050 Hz; buffers in that format pass unchanged.
WAVEFORMATEX DeviceFormat() { return {WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0}; }

// Gives each test its own output file and an idle time of 0, so the device closes soon after the
// last handle. A test has to close its handles before it calls Output() or ends, as both wait for
// the device to close.
class WaveOut : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from writing to the same file.
        m_path = "waveout_" + std::to_string(getpid()) + ".raw";
        // SDL reads these when the device opens, so they have to be set before the first
        // waveOutOpen. The short delay lets the disk driver run faster than real time.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        // Each test opens a device of its own, writing to its own file.
        jux::SetWaveDeviceIdleCloseMs(0);
    }
    void TearDown() override {
        WaitClosed();
        std::remove(m_path.c_str());
    }

    static void WaitClosed() {
        // Polls for at most 500 * 10 ms, about 5 seconds, so a device that stays open fails the
        // test and does not hang it.
        for (int i = 0; i < 500 && jux::IsWaveDeviceOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(jux::IsWaveDeviceOpen());
    }

    // What the device wrote: its file is complete once the device closed.
    std::vector<int16_t> Output() {
        WaitClosed();
        std::ifstream in(m_path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        if (!samples.empty()) {
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        }
        // Drop the silence the device plays between and around the buffers.
        std::vector<int16_t> sound;
        for (size_t i = 0; i + 1 < samples.size(); i += 2) {
            // Works on whole stereo frames: a frame goes only when both channels are 0, which
            // keeps left and right in step. Test data must therefore hold no silent frame of its
            // own.
            if (samples[i] || samples[i + 1]) {
                sound.push_back(samples[i]);
                sound.push_back(samples[i + 1]);
            }
        }
        return sound;
    }

    static void WaitDone(const WAVEHDR& h) {
        // The flag changes while the test runs, hence the atomic load; acquire makes what was
        // written before the flag visible too. Gives up after about 5 seconds.
        for (int i = 0; i < 500 && !(__atomic_load_n(&h.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(__atomic_load_n(&h.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE);
    }

    std::string m_path;
};

TEST_F(WaveOut, FormatsTheDeviceTakes) {
    // A format passes when it is PCM with 1 or 2 channels, 8 or 16 bits, a rate above 0 and a
    // matching block size. In the last case one 16-bit channel needs 1 * 16 / 8 = 2 bytes a block,
    // but 1 is given.
    struct Case {
        WAVEFORMATEX format;
        MMRESULT result;
    } cases[] = {
        {{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0}, MMSYSERR_NOERROR},
        {{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}, MMSYSERR_NOERROR},
        {{WAVE_FORMAT_PCM, 2, 44100, 264600, 6, 24, 0}, WAVERR_BADFORMAT},
        {{2, 1, 8000, 4000, 1, 4, 0}, WAVERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 3, 8000, 48000, 6, 16, 0}, WAVERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 0, 0, 2, 16, 0}, WAVERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 8000, 16000, 1, 16, 0}, WAVERR_BADFORMAT},  // block size wrong
    };
    for (const Case& c : cases) {
        // A query only asks about the format and opens nothing, so a null handle pointer is
        // allowed.
        EXPECT_EQ(waveOutOpen(nullptr, 0, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.result) << c.format.wBitsPerSample;
    }
    HWAVEOUT wave;
    const WAVEFORMATEX f = DeviceFormat();
    EXPECT_EQ(waveOutOpen(&wave, 1, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
}

TEST_F(WaveOut, BuffersPlayInOrderAtTheDeviceVolume) {
    const WAVEFORMATEX f = DeviceFormat();
    HWAVEOUT first, second;
    ASSERT_EQ(waveOutOpen(&first, 0, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Two handles are open at once on the same device, one by id and one by WAVE_MAPPER.
    ASSERT_EQ(waveOutOpen(&second, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    DWORD old = 0;
    ASSERT_EQ(waveOutGetVolume(first, &old), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // The low word is the left channel and the high word the right: left 0x7FFF of 0xFFFF, right
    // at full.
    ASSERT_EQ(waveOutSetVolume(first, 0xFFFF7FFF), static_cast<MMRESULT>(MMSYSERR_NOERROR));  // left about half

    std::vector<int16_t> a(2000), b(44100);  // the second lasts long enough to be playing when closed
    for (size_t i = 0; i < a.size(); i += 2) {
        // Left runs from 1000 to 2998 and right from -1000 to -2998, so no frame is silent and
        // dropped by Output().
        a[i] = static_cast<int16_t>(1000 + i);
        a[i + 1] = static_cast<int16_t>(-1000 - static_cast<int>(i));
    }
    for (size_t i = 0; i < b.size(); ++i) {
        // Runs from -20000 to 9997 in steps of 3 and never hits 0, as 20000 is not a multiple of
        // 3.
        b[i] = static_cast<int16_t>(-20000 + static_cast<int>(i % 10000) * 3);
    }
    WAVEHDR ha{reinterpret_cast<LPSTR>(a.data()), static_cast<DWORD>(a.size() * 2), 0, 0, 0, 0, nullptr, 0};
    WAVEHDR hb{reinterpret_cast<LPSTR>(b.data()), static_cast<DWORD>(b.size() * 2), 0, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(waveOutWrite(first, &ha, sizeof ha), static_cast<MMRESULT>(WAVERR_UNPREPARED));
    ASSERT_EQ(waveOutPrepareHeader(first, &ha, sizeof ha), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutPrepareHeader(second, &hb, sizeof hb), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutWrite(first, &ha, sizeof ha), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    WaitDone(ha);
    // The header was prepared on this handle but never written, so nothing is playing and the
    // close succeeds.
    EXPECT_EQ(waveOutClose(second), static_cast<MMRESULT>(MMSYSERR_NOERROR) + 0) << "idle handle closes";
    ASSERT_EQ(waveOutOpen(&second, 0, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutPrepareHeader(second, &hb, sizeof hb), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutWrite(second, &hb, sizeof hb), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // A refused close leaves the handle open: it is used again below and closed once the buffer is
    // done.
    EXPECT_EQ(waveOutClose(second), static_cast<MMRESULT>(WAVERR_STILLPLAYING));
    WaitDone(hb);
    EXPECT_EQ(waveOutUnprepareHeader(first, &ha, sizeof ha), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutUnprepareHeader(second, &hb, sizeof hb), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Put back only after both buffers are done, or the end of the second would play at another
    // volume.
    ASSERT_EQ(waveOutSetVolume(first, old), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutClose(second), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutClose(first), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutClose(first), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));

    std::vector<int16_t> expected;
    for (size_t i = 0; i < a.size(); i += 2) {
        // The scaling is an integer division that drops the fraction: 1000 * 32767 / 65535 gives
        // 499, and -20000 gives -9999. The right channel is at full volume and stays as it was.
        expected.push_back(static_cast<int16_t>(a[i] * 0x7FFF / 0xFFFF));
        expected.push_back(a[i + 1]);
    }
    for (size_t i = 0; i < b.size(); i += 2) {
        // The volume was set through the first handle, yet it holds for this buffer of the second
        // one as well.
        expected.push_back(static_cast<int16_t>(b[i] * 0x7FFF / 0xFFFF));
        expected.push_back(b[i + 1]);
    }
    EXPECT_EQ(Output(), expected);
}

// The last close leaves the device open for a while (a sound soon after finds
// it open), and it closes later on its own thread, not the caller's.
TEST_F(WaveOut, TheDeviceClosesAWhileAfterTheLastHandle) {
    const WAVEFORMATEX f = DeviceFormat();
    // A minute is far longer than the test takes, so the device cannot close before the check that
    // it is still open.
    jux::SetWaveDeviceIdleCloseMs(60000);
    HWAVEOUT wave;
    ASSERT_EQ(waveOutOpen(&wave, 0, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutClose(wave), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_TRUE(jux::IsWaveDeviceOpen());
    ASSERT_EQ(waveOutOpen(&wave, 0, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Set before the last close, so that this close starts the short wait and WaitClosed() does
    // not run out of time.
    jux::SetWaveDeviceIdleCloseMs(0);
    ASSERT_EQ(waveOutClose(wave), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    WaitClosed();
}

TEST_F(WaveOut, ResetFinishesWrittenBuffers) {
    const WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    HWAVEOUT wave;
    ASSERT_EQ(waveOutOpen(&wave, 0, &f, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // One byte a sample at 8000 Hz: 80000 / 8000 = 10 seconds, so the buffer is still queued when
    // it is unprepared below.
    std::vector<char> samples(80000, 100);  // ten seconds
    WAVEHDR h{samples.data(), static_cast<DWORD>(samples.size()), 0, 0, 0, 0, nullptr, 0};
    ASSERT_EQ(waveOutPrepareHeader(wave, &h, sizeof h), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutWrite(wave, &h, sizeof h), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutUnprepareHeader(wave, &h, sizeof h), static_cast<MMRESULT>(WAVERR_STILLPLAYING));
    ASSERT_EQ(waveOutReset(wave), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Checked without waiting: the buffer has to be marked done by the time the reset returns.
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(wave, &h, sizeof h), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(waveOutClose(wave), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

}  // namespace

// SDL keeps a small per-thread error buffer for threads it did not create.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2"; }

// Without a sound device the libraries' error lines stay out of sight: one
// line says sounds are off, and JUX_DEBUG=1 lets the details through. The
// device is opened by this test binary run again with only the child case.
namespace {
constexpr char kQuietChild[] = "JUX_WAVE_QUIET_CHILD";

// The child's stderr, in lines, with JUX_DEBUG set or not.
std::vector<std::string> ChildErrorLines(bool debug, bool& opened) {
    // readlink writes no terminator; the zeroed array and the byte held back supply it.
    char self[4096] = {};
    EXPECT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string log = "waveout_quiet_" + std::to_string(getpid()) + ".log";
    // The variables stand before the command, so the shell sets them for the child alone. Its
    // stderr goes to the log and the test output on stdout is thrown away.
    std::string command = std::string(kQuietChild) + "=1 SDL_AUDIODRIVER=alsa " + (debug ? "JUX_DEBUG=1 " : "") +
                          "'" + self + "' --gtest_filter=WaveOutChild.OpensTheDevice 2> " + log + " > /dev/null";
    // A JUX_DEBUG set for this process would be inherited and spoil the quiet run.
    unsetenv("JUX_DEBUG");
    int status = std::system(command.c_str());
    // Only a normal exit with code 0 counts as opened; the child leaves with 3 when there is no
    // device.
    opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The sanitizers' own notes are not the program's.
        if (line.rfind("==", 0) != 0 && !line.empty())
            lines.push_back(line);
    }
    std::remove(log.c_str());
    return lines;
}
}  // namespace

TEST(WaveOutChild, OpensTheDevice) {
    // In a normal run of all tests the variable is not set and this case steps aside.
    if (!std::getenv(kQuietChild)) {
        GTEST_SKIP() << "run by WaveOutWithoutDevice only";
    }
    WAVEFORMATEX format = DeviceFormat();
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::exit(3);  // no device
    }
    waveOutClose(out);
}

TEST(WaveOutWithoutDevice, SaysSoInOneLineAndMoreOnlyWhenDebugging) {
    bool opened = false;
    std::vector<std::string> quiet = ChildErrorLines(false, opened);
    if (opened) {
        GTEST_SKIP() << "this machine has a sound device";
    }
    // No line at all passes too. The message is built only on failure, when there are at least two
    // lines, so front() and back() are valid.
    ASSERT_LE(quiet.size(), 1u) << quiet.front() << "\n" << quiet.back();
    std::vector<std::string> debug = ChildErrorLines(true, opened);
    EXPECT_GT(debug.size(), 1u);
}
