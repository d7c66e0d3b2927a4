/*
 * Parses the basic details of a user into a local copy, which replaces m_fields only once every
 * read has succeeded.
 */
#include "CMetaBasicInfo.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaBasicInfo::Unpack(const BYTE* data, int length)
{
    m_fields = Fields();
    CPacketReader r(nullptr, 0);
    int begin = BeginFields(data, length, 0x00C8, r);
    // A negative value means the fields follow in r; any other is already the final result.
    if (begin >= 0)
        return begin;
    Fields f;
    bool ok = true;
    for (CJuxString* s : {&f.nickname, &f.firstName, &f.lastName, &f.email, &f.homeCity, &f.homeState, &f.homePhone,
                          &f.homeFax, &f.homeAddress, &f.cellPhone, &f.homeZip})
        ok = ok && VupMeta::ReadString(r, *s, true);
    // These reads run even after a string failed; the check below then drops their values.
    f.homeCountry = r.U16LE();
    f.gmtOffset = r.U8();
    f.authorization = r.U8();
    f.webAware = r.U8();
    f.directConnection = r.U8();
    f.publishEmail = r.U8();
    if (!ok || !r.Ok())
        return 0;
    m_fields = f;
    return r.Position();
}
