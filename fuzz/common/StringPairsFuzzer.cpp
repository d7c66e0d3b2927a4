// Key/value list parsing of arbitrary text; every value lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CStringPairs.h"

// Parses a zero-terminated copy of the input, looks up several keys, including an empty one, and
// then copies the parsed list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    CStringPairs pairs(text.data());
    if (pairs.Count() < 0 || pairs.Count() > CStringPairs::MaxPairs)
        std::abort();
    for (const char* key : {"realm", "nonce", "qop", "charset", "algorithm", ""}) {
        const char* value = pairs[key];
        // The end lies one past the added terminator, so a value's closing zero may be that
        // terminator but nothing later.
        if (*value && (value < begin || value + std::strlen(value) >= end))
            std::abort();
    }
    CStringPairs copy(pairs);
    copy = pairs;
    return 0;
}
