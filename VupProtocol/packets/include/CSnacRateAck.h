// 01/08: acknowledges the rate classes of a 01/07 reply, under its request id.
#pragma once

#include "CSnacPacket.h"

#include <vector>

class CSnacRateInfo;

class CSnacRateAck : public CSnacPacket {
public:
    CSnacRateAck(const CSnacRateInfo& info, WORD sequence);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    std::vector<int> m_classIds;
};
