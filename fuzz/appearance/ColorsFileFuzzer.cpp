// Any bytes as a skin's icolors.ini: read without overreading; what reads
// whole is written back and reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../common/FuzzTempDir.h"
#include "ColorsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzing::WriteInput("icolors.ini", data, size);
    CJuxString wide(path.c_str(), 65001);
    COLORREF colors[21] = {};
    if (!ReadColorsFile(wide.GetUnits(), colors))
        return 0;
    for (COLORREF& c : colors)
        c &= 0xFFFFFF;  // the file holds six digits
    if (!WriteColorsFile(wide.GetUnits(), colors))
        std::abort();
    COLORREF back[21] = {};
    if (!ReadColorsFile(wide.GetUnits(), back) || std::memcmp(colors, back, sizeof(back)) != 0)
        std::abort();
    return 0;
}
