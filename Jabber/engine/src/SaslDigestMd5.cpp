/*
 * Answers a DIGEST-MD5 login in two steps and checks that the server knows the password too. The
 * first challenge yields the response and, from the same inputs, the proof expected back in
 * m_expectedRspAuth. That proof may arrive as a second challenge or with the success message, and
 * both ways end in CheckRspAuth. AcceptSuccess refuses a login whose proof has not matched.
 */
#include "SaslDigestMd5.h"

#include <sys/random.h>

#include <cstring>
#include <vector>

#include "Base64Text.h"
#include "CMD5.h"
#include "CStringPairs.h"

namespace {

std::string Md5(const std::string& data)
{
    unsigned char digest[CMD5::DigestSize];
    CMD5::Hash(data.data(), static_cast<unsigned>(data.size()), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xAF becomes "af".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Value of a directive; quoted values may hold escaped characters.
std::string Directive(const std::string& text, const char* key)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    CStringPairs pairs(copy.data());
    return pairs[key];
}

// Characters that cannot stand inside a quoted directive value.
bool Quotable(const std::string& value)
{
    for (char c : value) {
        // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative, and so as
        // control characters.
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

}  // namespace

SaslDigestMd5::SaslDigestMd5(SaslCredentials credentials)
    : SaslMechanism(std::move(credentials)), m_cnonce(&SaslDigestMd5::RandomCnonce)
{
}

std::string SaslDigestMd5::RandomCnonce()
{
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the rest is requested again. A failure
    // gives an empty string, which GetResponse refuses; success gives 32 hex digits.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            return std::string();
        got += static_cast<size_t>(n);
    }
    return Hex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
}

std::string SaslDigestMd5::ComputeResponse(const std::string& user, const std::string& realm,
                                           const std::string& password, const std::string& nonce,
                                           const std::string& cnonce, const std::string& digestUri,
                                           const std::string& method)
{
    // This first hash enters the next one as 16 raw bytes, not as hex; only ha1 and ha2 are turned
    // into hex before the final hash.
    std::string x = Md5(user + ":" + realm + ":" + password);
    std::string ha1 = Md5(x + ":" + nonce + ":" + cnonce);
    std::string ha2 = Md5(method + ":" + digestUri);
    return Hex(Md5(Hex(ha1) + ":" + nonce + ":00000001:" + cnonce + ":auth:" + Hex(ha2)));
}

bool SaslDigestMd5::GetResponse(const std::string& challenge, std::string& response)
{
    response.clear();
    std::string decoded;
    if (!Base64Text::Decode(challenge, decoded))
        return false;
    if (m_step > 0) {
        // The second challenge carries the server's proof; the answer is empty.
        return CheckRspAuth(decoded);
    }
    // Set before the checks, so after a failed first challenge the next one goes to CheckRspAuth,
    // which refuses while no proof has been computed.
    m_step = 1;
    std::string realm = Directive(decoded, "realm");
    std::string nonce = Directive(decoded, "nonce");
    std::string cnonce = m_cnonce ? m_cnonce() : std::string();
    // These values go between quotes without escaping, so a quote or backslash would break the
    // directive list. The password needs no such check because it enters only the hash.
    if (nonce.empty() || cnonce.empty() || !Quotable(realm) || !Quotable(nonce) ||
        !Quotable(m_credentials.user) || !Quotable(m_credentials.server))
        return false;
    std::string uri = "xmpp/" + m_credentials.server;
    std::string value = ComputeResponse(m_credentials.user, realm, m_credentials.password, nonce, cnonce, uri,
                                        "AUTHENTICATE");
    // The server's proof is the same calculation with an empty method, so ha2 covers
    // ":xmpp/server" instead of "AUTHENTICATE:xmpp/server".
    m_expectedRspAuth = ComputeResponse(m_credentials.user, realm, m_credentials.password, nonce, cnonce, uri, "");
    std::string text = "username=\"" + m_credentials.user + "\",realm=\"" + realm + "\",nonce=\"" + nonce +
                       "\",cnonce=\"" + cnonce + "\",nc=00000001,qop=auth,digest-uri=\"" + uri +
                       "\",charset=utf-8,response=" + value;
    response = Base64Text::Encode(text);
    return true;
}

bool SaslDigestMd5::CheckRspAuth(const std::string& decoded)
{
    // Nothing can match before the first challenge has been answered.
    if (m_expectedRspAuth.empty())
        return false;
    std::string rspauth = Directive(decoded, "rspauth");
    m_verified = !rspauth.empty() && rspauth == m_expectedRspAuth;
    return m_verified;
}

bool SaslDigestMd5::AcceptSuccess(const std::string& data)
{
    if (m_verified)
        return true;
    std::string decoded;
    return !data.empty() && Base64Text::Decode(data, decoded) && CheckRspAuth(decoded);
}
