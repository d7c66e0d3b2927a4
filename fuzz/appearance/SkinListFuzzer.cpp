// Any bytes as the skin list stored in the settings: loaded without
// overreading; the list serialises to a form that loads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CSkinList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto reader = [](const CJuxString&, COLORREF colors[21]) {
        for (int i = 0; i < 21; ++i)
            colors[i] = static_cast<COLORREF>(i);
        return true;
    };
    CSkinList list;
    list.Load(data, static_cast<unsigned>(size), reader);
    std::vector<unsigned char> once = list.Serialize();
    CSkinList again;
    again.Load(once.data(), static_cast<unsigned>(once.size()), reader);
    if (again.GetCount() != list.GetCount() || again.Serialize() != once)
        std::abort();
    return 0;
}
