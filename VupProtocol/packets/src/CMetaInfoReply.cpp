/*
 * Reads the start of a meta information reply and tells a derived reply whether its own field
 * parsing should go on.
 */
#include "CMetaInfoReply.h"

#include "CPacketReader.h"

int CMetaInfoReply::Unpack(const BYTE* data, int length)
{
    static const WORD known[] = {0x00C8, 0x00D2, 0x00DC, 0x00E6, 0x00EB, 0x00F0, 0x00FA, 0x010E};
    m_infoSubtype = 0;
    m_failed = false;
    CPacketReader r = ReplyData(data, length);
    WORD subtype = r.U16LE();
    if (!r.Ok())
        return 0;
    for (WORD k : known) {
        if (k == subtype) {
            m_infoSubtype = subtype;
            return r.Position();
        }
    }
    return 0;
}

// Returns -1 when the fields follow and the reader stands on the first one. Zero means a short
// frame or another subtype, and a positive value is the end of a readable failure reply, so
// callers stop on begin >= 0.
int CMetaInfoReply::BeginFields(const BYTE* data, int length, WORD subtype, CPacketReader& fields)
{
    m_infoSubtype = 0;
    m_failed = false;
    fields = ReplyData(data, length);
    WORD own = fields.U16LE();
    if (!fields.Ok() || own != subtype)
        return 0;
    m_infoSubtype = own;
    BYTE result = fields.U8();
    if (!fields.Ok())
        return 0;
    if (result != Success) {
        m_failed = true;
        return fields.Position();
    }
    return -1;
}
