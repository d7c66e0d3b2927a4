// The server's channel-1 hello: data length 4, the value 1.
#pragma once

#include "CFlapPacket.h"

class CFlapServerHello : public CFlapPacket {
public:
    CFlapServerHello() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // 10 for a hello, else 0. The channel is left to the caller's dispatch.
    int Unpack(const BYTE* data, int length) override;
};
