// 13/1A: grants or declines a contact's authorization request.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacAuthReply : public CSnacPacket {
public:
    CSnacAuthReply(WORD sequence, DWORD requestId, const CJuxString& screenName, int granted);
    // 0 when the name is over 255 bytes.
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    CJuxString m_screenName;
    int m_granted;
};
