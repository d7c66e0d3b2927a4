// 01/06: asks for the rate classes. No command data.
#pragma once

#include "CSnacPacket.h"

class CSnacRateRequest : public CSnacPacket {
public:
    CSnacRateRequest(WORD sequence, DWORD requestId) : CSnacPacket(sequence, 10, 0x0001, 0x0006, 0, requestId) {}
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }
};
