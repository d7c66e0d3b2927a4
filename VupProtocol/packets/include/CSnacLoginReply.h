// 17/03: the login server's answer: the service server's address and the
// cookie to present there, or an error code. The account keeps one and parses
// every reply into it; each parse judges the reply on its own TLVs.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

#include <string>
#include <vector>

class CSnacLoginReply : public CSnacPacket {
public:
    // Reported when a reply carries no error code but no usable address or
    // cookie either.
    static constexpr WORD IncompleteReplyError = 3;

    CSnacLoginReply() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    // True when the reply named a host, a port from 1 to 65535 and a cookie
    // and had no error code.
    bool IsSuccess() const;

    const CJuxString& GetScreenName() const { return m_screenName; }
    const CJuxString& GetHost() const { return m_host; }
    void ClearHost() { m_host = CJuxString(); }
    DWORD GetPort() const { return m_port; }
    const BYTE* GetCookie() const { return m_cookie.data(); }
    DWORD GetCookieLength() const { return static_cast<DWORD>(m_cookie.size()); }
    WORD GetErrorCode() const { return m_errorCode; }
    CJuxString GetErrorText() const;

private:
    void ParseAddress(const std::string& text);

    CJuxString m_screenName;
    CJuxString m_host;
    DWORD m_port = 0;
    std::vector<BYTE> m_cookie;
    WORD m_errorCode = 0;
};
