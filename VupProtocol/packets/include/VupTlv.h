// Reading values out of TLV collections without trusting their lengths.
#pragma once

#include "CTLVCol.h"

#include <windows.h>

#include <string>

namespace VupTlv {

// Appends the TLVs of a big-endian byte stream; returns the bytes taken.
int Parse(CTLVCol& col, const BYTE* data, int length);
// The first TLV of the type, or null.
const CTLV* Find(const CTLVCol& col, WORD type);
// The big-endian 16-bit value at the start of the TLV's value; 0 when the
// TLV is absent or shorter than 2 bytes.
WORD Word(const CTLVCol& col, WORD type);
DWORD Dword(const CTLVCol& col, WORD type);
// The value as raw bytes (empty when absent).
std::string Value(const CTLVCol& col, WORD type);

}  // namespace VupTlv
