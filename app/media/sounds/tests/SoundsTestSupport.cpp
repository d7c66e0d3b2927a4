/*
 * Builds what the sounds tests run on: wave data assembled in memory, scheme files and a settings
 * store, the last two below a temporary folder. The fixture makes that folder in SetUp, and
 * MakeScheme writes below it through WriteText and WriteFile, which creates missing parent
 * folders. TearDown drops the store before it removes the tree.
 */
#include "SoundsTestSupport.h"

#include <fstream>

#include <unistd.h>

#include "jux/TestScreen.h"

namespace fs = std::filesystem;

CJuxString Utf16(const std::string& text) { return CJuxString(text.c_str(), 65001); }

namespace {
// Least significant byte first, as RIFF needs: 0x0102 goes out as 02 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

std::vector<uint8_t> MakeWav(const WAVEFORMATEX& f, const std::vector<uint8_t>& samples, size_t extra) {
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    // The size counts what follows this field: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's head make 36. With 4 sample bytes and an extra of 10 it is 36 + 4 + 18 = 58.
    Put32(out, static_cast<uint32_t>(36 + samples.size() + (extra ? 8 + extra : 0)));
    Tag(out, "WAVE");
    Tag(out, "fmt ");
    Put32(out, 16);
    Put16(out, f.wFormatTag);
    Put16(out, f.nChannels);
    Put32(out, f.nSamplesPerSec);
    Put32(out, f.nAvgBytesPerSec);
    Put16(out, f.nBlockAlign);
    Put16(out, f.wBitsPerSample);
    if (extra) {
        Tag(out, "LIST");
        Put32(out, static_cast<uint32_t>(extra));
        out.insert(out.end(), extra, 0x55);
    }
    Tag(out, "data");
    Put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        Put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void SoundsTest::SetUp() {
    jux::test::UseHeadlessScreen();
    // The process id keeps parallel test runs apart, the counter the tests within one run.
    static int counter = 0;
    m_dir = fs::temp_directory_path() /
            ("jux_sounds_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(m_dir);
}

void SoundsTest::TearDown() {
    m_settings.reset();
    fs::remove_all(m_dir);
}

CJuxString SoundsTest::ProgramDir() const { return Utf16(m_dir.string() + "/"); }

void SoundsTest::MakeScheme(const std::string& name, const std::vector<std::string>& files) {
    std::string text = "[Sounds]\r\n";
    // files may hold at most one entry for each of these names; with two, only Startup and Message
    // get a line.
    const char* names[] = {"Startup", "Message", "Sent", "Online", "Fifth"};
    for (size_t i = 0; i < files.size(); ++i) {
        text += std::string(names[i]) + "=" + files[i] + "\r\n";
    }
    WriteText(m_dir / "Sounds" / name / "_sounds.ini", text);
}

void SoundsTest::OpenSettings() {
    // The new store is built before an earlier one is destroyed, so call CloseSettings first when
    // a test reopens the file.
    m_settings = std::make_unique<CSettingsManager>(m_services, Utf16((m_dir / "settings.jux").string()));
}

void SoundsTest::CloseSettings() { m_settings.reset(); }

// SDL keeps a small per-thread error buffer for threads it did not create
// (here the threads that open the wave device); it is never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2"; }
