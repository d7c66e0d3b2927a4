// 04/06 on ICBM channel 2: a server-relayed text (code page 1251 or UTF-8),
// or, with a nonzero transaction number, the query for a contact's extended
// status.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

#include <string>

class IVupAccountContext;

class CSnacRelayMessage : public CSnacPacket {
public:
    // The UTF-8 capability as braced text, sent after a UTF-8 text.
    static constexpr const char* Utf8GuidText = "{0946134E-4C7F-11D1-8222-444553540000}";

    CSnacRelayMessage(const IVupAccountContext& account, WORD sequence, DWORD requestId, DWORD cookie1,
                      DWORD cookie2, const CJuxString& screenName, const CJuxString& text, int utf8,
                      int transaction);
    // 0 when the name or the text is too long for the frame.
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

    // The query XML for a transaction number and the asking account's number.
    static std::string QueryXml(int transaction, const std::string& ownNumber);

private:
    CJuxString m_ownNumber;
    DWORD m_cookie1;
    DWORD m_cookie2;
    CJuxString m_screenName;
    CJuxString m_text;
    int m_utf8;
    int m_transaction;
};
