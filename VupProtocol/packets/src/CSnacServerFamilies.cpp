/*
 * Collects the 16-bit family numbers from a 0x0001/0x0003 frame; a single leftover byte is not
 * read.
 */
#include "CSnacServerFamilies.h"

#include "CPacketReader.h"

int CSnacServerFamilies::Unpack(const BYTE* data, int length)
{
    m_families.clear();
    int h = UnpackCommand(data, length, 0x0001, 0x0003);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    while (r.Remaining() >= 2)
        m_families.push_back(r.U16());
    return r.Position();
}
