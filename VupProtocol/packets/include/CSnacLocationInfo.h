// 02/04: the client's capability list in TLV 5: the long list of the
// start-up exchange, or the short list, optionally with one extended-status
// capability at its end.
#pragma once

#include "Capability.h"
#include "CSnacPacket.h"

class CSnacLocationInfo : public CSnacPacket {
public:
    // The short list plus this extended status.
    CSnacLocationInfo(WORD sequence, DWORD requestId, const Capability& xStatus);
    // The long list, or the short list without extended status when 0.
    CSnacLocationInfo(WORD sequence, DWORD requestId, int longList);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    int m_longList;
    Capability m_xStatus;
    bool m_hasXStatus;
};
