/*
 * Decodes the 0x00E6 meta reply, a single string, leaving the stored text empty when the reply
 * reports failure or is malformed.
 */
#include "CMetaNotesInfo.h"

#include "CPacketReader.h"
#include "VupMeta.h"

int CMetaNotesInfo::Unpack(const BYTE* data, int length)
{
    m_about = CJuxString();
    CPacketReader r(nullptr, 0);
    int begin = BeginFields(data, length, 0x00E6, r);
    if (begin >= 0)
        return begin;
    CJuxString about;
    if (!VupMeta::ReadString(r, about, true))
        return 0;
    m_about = about;
    return r.Position();
}
