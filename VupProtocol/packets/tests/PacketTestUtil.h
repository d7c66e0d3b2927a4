// Helpers for byte-exact packet tests.
#pragma once

#include "CFlapPacket.h"
#include "CJuxString.h"

#include <windows.h>

#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// "2A 02 00 01" -> bytes; spaces are ignored.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);
Bytes Ascii(const std::string& text);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes U16(WORD v);
Bytes U32(DWORD v);
Bytes U16LE(WORD v);
Bytes U32LE(DWORD v);
Bytes Tlv(WORD type, const Bytes& value);

// Packs into a 4096-byte buffer and returns exactly the bytes written.
Bytes PackBytes(CFlapPacket& packet);
// A SNAC frame around command data.
Bytes Snac(WORD family, WORD subtype, const Bytes& command, WORD flags = 0, DWORD requestId = 0, WORD sequence = 1);
// The command data of a packed SNAC (after its 16 header bytes).
Bytes CommandOf(const Bytes& frame);

CJuxString Str(const char16_t* text);
std::string Utf8(const CJuxString& text);
