#include "CSnacSetStatus.h"

#include "CPacketWriter.h"

CSnacSetStatus::CSnacSetStatus(WORD sequence, DWORD requestId, WORD statusFlags, WORD statusWord,
                               bool withConnectionInfo)
    : CSnacPacket(sequence, withConnectionInfo ? 71 : 30, 0x0001, 0x001E, 0, requestId),
      m_statusFlags(statusFlags), m_statusWord(statusWord), m_withConnectionInfo(withConnectionInfo)
{
}

int CSnacSetStatus::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U16(0x0006);
    w.U16(4);
    w.U16(m_statusFlags);
    w.U16(m_statusWord);
    w.U16(0x0008);
    w.U16(2);
    w.U16(0);
    if (m_withConnectionInfo) {
        w.U16(0x000C);
        w.U16(37);
        w.U32(0);  // internal address
        w.U32(0);  // port
        w.U8(4);   // connection type
        w.U16(11); // protocol version
        w.U32(DirectConnectionCookie);
        w.U32(0x0000338B);  // web front port
        w.U32(1);           // client features
        w.U32(0);           // last info update
        w.U32(0);           // last extended info update
        w.U32(0);           // last extended status update
        w.U16(0);
    }
    w.U16(0x001F);
    w.U16(2);
    w.U16(0);
    return PackCommand(buffer, w);
}
