// Property bags from arbitrary bytes: no overread, and whatever parses
// serialises to a form that parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CPropertyBag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPropertyBag bag;
    if (bag.Parse(data, static_cast<unsigned>(size)) == 0)
        return 0;
    std::vector<unsigned char> once(bag.GetSerializedSize());
    if (bag.Serialize(once.data(), static_cast<unsigned>(once.size())) != once.size())
        std::abort();
    CPropertyBag again;
    if (!once.empty() && again.Parse(once.data(), static_cast<unsigned>(once.size())) != once.size())
        std::abort();
    std::vector<unsigned char> twice(again.GetSerializedSize());
    again.Serialize(twice.data(), static_cast<unsigned>(twice.size()));
    if (once != twice)
        std::abort();
    for (unsigned i = 0; const CPropertyItem* item = bag.GetAt(i); ++i) {
        (void)item->GetString();
        (void)item->GetDword();
    }
    return 0;
}
