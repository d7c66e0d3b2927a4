// A throw-away program folder with smiley sets made of small GIF files, for
// the tests of the smiley, animation and notification modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CJuxString.h"

namespace AlertsTest {

CJuxString Wide(const std::string& text);
std::string Utf8(const CJuxString& text);

// One frame of a test picture: a w x h block of one palette index at
// (left, top), the rest of the logical screen untouched.
struct TestFrame {
    int left = 0, top = 0, width = 0, height = 0;
    uint8_t index = 1;
    int delay = 0;     // milliseconds, a multiple of 10
    int disposal = 0;
    int transparent = -1;
};

// GIF bytes of a width x height picture with the palette
// {0: white, 1: red, 2: green, 3: blue}.
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<TestFrame>& frames);

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // With a trailing '/'.
    const std::string& Path() const { return m_path; }
    CJuxString Dir() const { return Wide(m_path); }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes);
    void Write(const std::string& relative, const std::string& text);
    // Smilies/<set>/<name>.
    void WriteSmiley(const std::string& set, const std::string& name, const std::vector<uint8_t>& gif);

private:
    std::string m_path;
};

}  // namespace AlertsTest
