/*
 * Packs SNAC 0x0004/0x0002, the settings for a message channel: flags, size limit, warning limits
 * and minimum interval.
 */
#include "CSnacIcbmParams.h"

#include "CPacketWriter.h"

// Of the length 26, 16 bytes are the body that Pack() writes: six words, counting the trailing
// zero, and one double word.
CSnacIcbmParams::CSnacIcbmParams(WORD sequence, DWORD requestId, WORD channel, DWORD flags, WORD maxMessageSize,
                                 WORD maxSenderWarning, WORD maxReceiverWarning, WORD minInterval)
    : CSnacPacket(sequence, 26, 0x0004, 0x0002, 0, requestId), m_icbmChannel(channel), m_icbmFlags(flags),
      m_maxMessageSize(maxMessageSize), m_maxSenderWarning(maxSenderWarning),
      m_maxReceiverWarning(maxReceiverWarning), m_minInterval(minInterval)
{
}

int CSnacIcbmParams::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16(m_icbmChannel);
    w.U32(m_icbmFlags);
    w.U16(m_maxMessageSize);
    w.U16(m_maxSenderWarning);
    w.U16(m_maxReceiverWarning);
    w.U16(m_minInterval);
    w.U16(0);
    return PackCommand(buffer, w);
}
