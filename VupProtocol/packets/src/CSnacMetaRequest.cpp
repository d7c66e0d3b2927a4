/*
 * Wraps command data in TLV 0x0001 with a little-endian inner header; PackMeta does the work, and
 * Pack calls it with no data.
 */
#include "CSnacMetaRequest.h"

#include "CPacketWriter.h"

// 14 is the 10-byte SNAC header plus the 4-byte TLV header.
CSnacMetaRequest::CSnacMetaRequest(WORD sequence, DWORD requestId, WORD innerLength, DWORD ownerNumber, WORD command,
                                   WORD metaSequence)
    : CSnacPacket(sequence, static_cast<WORD>(innerLength + 14), 0x0015, 0x0002, 0, requestId),
      m_innerLength(innerLength), m_ownerNumber(ownerNumber), m_command(command), m_metaSequence(metaSequence)
{
}

int CSnacMetaRequest::Pack(BYTE* buffer)
{
    return PackMeta(buffer, CPacketWriter());
}

int CSnacMetaRequest::PackMeta(BYTE* buffer, const CPacketWriter& commandData)
{
    // 10 covers the inner length, owner number, command and sequence.
    const size_t inner = 10 + commandData.Size();
    if (inner > 0xFFFF)
        return 0;
    m_innerLength = static_cast<WORD>(inner);
    CPacketWriter w;
    w.U16(0x0001);
    w.U16(m_innerLength);
    // The inner length does not count its own two bytes: 6 bytes of data give 16 outside and 14
    // here.
    w.U16LE(static_cast<WORD>(m_innerLength - 2));
    w.U32LE(m_ownerNumber);
    w.U16LE(m_command);
    w.U16LE(m_metaSequence);
    w.Bytes(commandData.Data(), commandData.Size());
    return PackCommand(buffer, w);
}
