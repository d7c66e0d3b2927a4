// Any bytes as a wave file: refused or parsed into a PCM format and samples
// that lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CWaveFile wave;
    if (!wave.Parse(data, size))
        return 0;
    if (wave.GetSamples().empty() || wave.GetSamples().size() > size)
        std::abort();
    return 0;
}
