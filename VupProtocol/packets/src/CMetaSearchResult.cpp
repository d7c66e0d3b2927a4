/*
 * Decodes one found user from a search reply, where the subtype tells whether more follow: 0x01AE
 * marks the last record, 0x01A4 does not.
 */
#include "CMetaSearchResult.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaSearchResult::Unpack(const BYTE* data, int length)
{
    m_user = FoundUser();
    m_last = false;
    CPacketReader r = ReplyData(data, length);
    WORD subtype = r.U16LE();
    BYTE result = r.U8();
    if (!r.Ok() || (subtype != 0x01A4 && subtype != 0x01AE))
        return 0;
    const bool last = subtype == 0x01AE;
    // An empty result is still a valid reply: m_user stays blank, and the nonzero position sets it
    // apart from a parse failure.
    if (result == 0x14 || result == 0x32) {
        m_last = last;
        return r.Position();  // nobody found
    }
    if (result != 0x0A)
        return 0;
    FoundUser user;
    r.Skip(2);  // record length
    user.number = r.U32LE();
    bool ok = true;
    for (CJuxString* s : {&user.nickname, &user.firstName, &user.lastName, &user.email})
        ok = ok && VupMeta::ReadString(r, *s, false);
    user.authorization = r.U8();
    user.status = r.U16LE();
    user.gender = r.U8();
    user.age = r.U16LE();
    if (!ok || !r.Ok())
        return 0;
    m_user = user;
    m_last = last;
    return r.Position();
}
