/*
 * Builds the files the tests load: MakeGif encodes small pictures of single-coloured blocks, and
 * ProgramFolder writes them below a temporary folder that its destructor deletes. Wide and Utf8
 * convert between std::string and CJuxString with code page 65001, which is UTF-8.
 */
#include "SmileyFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GifWriter.h"

namespace AlertsTest {

CJuxString Wide(const std::string& text)
{
    return CJuxString(text.c_str(), 65001);
}

std::string Utf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    // A null buffer becomes an empty string; the bytes are copied before they are freed.
    std::string out = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return out;
}

std::vector<uint8_t> MakeGif(int width, int height, const std::vector<TestFrame>& frames)
{
    GifWriter gif(width, height, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF});
    for (const TestFrame& f : frames) {
        GifImageSpec spec;
        spec.left = f.left;
        spec.top = f.top;
        spec.width = f.width;
        spec.height = f.height;
        spec.minCodeSize = 2;
        LzwWriter lzw(2);
        // One palette index per pixel, so a 10 x 10 frame hands over 100 equal values.
        lzw.Roots(std::vector<uint8_t>(static_cast<size_t>(f.width * f.height), f.index));
        spec.codes = lzw.Finish();
        spec.control = true;
        // The division drops a remainder: 230 gives 23, but 5 would give 0.
        spec.delay = f.delay / 10;  // stored in hundredths of a second
        spec.disposal = f.disposal;
        spec.transparent = f.transparent;
        gif.Add(spec);
    }
    return gif.Bytes();
}

ProgramFolder::ProgramFolder()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/jux_alerts_XXXXXX";
    const char* made = mkdtemp(pattern);
    // The closing slash lets Write and CSmileySet append relative paths directly.
    m_path = std::string(made ? made : "/tmp/jux_alerts") + "/";
}

ProgramFolder::~ProgramFolder()
{
    std::error_code ignored;
    // The error_code form does not throw on file system errors, which matters in a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

void ProgramFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path = m_path + relative;
    // Creates missing set folders, so callers may write files in any order.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ProgramFolder::Write(const std::string& relative, const std::string& text)
{
    Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void ProgramFolder::WriteSmiley(const std::string& set, const std::string& name, const std::vector<uint8_t>& gif)
{
    Write("Smilies/" + set + "/" + name, gif);
}

}  // namespace AlertsTest
