// Ids of the network service's warnings in the program's language pack.
#pragma once

namespace NetTexts {

enum : int {
    NameResolution = 500,     // "Name resolution error: " and the error number
    CannotConnect = 501,      // "Can't connect to destination host"
    InternetConnection = 502, // "Internet connection error" and what went wrong
    SecureConnection = 503,
    ProxyUnreachable = 504,
    ProxyCannotResolve = 505,
    Socks5AuthType = 506,
    Socks5Auth = 507,
    Socks5Connect = 508,
    Socks4Error = 509,
    HttpProxyError = 510,     // "HTTP proxy server error " and the status
};

}  // namespace NetTexts
