// TLV stream parsing: whatever is accepted re-serialises to the same prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CTLVCol.h"

// Parses the input as a TLV collection, compares its serialised form with the consumed bytes, then
// looks up each type found and parses a single TLV.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTLVCol col;
    const int length = static_cast<int>(size);
    const int parsed = col.Unpack(data, length);
    if (parsed < 0 || parsed > length)
        std::abort();
    if (parsed > 0) {
        // The returned array belongs to the caller, hence the delete[] below.
        unsigned char* buffer = col.GetBuffer(0);
        if (!buffer || std::memcmp(buffer, data, static_cast<size_t>(parsed)) != 0)
            std::abort();
        delete[] buffer;
    }
    for (const CTLV& item : col)
        (void)col.GetTLV(item.GetType());
    CTLV single;
    (void)single.Parse(data, length);
    return 0;
}
