/*
 * Decodes the 0x00DC meta reply, whose fields are read strictly in wire order, into a Fields
 * record.
 */
#include "CMetaMoreInfo.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaMoreInfo::Unpack(const BYTE* data, int length)
{
    m_fields = Fields();
    CPacketReader r(nullptr, 0);
    int begin = BeginFields(data, length, 0x00DC, r);
    if (begin >= 0)
        return begin;
    Fields f;
    f.age = r.U16LE();
    f.gender = r.U8();
    // A failed string only clears ok here and the number reads after it still run; their values go
    // to the local f, which is dropped unless everything succeeded.
    bool ok = VupMeta::ReadString(r, f.homepage, true);
    f.birthYear = r.U16LE();
    f.birthMonth = r.U8();
    f.birthDay = r.U8();
    f.language1 = r.U8();
    f.language2 = r.U8();
    f.language3 = r.U8();
    r.Skip(2);
    ok = ok && VupMeta::ReadString(r, f.city, true) && VupMeta::ReadString(r, f.state, true);
    f.country = r.U16LE();
    f.maritalStatus = r.U8();
    r.Skip(4);
    ok = ok && VupMeta::ReadString(r, f.localizationId, true);
    r.Skip(8);
    ok = ok && VupMeta::ReadString(r, f.localizationEmail, true);
    if (!ok || !r.Ok())
        return 0;
    m_fields = f;
    return r.Position();
}
