// 13/1B: a contact granted or declined our authorization request.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacIncomingAuthReply : public CSnacPacket {
public:
    CSnacIncomingAuthReply() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // 0 when the name, the flag or the text runs past the frame.
    int Unpack(const BYTE* data, int length) override;

    const CJuxString& GetScreenName() const { return m_screenName; }
    BYTE IsGranted() const { return m_granted; }
    const CJuxString& GetText() const { return m_text; }

private:
    CJuxString m_screenName;
    BYTE m_granted = 0;
    CJuxString m_text;
};
