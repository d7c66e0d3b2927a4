/*
 * Acknowledges a received message with a 0x0004/0x000B command that carries the given cookies and
 * message sequence, followed by a fixed 17-byte tail.
 */
#include "CSnacMessageAck.h"

#include "CPacketWriter.h"
#include "VupIcbm.h"

CSnacMessageAck::CSnacMessageAck(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2,
                                 const CJuxString& screenName, WORD messageSequence)
    : CSnacPacket(sequence, 0, 0x0004, 0x000B, 0, requestId), m_cookie1(cookie1), m_cookie2(cookie2),
      m_screenName(screenName), m_messageSequence(messageSequence)
{
}

int CSnacMessageAck::Pack(BYTE* buffer)
{
    CPacketWriter w;
    // A refused header returns 0 before anything reaches buffer, so the caller has nothing to
    // send.
    if (!VupIcbm::WriteHeader(w, m_cookie1, m_cookie2, 2, m_screenName))
        return 0;
    VupIcbm::WriteAckBlocks(w, m_messageSequence);
    const BYTE message[9] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    w.Bytes(message, sizeof(message));
    w.U32(0);
    w.U32(0x00FFFFFF);
    return PackCommand(buffer, w);
}
