// Conversion between byte text in a code page and UTF-16 units over the
// platform's converters, into blocks that CJuxString owns.
#pragma once

#include <windows.h>

class CCodePageText {
public:
    // New malloc block of `count` units and a 0 terminator (null when count
    // is 0), or null with count 0 when the conversion or allocation fails.
    static WCHAR* ToUnits(const unsigned char* bytes, int length, int codePage, int& count);
    // New 0-terminated block (delete[]), null on failure.
    static unsigned char* ToBytes(const WCHAR* units, int count, int codePage);
};
