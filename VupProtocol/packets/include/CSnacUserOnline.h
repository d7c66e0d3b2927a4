// 03/0B and 03/0C: a contact's user information (online, status or
// capabilities changed; or gone offline).
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"
#include "CTLVCol.h"

class CSnacUserOnline : public CSnacPacket {
public:
    static constexpr WORD StatusOnline = 0x0000;
    static constexpr WORD StatusAway = 0x0001;

    CSnacUserOnline() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // Reads up to the announced number of TLVs; 0, keeping nothing, when the
    // name or a TLV runs past the frame.
    int Unpack(const BYTE* data, int length) override;

    const CJuxString& GetScreenName() const { return m_screenName; }
    WORD GetWarningLevel() const { return m_warningLevel; }
    const CTLVCol& GetTLVs() const { return m_tlvs; }
    // The OSCAR status word as on the wire: the low half of TLV 6, or away
    // when only the user class (TLV 1) says so, else online.
    WORD GetStatus() const;

private:
    CJuxString m_screenName;
    WORD m_warningLevel = 0;
    CTLVCol m_tlvs;
};
