// 04/06 on ICBM channel 1: a text in code page 1251 or UTF-16BE, stored by
// the server when the recipient is offline.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacPlainMessage : public CSnacPacket {
public:
    CSnacPlainMessage(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2, const CJuxString& screenName,
                      const CJuxString& text, int utf16);
    // 0 when the name or the text is too long for the frame.
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    DWORD m_cookie1;
    DWORD m_cookie2;
    CJuxString m_screenName;
    CJuxString m_text;
    int m_utf16;
};
