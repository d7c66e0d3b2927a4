/*
 * Packs the answer to an authorization request, SNAC 0x0013/0x001A, as name, yes-or-no byte and a
 * zero word.
 */
#include "CSnacAuthReply.h"

#include "CPacketWriter.h"
#include "VupText.h"

CSnacAuthReply::CSnacAuthReply(WORD sequence, DWORD requestId, const CJuxString& screenName, int granted)
    : CSnacPacket(sequence, 0, 0x0013, 0x001A, 0, requestId), m_screenName(screenName), m_granted(granted)
{
}

int CSnacAuthReply::Pack(BYTE* buffer)
{
    const std::string name = VupText::Encode(m_screenName, VupText::CodePageUtf8);
    // The name length goes out in one byte and counts UTF-8 bytes, not characters.
    if (name.size() > 255)
        return 0;
    CPacketWriter w;
    w.U8(static_cast<BYTE>(name.size()));
    w.Bytes(name);
    w.U8(m_granted ? 1 : 0);
    w.U16(0);
    return PackCommand(buffer, w);
}
