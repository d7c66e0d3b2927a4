// Bytes as the contents of a lookup file: little-endian units into a table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "LookupTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    LookupTable table;
    ParseLookupText(units.data(), units.size(), table);
    for (const auto& entry : table)
        CodeText(table, entry.first);
    return 0;
}
