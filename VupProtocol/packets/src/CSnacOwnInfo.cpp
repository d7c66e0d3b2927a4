/*
 * Parses the server's 0x0001/0x000F description of the own account into a screen name and a TLV
 * collection, from which GetStatus later reads the status.
 */
#include "CSnacOwnInfo.h"

#include "CPacker.h"
#include "CPacketReader.h"
#include "VupText.h"
#include "VupTlv.h"

int CSnacOwnInfo::Unpack(const BYTE* data, int length)
{
    m_screenName = CJuxString();
    m_tlvs = CTLVCol();
    int h = UnpackCommand(data, length, 0x0001, 0x000F);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    r.Skip(2);  // warning level
    r.Skip(2);  // TLV count: the frame end bounds the TLVs
    if (!r.Ok())
        return 0;
    m_screenName = VupText::Decode(name, nameLength, VupText::CodePageUtf8);
    VupTlv::Parse(m_tlvs, data + r.Position(), r.Remaining());
    return h + 5 + nameLength;
}

WORD CSnacOwnInfo::GetStatus() const
{
    const CTLV* tlv = m_tlvs.GetTLV(0x0006);
    // The status is the second half of a 4-byte value: 00 00 00 20 gives 0x0020. A missing or
    // shorter TLV counts as 0.
    if (!tlv || tlv->GetDataLength() < 4 || !tlv->GetData())
        return 0;
    return CPacker::Unpack16(tlv->GetData() + 2);
}
