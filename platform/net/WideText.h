// UTF-16 <-> UTF-8 for the platform's network calls.
#pragma once

#include "wintypes.h"

#include <string>

namespace jux::net {

std::string ToUtf8(LPCWSTR text, size_t length = static_cast<size_t>(-1));
std::u16string FromUtf8(const std::string& text);

}  // namespace jux::net
