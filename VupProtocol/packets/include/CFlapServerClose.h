// The server's channel-4 sign-off frame: TLV 8 an error code, TLV 9 a reason.
#pragma once

#include "CFlapPacket.h"
#include "CJuxString.h"
#include "CTLVCol.h"

class CFlapServerClose : public CFlapPacket {
public:
    CFlapServerClose() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    WORD GetErrorCode() const;
    WORD GetReasonCode() const;
    CJuxString GetErrorText() const;
    CJuxString GetReasonText() const;
    const CTLVCol& GetTLVs() const { return m_tlvs; }

private:
    CTLVCol m_tlvs;
};
