#include "CCodePageText.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kUtf8 = 65001;

WCHAR* Resize(WCHAR* units, int count)
{
    return static_cast<WCHAR*>(std::realloc(units, sizeof(WCHAR) * (static_cast<size_t>(count) + 1)));
}

// Set top bits of the bytes of a word, counted.
size_t TopBits(uint64_t bits)
{
    return static_cast<size_t>(((bits >> 7) * 0x0101010101010101ull) >> 56);
}

// Units that the text gives when it is well-formed UTF-8: a unit for every
// byte but continuation bytes, and a second one for every 4-byte lead.
// Eight bytes at a time.
int WellFormedUtf8Units(const unsigned char* bytes, int length)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const size_t n = static_cast<size_t>(length);
    size_t units = n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        const uint64_t continuation = word & ~(word << 1) & kHigh;  // 10xxxxxx
        const uint64_t fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & kHigh;  // 1111xxxx
        units = units - TopBits(continuation) + TopBits(fourByteLead);
    }
    for (; i < n; ++i) {
        units -= (bytes[i] & 0xC0) == 0x80 ? 1 : 0;
        units += bytes[i] >= 0xF0 ? 1 : 0;
    }
    return units > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(units);
}

}  // namespace

WCHAR* CCodePageText::ToUnits(const unsigned char* bytes, int length, int codePage, int& count)
{
    count = 0;
    if (!bytes || length <= 0)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(bytes);
    const auto page = static_cast<UINT>(codePage);
    // The block is sized from the input and written in one pass: one unit a
    // byte in the single-byte code pages, the count of well-formed UTF-8
    // otherwise. Only ill-formed UTF-8 that needs more is measured first.
    int capacity = codePage == kUtf8 ? WellFormedUtf8Units(bytes, length) : length;
    WCHAR* units = nullptr;
    int got = 0;
    if (capacity > 0) {
        units = Resize(nullptr, capacity);
        if (!units)
            return nullptr;
        got = MultiByteToWideChar(page, 0, text, length, units, capacity);
    }
    if (got <= 0) {
        const int needed = MultiByteToWideChar(page, 0, text, length, nullptr, 0);
        WCHAR* bigger = needed > capacity ? Resize(units, needed) : nullptr;
        if (!bigger) {
            std::free(units);
            return nullptr;
        }
        units = bigger;
        capacity = needed;
        got = MultiByteToWideChar(page, 0, text, length, units, capacity);
        if (got <= 0) {
            std::free(units);
            return nullptr;
        }
    }
    if (got < capacity) {
        if (WCHAR* exact = Resize(units, got))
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
