// UTF-16 <-> UTF-8 for the platform's own calls into Linux libraries (file
// names, font names, host names), through the kernel's code-page tables.
#pragma once

#include <string>

#include "winnls.h"

namespace jux {

inline std::string ToUtf8(const WCHAR* text, size_t length)
{
    std::string out;
    if (text == nullptr || length == 0 || length > 0x3FFFFFFF) {
        return out;
    }
    const int units = static_cast<int>(length);
    int size = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), size, nullptr, nullptr);
    }
    return out;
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
        out.resize(static_cast<size_t>(size));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), size);
    }
    return out;
}

}  // namespace jux
