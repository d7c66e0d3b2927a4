// 01/1E: sets the client's status. The status word is the OSCAR value as it
// stands on the wire (0x0001 away, ...), written big-endian after the flags.
#pragma once

#include "CSnacPacket.h"

class CSnacSetStatus : public CSnacPacket {
public:
    // The connection cookie of the direct-connection block; no direct
    // connections are ever opened, so one fixed value serves.
    static constexpr DWORD DirectConnectionCookie = 0x4A755821;

    CSnacSetStatus(WORD sequence, DWORD requestId, WORD statusFlags, WORD statusWord,
                   bool withConnectionInfo = true);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    WORD m_statusFlags;
    WORD m_statusWord;
    bool m_withConnectionInfo;
};
