// One SASL mechanism of a login: the name sent in <auth>, the initial
// response and the answers to the server's challenges, and the check of what
// the server sends with its success.
#pragma once

#include <string>

struct SaslCredentials {
    std::string user;      // UTF-8
    std::string password;  // UTF-8
    std::string server;    // the domain
};

class SaslMechanism {
public:
    explicit SaslMechanism(SaslCredentials credentials) : m_credentials(std::move(credentials)) {}
    virtual ~SaslMechanism();

    virtual const char* Name() const = 0;
    // Base64 text for <auth>, empty for none.
    virtual std::string GetInitialResponse() { return std::string(); }
    // Base64 answer to a base64 challenge; false when the challenge is refused
    // (the login must end).
    virtual bool GetResponse(const std::string& challenge, std::string& response);
    // Whether the login may be taken as done when the server reports success
    // with that (base64, maybe empty) additional data.
    virtual bool AcceptSuccess(const std::string& data) { return true; }

protected:
    SaslCredentials m_credentials;
};
