/*
 * Parses the server's answer to a login into a screen name, a host and port to connect to, a
 * cookie and an error code. Unpack clears old values, collects the TLVs and then picks out those
 * it knows. IsSuccess then decides whether the reply is usable.
 */
#include "CSnacLoginReply.h"

#include "CTLVCol.h"
#include "CVupTexts.h"
#include "VupText.h"
#include "VupTlv.h"

int CSnacLoginReply::Unpack(const BYTE* data, int length)
{
    m_screenName = CJuxString();
    m_host = CJuxString();
    m_port = 0;
    m_cookie.clear();
    m_errorCode = 0;

    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    CTLVCol tlvs;
    int used = VupTlv::Parse(tlvs, data + h, length - h);

    if (const CTLV* name = tlvs.GetTLV(0x0001))
        m_screenName = VupText::Decode(name->GetData(), name->GetDataLength(), VupText::CodePageUtf8);
    if (tlvs.GetTLV(0x0005))
        ParseAddress(VupTlv::Value(tlvs, 0x0005));
    std::string cookie = VupTlv::Value(tlvs, 0x0006);
    m_cookie.assign(cookie.begin(), cookie.end());
    if (tlvs.GetTLV(0x0008))
        m_errorCode = VupTlv::Word(tlvs, 0x0008);
    // A reply that reports no error but lacks a host, port or cookie gets a code of its own, so
    // that failure never shows as code 0.
    if (m_errorCode == 0 && !IsSuccess())
        m_errorCode = IncompleteReplyError;
    return h + used;
}

void CSnacLoginReply::ParseAddress(const std::string& text)
{
    // "host:5190" gives the host and port 5190; without a colon the digits are read from the start
    // and the host stays empty.
    size_t colon = text.find(':');
    size_t digits = colon == std::string::npos ? 0 : colon + 1;
    DWORD port = 0;
    for (size_t i = digits; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        port = port * 10 + static_cast<DWORD>(text[i] - '0');
        // Testing after each digit also keeps port from overflowing on a long run of digits.
        if (port > 65535)
            return;  // no such port: the address is refused whole
    }
    if (colon != std::string::npos)
        m_host = VupText::Decode(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(colon),
                                 VupText::CodePageCyrillic);
    m_port = port;
}

bool CSnacLoginReply::IsSuccess() const
{
    return m_errorCode == 0 && m_host.GetLength() > 0 && m_port >= 1 && m_port <= 65535 && !m_cookie.empty();
}

CJuxString CSnacLoginReply::GetErrorText() const
{
    return CVupTexts::LoginErrorText(m_errorCode);
}
