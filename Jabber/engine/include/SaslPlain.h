// SASL PLAIN (RFC 4616): authorisation id user@server, authentication id
// user, and the password, in one initial response.
#pragma once

#include "SaslMechanism.h"

class SaslPlain : public SaslMechanism {
public:
    using SaslMechanism::SaslMechanism;
    const char* Name() const override { return "PLAIN"; }
    std::string GetInitialResponse() override;
};
