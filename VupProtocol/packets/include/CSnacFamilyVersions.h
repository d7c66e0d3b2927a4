// 01/17: the family versions the client wants, in the order added.
#pragma once

#include "CSnacPacket.h"
#include "FamilyVersion.h"

#include <vector>

class CSnacFamilyVersions : public CSnacPacket {
public:
    CSnacFamilyVersions(WORD sequence, DWORD requestId);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

    void AddFamily(WORD family, WORD version);

private:
    std::vector<FamilyVersion> m_versions;
};
