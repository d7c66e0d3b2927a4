// 13/18: asks a contact for authorization, with a request text.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacAuthRequest : public CSnacPacket {
public:
    CSnacAuthRequest(WORD sequence, DWORD requestId, const CJuxString& screenName, const CJuxString& text);
    // 0 when the name is over 255 bytes or the text does not fit.
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    CJuxString m_screenName;
    CJuxString m_text;
};
