/*
 * Cuts UTF-16 input at its length or first zero, null counting as empty, before the jux converters
 * run.
 */
#include "WideText.h"

#include "jux/Utf8.h"

namespace jux::net {

std::string ToUtf8(LPCWSTR text, size_t length)
{
    size_t n = 0;
    while (text != nullptr && n < length && text[n] != 0) {
        ++n;
    }
    return jux::ToUtf8(text, n);
}

std::u16string FromUtf8(const std::string& text)
{
    return jux::FromUtf8(text);
}

}  // namespace jux::net
