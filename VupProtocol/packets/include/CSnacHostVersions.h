// 01/18: the family versions the server confirms.
#pragma once

#include "CSnacPacket.h"
#include "FamilyVersion.h"

#include <vector>

// Collects the confirmed family and version pairs from one received frame; GetVersions refers to
// the member itself, so copy the list to outlive the packet.
class CSnacHostVersions : public CSnacPacket {
public:
    CSnacHostVersions() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    const std::vector<FamilyVersion>& GetVersions() const { return m_versions; }

private:
    std::vector<FamilyVersion> m_versions;
};
