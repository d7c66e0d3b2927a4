/*
 * Reads typed values out of a TLV collection, giving zero or an empty string when a value is
 * absent or too short.
 */
#include "VupTlv.h"

#include "CPacker.h"

namespace VupTlv {

int Parse(CTLVCol& col, const BYTE* data, int length)
{
    if (!data || length < 4)
        return 0;
    // Measures only the growth from this call, since col may already hold entries.
    int before = col.GetDataLength();
    col.Unpack(data, length);
    return col.GetDataLength() - before;
}

const CTLV* Find(const CTLVCol& col, WORD type)
{
    return col.GetTLV(type);
}

WORD Word(const CTLVCol& col, WORD type)
{
    const CTLV* tlv = col.GetTLV(type);
    // A returned 0 can mean absent, too short or a real zero; use Find to tell whether the entry
    // exists. Longer values are accepted.
    if (!tlv || tlv->GetDataLength() < 2 || !tlv->GetData())
        return 0;
    return CPacker::Unpack16(tlv->GetData());
}

DWORD Dword(const CTLVCol& col, WORD type)
{
    const CTLV* tlv = col.GetTLV(type);
    if (!tlv || tlv->GetDataLength() < 4 || !tlv->GetData())
        return 0;
    return static_cast<DWORD>(CPacker::Unpack32(tlv->GetData()));
}

std::string Value(const CTLVCol& col, WORD type)
{
    const CTLV* tlv = col.GetTLV(type);
    if (!tlv || !tlv->GetData() || tlv->GetDataLength() == 0)
        return std::string();
    // The explicit length keeps zero bytes inside the value.
    return std::string(reinterpret_cast<const char*>(tlv->GetData()), tlv->GetDataLength());
}

}  // namespace VupTlv
