// SASL DIGEST-MD5 (RFC 2831) with qop "auth" and no authorisation id. The
// cnonce is 16 random bytes from the system's cryptographic source; the
// server must prove that it knows the password with a matching rspauth,
// either in a second challenge or in its success.
#pragma once

#include <functional>

#include "SaslMechanism.h"

class SaslDigestMd5 : public SaslMechanism {
public:
    explicit SaslDigestMd5(SaslCredentials credentials);
    const char* Name() const override { return "DIGEST-MD5"; }
    bool GetResponse(const std::string& challenge, std::string& response) override;
    bool AcceptSuccess(const std::string& data) override;

    // Tests give a fixed cnonce.
    void SetCnonceSource(std::function<std::string()> source) { m_cnonce = std::move(source); }

    // The response value (32 lower-case hex digits) for the digest-uri; with
    // an empty method, the rspauth value the server must send.
    static std::string ComputeResponse(const std::string& user, const std::string& realm,
                                       const std::string& password, const std::string& nonce,
                                       const std::string& cnonce, const std::string& digestUri,
                                       const std::string& method);
    static std::string RandomCnonce();

private:
    bool CheckRspAuth(const std::string& decoded);

    std::function<std::string()> m_cnonce;
    int m_step = 0;
    bool m_verified = false;
    std::string m_expectedRspAuth;
};
