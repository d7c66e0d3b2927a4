/*
 * Reads the length-prefixed key from SNAC 0x0017/0x0007; m_key is left empty whenever Unpack()
 * returns 0.
 */
#include "CSnacAuthKeyReply.h"

#include "CPacketReader.h"

int CSnacAuthKeyReply::Unpack(const BYTE* data, int length)
{
    m_key.clear();
    int h = UnpackCommand(data, length, 0x0017, 0x0007);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    WORD keyLength = r.U16();
    const BYTE* key = r.Bytes(keyLength);
    if (!r.Ok())
        return 0;
    m_key.assign(key, key + keyLength);
    return r.Position();
}
