// 01/03: the families the service server offers.
#pragma once

#include "CSnacPacket.h"

#include <vector>

// The list starts empty and only Unpack can fill it, as there is no setter and Pack just defers to
// NoPack.
class CSnacServerFamilies : public CSnacPacket {
public:
    CSnacServerFamilies() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    const std::vector<WORD>& GetFamilies() const { return m_families; }

private:
    std::vector<WORD> m_families;
};
