// Little-endian pieces of the extension family's requests and replies.
#pragma once

#include "CJuxString.h"

#include <windows.h>

#include <string>

class CPacketReader;
class CPacketWriter;

namespace VupMeta {

// TLV (LE type and length) holding a string: LE length s + 1, the s bytes and
// a zero. False when the string is too long for its length fields.
bool WriteStringTlv(CPacketWriter& w, WORD type, const std::string& bytes);
// TLV holding a category, then the keywords as such a string.
bool WriteCategoryTlv(CPacketWriter& w, WORD type, WORD category, const std::string& keywords);

// A reply string: LE length n and n bytes in code page 1251. With keepZero
// all n bytes are converted (the terminating zero becomes a final unit),
// else n - 1. False when it runs past the reader's end.
bool ReadString(CPacketReader& r, CJuxString& out, bool keepZero);

}  // namespace VupMeta
