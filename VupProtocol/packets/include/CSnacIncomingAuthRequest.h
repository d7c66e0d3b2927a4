// 13/19: a contact asks for our authorization.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacIncomingAuthRequest : public CSnacPacket {
public:
    CSnacIncomingAuthRequest() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // 0 when the name or the text runs past the frame.
    int Unpack(const BYTE* data, int length) override;

    const CJuxString& GetScreenName() const { return m_screenName; }
    const CJuxString& GetText() const { return m_text; }

private:
    CJuxString m_screenName;
    CJuxString m_text;
};
