/*
 * Packs SNAC 0x0001/0x0017 as the list of family and version pairs collected by AddFamily().
 */
#include "CSnacFamilyVersions.h"

#include "CPacketWriter.h"

CSnacFamilyVersions::CSnacFamilyVersions(WORD sequence, DWORD requestId)
    : CSnacPacket(sequence, 10, 0x0001, 0x0017, 0, requestId)
{
}

void CSnacFamilyVersions::AddFamily(WORD family, WORD version)
{
    m_versions.push_back({family, version});
    // Keeps the length in step with the list: three families give 10 + 4 * 3 = 22.
    m_dataLength = static_cast<WORD>(10 + 4 * m_versions.size());
}

int CSnacFamilyVersions::Pack(BYTE* buffer)
{
    CPacketWriter w;
    for (const FamilyVersion& v : m_versions) {
        w.U16(v.family);
        w.U16(v.version);
    }
    return PackCommand(buffer, w);
}
