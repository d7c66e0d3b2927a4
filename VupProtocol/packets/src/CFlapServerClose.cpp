/*
 * Keeps the TLVs of a channel 4 frame; the getters look the codes up in them on each call and
 * CVupTexts turns the codes into texts.
 */
#include "CFlapServerClose.h"

#include "CVupTexts.h"
#include "VupTlv.h"

int CFlapServerClose::Unpack(const BYTE* data, int length)
{
    // Emptied first, so after a failed parse the getters give 0 instead of an earlier frame's
    // codes.
    m_tlvs = CTLVCol();
    if (!CFlapPacket::Unpack(data, length) || m_channel != 4)
        return 0;
    int used = VupTlv::Parse(m_tlvs, data + HeaderSize, length - HeaderSize);
    return HeaderSize + used;
}

WORD CFlapServerClose::GetErrorCode() const
{
    return VupTlv::Word(m_tlvs, 0x0008);
}

WORD CFlapServerClose::GetReasonCode() const
{
    return VupTlv::Word(m_tlvs, 0x0009);
}

CJuxString CFlapServerClose::GetErrorText() const
{
    return CVupTexts::LoginErrorText(GetErrorCode());
}

CJuxString CFlapServerClose::GetReasonText() const
{
    return CVupTexts::CloseReasonText(GetReasonCode());
}
