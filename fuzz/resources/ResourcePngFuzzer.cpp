// Any bytes as a PNG resource: refused or decoded into a DIB section of the
// size it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PngImage.h"
#include "windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 0, height = 0;
    HBITMAP bitmap = jux::resources::DecodePng(data, size, &width, &height);
    if (!bitmap)
        return 0;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof(info), &info) != sizeof(info) || info.bmWidth != width ||
        std::abs(info.bmHeight) != height || info.bmBitsPixel != 32)
        std::abort();
    DeleteObject(bitmap);
    return 0;
}
