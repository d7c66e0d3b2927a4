// Base64 of RFC 4648: standard alphabet, "=" padding, no line breaks.
#pragma once

#include <windows.h>

class CBase64 {
public:
    // Characters Encode writes for n bytes.
    static int EncodedLength(int n) { return n > 0 ? (n + 2) / 3 * 4 : 0; }
    // Writes EncodedLength(n) characters to out.
    static void Encode(const unsigned char* data, int n, WCHAR* out);

    // Decodes `count` units (a 0 unit ends the text early). CR and LF are
    // skipped anywhere; decoding stops after a quantum padded with "=".
    // Returns a new block (freed with delete[]) and its size in `size`, or null
    // for malformed text: a character outside the alphabet, a blank, or a
    // text that ends inside a quantum.
    static unsigned char* Decode(const WCHAR* units, int count, int& size);
};
