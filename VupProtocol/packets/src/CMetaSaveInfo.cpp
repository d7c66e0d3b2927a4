/*
 * Builds a meta request holding the word 0x0C3A and a list of TLVs.
 */
#include "CMetaSaveInfo.h"

#include "CPacketWriter.h"

CMetaSaveInfo::CMetaSaveInfo(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                             const CTLVCol& fields)
    : CSnacMetaRequest(sequence, requestId, static_cast<WORD>(fields.GetDataLength() + 12), ownerNumber,
                       MetaCommand, metaSequence),
      m_fields(fields)
{
}

int CMetaSaveInfo::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16LE(0x0C3A);
    // Types and lengths go out little-endian here, unlike those written by Tlv().
    w.TlvCol(m_fields, true);
    return PackMeta(buffer, w);
}
