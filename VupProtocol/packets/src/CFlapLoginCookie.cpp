/*
 * Sends the cookie of a login reply in a channel 1 frame.
 */
#include "CFlapLoginCookie.h"

#include "CPacketWriter.h"
#include "CSnacLoginReply.h"

// The 8 counts the four-byte value 1 and the TLV's type and length, so a 256-byte cookie gives
// 264.
CFlapLoginCookie::CFlapLoginCookie(WORD sequence, const CSnacLoginReply& reply)
    : CFlapPacket(1, sequence, static_cast<WORD>(8 + reply.GetCookieLength())),
      m_cookie(reply.GetCookie(), reply.GetCookie() + reply.GetCookieLength())
{
}

int CFlapLoginCookie::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.U32(1);
    w.Tlv(0x0006, m_cookie.data(), m_cookie.size());
    return PackFrame(buffer, w);
}
