/*
 * Packs a meta search request out of a SearchCriteria. Each criterion that is set adds a TLV,
 * while the online-only flag goes out regardless. If the criteria are missing or a text cannot be
 * written, Pack() returns 0 before the buffer is touched.
 */
#include "CMetaWhitePagesSearch.h"

#include "CPacketWriter.h"
#include "SearchCriteria.h"
#include "VupMeta.h"
#include "VupText.h"

// The object keeps the caller's pointer, so the criteria must outlive the last Pack() call, and
// edits made before it show up in the packet.
CMetaWhitePagesSearch::CMetaWhitePagesSearch(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                                             const SearchCriteria* criteria)
    : CSnacMetaRequest(sequence, requestId, 0, ownerNumber, MetaCommand, metaSequence), m_criteria(criteria)
{
}

int CMetaWhitePagesSearch::Pack(BYTE* buffer)
{
    if (!m_criteria)
        return 0;
    const SearchCriteria& c = *m_criteria;
    auto text = [](const CJuxString& s) { return VupText::Encode(s, VupText::CodePageCyrillic); };
    // Zero and all ones both stand for no choice: a language of 0 or 0xFF adds no TLV.
    auto isSet8 = [](BYTE v) { return v != 0 && v != 0xFF; };
    auto isSet16 = [](WORD v) { return v != 0 && v != 0xFFFF; };

    bool ok = true;
    CPacketWriter w;
    w.U16LE(0x055F);
    const struct {
        WORD type;
        const CJuxString& value;
    } strings[] = {{0x0154, c.nickname}, {0x0140, c.firstName}, {0x014A, c.lastName}, {0x015E, c.email}};
    for (const auto& s : strings) {
        if (s.value.GetLength() > 0)
            ok = ok && VupMeta::WriteStringTlv(w, s.type, text(s.value));
    }
    if (isSet8(c.language)) {
        w.U16LE(0x0186);
        w.U16LE(2);
        w.U16LE(c.language);
    }
    if (isSet8(c.gender)) {
        w.U16LE(0x017C);
        w.U16LE(1);
        w.U8(c.gender);
    }
    // The minimum alone decides whether the range goes out; 18 to 30 gives one 4-byte value
    // holding both bounds.
    if (c.minAge != 0) {
        w.U16LE(0x0168);
        w.U16LE(4);
        w.U16LE(c.minAge);
        w.U16LE(c.maxAge);
    }
    if (isSet8(c.maritalStatus)) {
        w.U16LE(0x033E);
        w.U16LE(1);
        w.U8(c.maritalStatus);
    }
    if (isSet16(c.country)) {
        w.U16LE(0x01A4);
        w.U16LE(2);
        w.U16LE(c.country);
    }
    if (c.city.GetLength() > 0)
        ok = ok && VupMeta::WriteStringTlv(w, 0x0190, text(c.city));
    if (isSet16(c.occupation)) {
        w.U16LE(0x01CC);
        w.U16LE(2);
        w.U16LE(c.occupation);
    }
    const std::string keywords = text(c.keywords);
    const struct {
        WORD type;
        WORD category;
    } categories[] = {{0x01FE, c.affiliationCategory}, {0x01D6, c.pastCategory}, {0x01EA, c.interestsCategory}};
    // The same keywords accompany each category that is set, and without a category they are not
    // sent.
    for (const auto& cat : categories) {
        if (isSet16(cat.category))
            ok = ok && VupMeta::WriteCategoryTlv(w, cat.type, cat.category, keywords);
    }
    w.U16LE(0x0230);
    w.U16LE(1);
    w.U8(c.onlineOnly);
    if (!ok)
        return 0;
    return PackMeta(buffer, w);
}
