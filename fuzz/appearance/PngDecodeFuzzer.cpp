// PNG decoding of arbitrary bytes: never aborts or overreads, and a decoded
// picture has exactly width x height premultiplied pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PngPixels pixels;
    if (!DecodePngMemory(data, size, pixels)) {
        if (!pixels.bgra.empty())
            std::abort();
        return 0;
    }
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > PngPixels::MaxSide ||
        pixels.height > PngPixels::MaxSide || pixels.bgra.size() != size_t{pixels.width} * pixels.height * 4)
        std::abort();
    for (size_t i = 0; i < pixels.bgra.size(); i += 4) {
        const uint8_t a = pixels.bgra[i + 3];
        if (pixels.bgra[i] > a || pixels.bgra[i + 1] > a || pixels.bgra[i + 2] > a)
            std::abort();
    }
    return 0;
}
