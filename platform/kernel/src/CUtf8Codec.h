// UTF-8 <-> UTF-16. Ill-formed input becomes U+FFFD: one per maximal
// ill-formed subsequence when decoding, one per lone surrogate when encoding.
// Characters above U+FFFF travel as surrogate pairs.
#pragma once

#include "wintypes.h"

#include <string>

class CUtf8Codec
{
public:
    struct Result {
        size_t count = 0;       // units (or bytes) the whole input needs
        bool invalid = false;   // ill-formed input was replaced
        bool overflow = false;  // dst was too small; count is then partial
    };

    // dst == nullptr only counts; otherwise writes at most cap units.
    static Result Decode(const BYTE* src, size_t len, WCHAR* dst, size_t cap);
    static Result Encode(const WCHAR* src, size_t len, BYTE* dst, size_t cap);

    static std::string ToUtf8(const WCHAR* src, size_t len);
    static std::u16string ToUtf16(const char* src, size_t len);
};
