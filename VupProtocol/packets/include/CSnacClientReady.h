// 01/02: the client is ready; one row per family it uses.
#pragma once

#include "CSnacPacket.h"

class CSnacClientReady : public CSnacPacket {
public:
    CSnacClientReady(WORD sequence, DWORD requestId);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }
};
