/*
 * Reads family and version pairs from SNAC 0x0001/0x0018 until fewer than 4 bytes remain, ignoring
 * a partial pair.
 */
#include "CSnacHostVersions.h"

#include "CPacketReader.h"

int CSnacHostVersions::Unpack(const BYTE* data, int length)
{
    m_versions.clear();
    int h = UnpackCommand(data, length, 0x0001, 0x0018);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    while (r.Remaining() >= 4) {
        FamilyVersion v;
        v.family = r.U16();
        v.version = r.U16();
        m_versions.push_back(v);
    }
    return r.Position();
}
