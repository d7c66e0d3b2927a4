// Channel 1 frame that opens the session on the service server: version 1
// and TLV 6 with the login reply's cookie.
#pragma once

#include "CFlapPacket.h"

#include <vector>

class CSnacLoginReply;

class CFlapLoginCookie : public CFlapPacket {
public:
    CFlapLoginCookie(WORD sequence, const CSnacLoginReply& reply);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    std::vector<BYTE> m_cookie;
};
