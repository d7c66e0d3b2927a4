// UTF-16 <-> UTF-8 for the platform's own calls into Linux libraries (file
// names, font names, host names), through the kernel's code-page tables.
#pragma once

#include <string>

#include "winnls.h"

namespace jux {

// Converts in two passes: the first call only measures, the second fills a string of that size.
// Null, empty or overlong input and a failed measurement all give an empty string, so a caller
// cannot tell them apart.
inline std::string ToUtf8(const WCHAR* text, size_t length)
{
    std::string out;
    if (text == nullptr || length == 0 || length > 0x3FFFFFFF) {
        return out;
    }
    // The limit above keeps this narrowing to int from overflowing.
    const int units = static_cast<int>(length);
    // An explicit length means embedded nulls are converted too and no terminator is counted in
    // size.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), size, nullptr, nullptr);
    }
    return out;
}

// One code point (below 0x110000) appended as UTF-8.
inline void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, splits into 0x2, 0x02 and 0x2C and comes out as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    if (text.empty() || text.size() > 0x3FFFFFFF) {
        return out;
    }
    const int bytes = static_cast<int>(text.size());
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (size > 0) {
        // The size is in UTF-16 units, so a character above U+FFFF takes two.
        out.resize(static_cast<size_t>(size));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), size);
    }
    return out;
}

}  // namespace jux
