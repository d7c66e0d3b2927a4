#include "CCodePageText.h"

#include <cstdlib>
#include <new>

WCHAR* CCodePageText::ToUnits(const unsigned char* bytes, int length, int codePage, int& count)
{
    count = 0;
    if (!bytes || length <= 0)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(bytes);
    // UTF-8 and the single-byte code pages never yield more units than bytes,
    // so one pass into a block of `length` units does; otherwise measure first.
    int capacity = length;
    auto* units = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (static_cast<size_t>(capacity) + 1)));
    if (!units)
        return nullptr;
    int got = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, units, capacity);
    if (got <= 0) {
        capacity = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, nullptr, 0);
        auto* bigger = capacity > length
                           ? static_cast<WCHAR*>(std::realloc(units, sizeof(WCHAR) * (static_cast<size_t>(capacity) + 1)))
                           : nullptr;
        if (!bigger) {
            std::free(units);
            return nullptr;
        }
        units = bigger;
        got = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, units, capacity);
        if (got <= 0) {
            std::free(units);
            return nullptr;
        }
    }
    if (got < capacity) {
        auto* exact = static_cast<WCHAR*>(std::realloc(units, sizeof(WCHAR) * (static_cast<size_t>(got) + 1)));
        if (exact)
            units = exact;
    }
    units[got] = 0;
    count = got;
    return units;
}

unsigned char* CCodePageText::ToBytes(const WCHAR* units, int count, int codePage)
{
    int needed = 0;
    if (count > 0) {
        needed = WideCharToMultiByte(static_cast<UINT>(codePage), 0, units, count, nullptr, 0, nullptr, nullptr);
        if (needed <= 0)
            return nullptr;
    }
    auto* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(needed) + 1];
    if (!bytes)
        return nullptr;
    if (needed > 0 &&
        WideCharToMultiByte(static_cast<UINT>(codePage), 0, units, count, reinterpret_cast<char*>(bytes), needed,
                            nullptr, nullptr) != needed) {
        delete[] bytes;
        return nullptr;
    }
    bytes[needed] = 0;
    return bytes;
}
