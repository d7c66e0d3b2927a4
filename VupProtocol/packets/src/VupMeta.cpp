/*
 * Writes little-endian, zero-terminated string fields into a metadata request and reads such
 * strings back from a reply.
 */
#include "VupMeta.h"

#include "CPacketReader.h"
#include "CPacketWriter.h"
#include "VupText.h"

namespace VupMeta {

bool WriteStringTlv(CPacketWriter& w, WORD type, const std::string& bytes)
{
    // The outer length covers the 2-byte inner length, the text and its zero: "abc" gives 6
    // outside and 4 inside. Oversized text fails before any write.
    if (bytes.size() + 3 > 0xFFFF)
        return false;
    w.U16LE(type);
    w.U16LE(static_cast<WORD>(bytes.size() + 3));
    w.U16LE(static_cast<WORD>(bytes.size() + 1));
    w.Bytes(bytes);
    w.U8(0);
    return true;
}

bool WriteCategoryTlv(CPacketWriter& w, WORD type, WORD category, const std::string& keywords)
{
    // Two bytes more than above, for the category.
    if (keywords.size() + 5 > 0xFFFF)
        return false;
    w.U16LE(type);
    w.U16LE(static_cast<WORD>(keywords.size() + 5));
    w.U16LE(category);
    w.U16LE(static_cast<WORD>(keywords.size() + 1));
    w.Bytes(keywords);
    w.U8(0);
    return true;
}

bool ReadString(CPacketReader& r, CJuxString& out, bool keepZero)
{
    const WORD n = r.U16LE();
    const BYTE* bytes = r.Bytes(n);
    if (!r.Ok())
        return false;
    // Drops the terminator; a length of 0 gives -1 and so an empty string.
    const int count = keepZero ? n : n - 1;
    out = count > 0 ? VupText::Decode(bytes, count, VupText::CodePageCyrillic) : CJuxString();
    return true;
}

}  // namespace VupMeta
