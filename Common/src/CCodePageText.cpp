#include "CCodePageText.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr int kUtf8 = 65001;
}

int CCodePageText::DecodeUtf8Fast(const unsigned char* bytes, int length, WCHAR* out, int& written)
{
    int i = 0;
    int w = written;
    while (i < length) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= length) {
            uint64_t block;
            std::memcpy(&block, bytes + i, 8);
            if (block & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                out[w + k] = bytes[i + k];
            i += 8;
            w += 8;
        }
        if (i >= length)
            break;
        const unsigned char b0 = bytes[i];
        if (b0 < 0x80) {
            out[w++] = b0;
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < length && (bytes[i + 1] & 0xC0) == 0x80) {
            out[w++] = static_cast<WCHAR>(((b0 & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else {
            break;
        }
    }
    written = w;
    return i;
}

WCHAR* CCodePageText::ToUnits(const unsigned char* bytes, int length, int codePage, int& count)
{
    count = 0;
    if (!bytes || length <= 0)
        return nullptr;
    if (codePage == kUtf8) {
        // UTF-8 never yields more units than bytes.
        auto* units = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (static_cast<size_t>(length) + 1)));
        if (!units)
            return nullptr;
        int written = 0;
        const int done = DecodeUtf8Fast(bytes, length, units, written);
        if (done < length) {
            const int rest = MultiByteToWideChar(kUtf8, 0, reinterpret_cast<const char*>(bytes + done),
                                                 length - done, units + written, length - written);
            if (rest <= 0) {
                std::free(units);
                return nullptr;
            }
            written += rest;
        }
        if (written < length) {
            auto* exact =
                static_cast<WCHAR*>(std::realloc(units, sizeof(WCHAR) * (static_cast<size_t>(written) + 1)));
            if (exact)
                units = exact;
        }
        units[written] = 0;
        count = written;
        return units;
    }
    const char* text = reinterpret_cast<const char*>(bytes);
    const int needed = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, nullptr, 0);
    if (needed <= 0)
        return nullptr;
    auto* units = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (static_cast<size_t>(needed) + 1)));
    if (!units)
        return nullptr;
    const int got = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, units, needed);
    if (got <= 0) {
        std::free(units);
        return nullptr;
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
