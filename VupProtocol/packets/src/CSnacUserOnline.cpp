#include "CSnacUserOnline.h"

#include "CPacker.h"
#include "CPacketReader.h"
#include "VupText.h"
#include "VupTlv.h"

namespace {

// A screen name starts with a letter; a number with a digit.
bool IsScreenName(const CJuxString& name)
{
    if (name.GetLength() == 0 || !name.GetUnits())
        return false;
    const WCHAR c = name.GetUnits()[0];
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

}  // namespace

int CSnacUserOnline::Unpack(const BYTE* data, int length)
{
    m_screenName = CJuxString();
    m_warningLevel = 0;
    m_tlvs = CTLVCol();
    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    const BYTE nameLength = r.U8();
    const BYTE* name = r.Bytes(nameLength);
    const WORD warning = r.U16();
    const WORD count = r.U16();
    if (!r.Ok())
        return 0;

    // A TLV cut short by the end of the frame ends the list; the ones before
    // it stay. A TLV that would start in the last 4 bytes is not read.
    CTLVCol tlvs;
    for (int i = 0; i < count && r.Remaining() > 4; ++i) {
        const int start = r.Position();
        r.Skip(2);
        const WORD valueLength = r.U16();
        if (!r.Skip(valueLength))
            break;
        VupTlv::Parse(tlvs, data + start, 4 + valueLength);
    }

    CJuxString screenName = VupText::Decode(name, nameLength, VupText::CodePageUtf8);
    m_screenName = IsScreenName(screenName) ? VupText::NormalizeScreenName(screenName) : screenName;
    m_warningLevel = warning;
    m_tlvs = tlvs;
    return r.Position();
}

WORD CSnacUserOnline::GetStatus() const
{
    const CTLV* status = m_tlvs.GetTLV(0x0006);
    if (status && status->GetDataLength() >= 4 && status->GetData())
        return CPacker::Unpack16(status->GetData() + 2);
    if (VupTlv::Word(m_tlvs, 0x0001) & 0x0020)
        return StatusAway;
    return StatusOnline;
}
