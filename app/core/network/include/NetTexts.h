// Ids of the network service's warnings in the program's language pack.
#pragma once

namespace NetTexts {

enum : int {
    NameResolution = 279,     // "Name resolution error: " and the error number
    CannotConnect = 280,      // "Can't connect to destination host"
    InternetConnection = 281, // "Internet connection error" and what went wrong
    SecureConnection = 282,
    ProxyUnreachable = 283,
    ProxyCannotResolve = 284,
    Socks5AuthType = 285,
    Socks5Auth = 286,
    Socks5Connect = 287,
    Socks4Error = 288,
    HttpProxyError = 289,     // "HTTP proxy server error " and the status
    TimeoutExpired = 290,     // ": timeout expired " after "Internet connection error"
    ConnMgrStatusFirst = 291, // the connection manager's status texts, in the order of CNetWorker's table
};

}  // namespace NetTexts
