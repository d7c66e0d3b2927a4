/*
 * Packs a meta search request with the address in string TLV 0x015E, its lengths being worked out
 * beforehand in the constructor.
 */
#include "CMetaSearchByEmail.h"

#include "CPacketWriter.h"
#include "VupMeta.h"
#include "VupText.h"

CMetaSearchByEmail::CMetaSearchByEmail(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                                       const CJuxString& email)
    : CSnacMetaRequest(sequence, requestId, 0, ownerNumber, MetaCommand, metaSequence), m_email(email)
{
    // The size must come from the same ANSI encoding that Pack() uses, not from the character
    // count.
    m_innerLength = static_cast<WORD>(VupText::Encode(email, VupText::CodePageAnsi).size() + 19);
    m_dataLength = static_cast<WORD>(m_innerLength + 14);
}

int CMetaSearchByEmail::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16LE(0x0573);
    if (!VupMeta::WriteStringTlv(w, 0x015E, VupText::Encode(m_email, VupText::CodePageAnsi)))
        return 0;
    return PackMeta(buffer, w);
}
