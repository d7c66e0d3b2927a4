/*
 * Asks for the full information on one number, with PackMeta putting the request header before the
 * command data.
 */
#include "CMetaFullInfoRequest.h"

#include "CPacketWriter.h"

// 16 is the bare inner length 10 plus the 2-byte 0x04D0 and the 4-byte number.
CMetaFullInfoRequest::CMetaFullInfoRequest(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                                           DWORD number)
    : CSnacMetaRequest(sequence, requestId, 16, ownerNumber, MetaCommand, metaSequence), m_number(number)
{
}

int CMetaFullInfoRequest::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16LE(0x04D0);
    w.U32LE(m_number);
    return PackMeta(buffer, w);
}
