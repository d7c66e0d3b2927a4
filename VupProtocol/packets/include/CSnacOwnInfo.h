// 01/0F: the server's report of the client's own user information.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"
#include "CTLVCol.h"

class CSnacOwnInfo : public CSnacPacket {
public:
    CSnacOwnInfo() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    const CJuxString& GetScreenName() const { return m_screenName; }
    const CTLVCol& GetTLVs() const { return m_tlvs; }
    // The status word of TLV 6 (after the status flags), as on the wire.
    WORD GetStatus() const;

private:
    CJuxString m_screenName;
    CTLVCol m_tlvs;
};
