/*
 * Packs SNAC 0x0013/0x0018, a request for authorization made of a screen name and a text, both in
 * UTF-8.
 */
#include "CSnacAuthRequest.h"

#include "CPacketWriter.h"
#include "VupText.h"

CSnacAuthRequest::CSnacAuthRequest(WORD sequence, DWORD requestId, const CJuxString& screenName,
                                   const CJuxString& text)
    : CSnacPacket(sequence, 0, 0x0013, 0x0018, 0, requestId), m_screenName(screenName), m_text(text)
{
}

int CSnacAuthRequest::Pack(BYTE* buffer)
{
    const std::string name = VupText::Encode(m_screenName, VupText::CodePageUtf8);
    const std::string text = VupText::Encode(m_text, VupText::CodePageUtf8);
    // The limits match the length fields below, one byte for the name and two for the text, and
    // count encoded bytes.
    if (name.size() > 255 || text.size() > 0xFFFF)
        return 0;
    CPacketWriter w;
    w.U8(static_cast<BYTE>(name.size()));
    w.Bytes(name);
    w.U16(static_cast<WORD>(text.size()));
    w.Bytes(text);
    w.U16(0);
    return PackCommand(buffer, w);
}
