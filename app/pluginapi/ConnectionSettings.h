// Address and proxy of one connection; the service keeps one copy as the
// system-wide proxy settings (host, port and secure mode unused there).
#pragma once

#include "CJuxString.h"

struct ConnectionSettings {
    enum ProxyType { ProxyNone = 0, ProxyHttp = 1, ProxySocks4 = 2, ProxySocks5 = 3 };
    // Both secure modes give TLS 1.2 or newer with the certificate checked.
    enum SecureMode { SecureOff = 0, SecureSsl = 1, SecureTls = 2 };

    CJuxString host;
    int port = 0;
    int proxyType = ProxyNone;
    CJuxString proxyHost;
    int proxyPort = 0;
    int proxyAuthentication = 0;
    CJuxString proxyLogin;
    CJuxString proxyPassword;
    int secureMode = SecureOff;
};
