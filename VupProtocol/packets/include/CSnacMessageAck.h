// 04/0B: acknowledges a received channel-2 text, echoing its cookie and
// message sequence.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacMessageAck : public CSnacPacket {
public:
    CSnacMessageAck(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2, const CJuxString& screenName,
                    WORD messageSequence);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    DWORD m_cookie1;
    DWORD m_cookie2;
    CJuxString m_screenName;
    WORD m_messageSequence;
};
