// Base64 between byte strings, over the shared library's coder.
#pragma once

#include <string>

namespace Base64Text {

std::string Encode(const std::string& bytes);
// False for malformed text.
bool Decode(const std::string& text, std::string& bytes);

}  // namespace Base64Text
