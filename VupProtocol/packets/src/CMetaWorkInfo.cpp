/*
 * Decodes the 0x00D2 meta reply into a Fields record that is stored only after a full read.
 */
#include "CMetaWorkInfo.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaWorkInfo::Unpack(const BYTE* data, int length)
{
    m_fields = Fields();
    CPacketReader r(nullptr, 0);
    int begin = BeginFields(data, length, 0x00D2, r);
    if (begin >= 0)
        return begin;
    Fields f;
    bool ok = true;
    // The list order is the wire order, so moving an entry would put one field's text into
    // another.
    for (CJuxString* s : {&f.city, &f.state, &f.phone, &f.fax, &f.address, &f.zip})
        ok = ok && VupMeta::ReadString(r, *s, true);
    f.country = r.U16LE();
    for (CJuxString* s : {&f.company, &f.department, &f.position})
        ok = ok && VupMeta::ReadString(r, *s, true);
    f.occupation = r.U16LE();
    ok = ok && VupMeta::ReadString(r, f.webPage, true);
    if (!ok || !r.Ok())
        return 0;
    m_fields = f;
    return r.Position();
}
