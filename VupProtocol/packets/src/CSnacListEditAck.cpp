/*
 * Reads the 16-bit result behind the SNAC header and turns it into text through CVupTexts.
 */
#include "CSnacListEditAck.h"

#include "CPacketReader.h"
#include "CVupTexts.h"

int CSnacListEditAck::Unpack(const BYTE* data, int length)
{
    // A failed parse leaves 0 here, not the result of an earlier frame.
    m_result = 0;
    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    WORD result = r.U16();
    if (!r.Ok())
        return 0;
    m_result = result;
    return r.Position();
}

CJuxString CSnacListEditAck::GetResultText() const
{
    return CVupTexts::ListEditResultText(m_result);
}
