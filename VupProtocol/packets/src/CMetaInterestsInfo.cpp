/*
 * Decodes the 0x00F0 meta reply into a fixed array of category and text pairs, stored only when
 * the whole list reads well.
 */
#include "CMetaInterestsInfo.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaInterestsInfo::Unpack(const BYTE* data, int length)
{
    m_count = 0;
    for (Interest& i : m_interests)
        i = Interest();
    CPacketReader r(nullptr, 0);
    int begin = BeginFields(data, length, 0x00F0, r);
    if (begin >= 0)
        return begin;
    int count = r.U8();
    // Entries past MaxInterests stay unread, so the returned position then lies before them.
    if (count > MaxInterests)
        count = MaxInterests;
    Interest read[MaxInterests];
    for (int i = 0; i < count; ++i) {
        read[i].category = r.U16LE();
        if (!VupMeta::ReadString(r, read[i].text, true))
            return 0;
    }
    if (!r.Ok())
        return 0;
    m_count = count;
    for (int i = 0; i < count; ++i)
        m_interests[i] = read[i];
    return r.Position();
}
