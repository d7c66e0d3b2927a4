// Base64 decoding of arbitrary text, read both as one unit per byte and as
// UTF-16 units; decoded bytes must re-encode to the canonical text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CBase64.h"
#include "CJuxString.h"

// Feeds the same input to the decoder in two forms, then encodes each result and decodes it again,
// aborting if the second decode differs in size. A last pass goes through the string class's own
// decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<WCHAR> bytesAsUnits(data, data + size);
    std::vector<WCHAR> pairs(size / 2);
    // Units are assembled low byte first; an odd last byte is dropped.
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));

    for (const auto* units : {&bytesAsUnits, &pairs}) {
        int decodedSize = 0;
        unsigned char* decoded = CBase64::Decode(units->data(), static_cast<int>(units->size()), decodedSize);
        if (decoded) {
            if (decodedSize < 0 || decodedSize > static_cast<int>(units->size()))
                std::abort();
            CJuxString again = CJuxString::GetBase64EncodedString(decoded, decodedSize);
            int roundSize = 0;
            unsigned char* round = CBase64::Decode(again.GetUnits(), again.GetLength(), roundSize);
            // A null second decode is accepted only when the first one gave zero bytes.
            if (decodedSize > 0 && (!round || roundSize != decodedSize))
                std::abort();
            delete[] round;
            // Both decode results are arrays owned by the caller.
            delete[] decoded;
        }
    }
    CJuxString asText(reinterpret_cast<const unsigned char*>(data), static_cast<int>(size), 65001);
    (void)asText.GetBase64DecodedString();
    return 0;
}
