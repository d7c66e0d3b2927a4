// UTF-8 and UTF-16 conversion for text exchanged with the desktop.
#pragma once

#include <string>

namespace jux::display {

std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace jux::display
