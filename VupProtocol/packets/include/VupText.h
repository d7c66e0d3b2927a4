// Text conversions of the Vup wire: byte texts in a code page to and from
// CJuxString, screen-name normalisation and the entity escaping of the XML
// carried inside extended-status messages.
#pragma once

#include "CJuxString.h"

#include <windows.h>

#include <string>

namespace VupText {

constexpr int CodePageUtf8 = 65001;
constexpr int CodePageCyrillic = 1251;
constexpr int CodePageAnsi = 0;

// Exactly length bytes (zeros included) converted from the code page.
CJuxString Decode(const BYTE* data, int length, int codePage);
// The text converted to the code page, without a terminator.
std::string Encode(const CJuxString& text, int codePage);
// The UTF-16 units of the text.
std::u16string Units(const CJuxString& text);
CJuxString FromUnits(const std::u16string& units);
CJuxString FromAscii(const char* text);

// Every space removed, then lower-cased: the form screen names are kept in.
CJuxString NormalizeScreenName(const CJuxString& name);

// &, <, >, ' and " as entities.
std::string EscapeXml(const std::string& text);
// The five entities and numeric references back to characters; anything
// else is left as it stands.
std::string UnescapeXml(const std::string& text);

// The text between the first `open` and the first `close` after it, or
// nothing when either is missing.
bool Between(const std::string& text, const std::string& open, const std::string& close, std::string& out);

}  // namespace VupText
