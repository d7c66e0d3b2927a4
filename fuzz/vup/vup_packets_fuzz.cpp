// Feeds arbitrary bytes, as one received frame, to every incoming parser.
#include "ParseAll.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    // An exact-size copy, so a read past the frame is caught.
    std::unique_ptr<BYTE[]> frame(new BYTE[size ? size : 1]);
    if (size)
        std::memcpy(frame.get(), data, size);
    ParseWithEveryParser(frame.get(), static_cast<int>(size));
    return 0;
}
