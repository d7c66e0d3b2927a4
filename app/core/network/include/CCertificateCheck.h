// Decides on a server certificate during the secure handshake: its issuer
// chain must be trusted, it must be within its validity period, and its
// names (DNS subject alternative names, else the common name; one
// left-most wildcard label) or IP addresses must include the host.
#pragma once

#include <string>

#include "wintypes.h"

class CCertificateCheck {
public:
    static bool Accepts(const BYTE* der, int size, bool issuerTrusted, const std::string& host);
};
