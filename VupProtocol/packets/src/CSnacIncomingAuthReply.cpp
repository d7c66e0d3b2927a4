/*
 * Decodes an answer to an authorization request: name, granted byte and text, stored together only
 * after the last of them has been read.
 */
#include "CSnacIncomingAuthReply.h"

#include "CPacketReader.h"
#include "VupText.h"

int CSnacIncomingAuthReply::Unpack(const BYTE* data, int length)
{
    m_screenName = CJuxString();
    m_granted = 0;
    m_text = CJuxString();
    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    const BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    const BYTE granted = r.U8();
    const WORD textLength = r.U16();
    const BYTE* text = r.Bytes(textLength);
    if (!r.Ok())
        return 0;
    m_screenName = VupText::Decode(name, nameLength, VupText::CodePageUtf8);
    // Kept as received, not reduced to 0 or 1.
    m_granted = granted;
    m_text = VupText::Decode(text, textLength, VupText::CodePageUtf8);
    return r.Position();
}
