// A single-byte code page: bytes below 0x80 are ASCII, the upper half comes
// from a table of 128 UTF-16 units. Every byte maps to a unit, so decoding
// never fails; encoding a unit the page lacks reports false.
#pragma once

#include "wintypes.h"

#include <array>
#include <utility>

class CSingleByteCodePage
{
public:
    // The page for a code page number, or nullptr (UTF-8 and unknown pages).
    static const CSingleByteCodePage* ForCodePage(UINT codePage);

    WCHAR ToWide(BYTE b) const { return b < 0x80 ? static_cast<WCHAR>(b) : m_high[b - 0x80]; }
    bool FromWide(WCHAR ch, BYTE* out) const;

private:
    explicit CSingleByteCodePage(const std::array<WCHAR, 128>& high);

    std::array<WCHAR, 128> m_high;
    // (unit, byte) for the upper half, sorted by unit.
    std::array<std::pair<WCHAR, BYTE>, 128> m_reverse;
};
