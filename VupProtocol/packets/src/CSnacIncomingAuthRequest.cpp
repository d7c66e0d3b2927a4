/*
 * Decodes another user's authorization request, a screen name and a text, both length-prefixed
 * UTF-8.
 */
#include "CSnacIncomingAuthRequest.h"

#include "CPacketReader.h"
#include "VupText.h"

int CSnacIncomingAuthRequest::Unpack(const BYTE* data, int length)
{
    m_screenName = CJuxString();
    m_text = CJuxString();
    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    const BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    const WORD textLength = r.U16();
    const BYTE* text = r.Bytes(textLength);
    // One check is enough because a failed reader stays failed, so name and text both lie within
    // the frame past this point.
    if (!r.Ok())
        return 0;
    m_screenName = VupText::Decode(name, nameLength, VupText::CodePageUtf8);
    m_text = VupText::Decode(text, textLength, VupText::CodePageUtf8);
    return r.Position();
}
