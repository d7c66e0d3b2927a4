/*
 * Packs a meta search request that carries one account number in a little-endian TLV.
 */
#include "CMetaSearchByUin.h"

#include "CPacketWriter.h"

// Ten of the 20 bytes given as length are the body that Pack() writes: 2 + 2 + 2 + 4.
CMetaSearchByUin::CMetaSearchByUin(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                                   DWORD number)
    : CSnacMetaRequest(sequence, requestId, 20, ownerNumber, MetaCommand, metaSequence), m_number(number)
{
}

int CMetaSearchByUin::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16LE(0x0569);
    w.U16LE(0x0136);
    w.U16LE(4);
    w.U32LE(m_number);
    return PackMeta(buffer, w);
}
