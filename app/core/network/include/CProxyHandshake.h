// The proxy protocols spoken in the clear on a socket already connected to
// the proxy: HTTP CONNECT, SOCKS4 and SOCKS5 (RFC 1928, with the user name
// and password method of RFC 1929). Each returns 0 when the tunnel to the
// destination stands, otherwise the error for "Connect" after a warning.
//
// Replies are read field by field and never past their end, so bytes the
// destination sends right after the reply stay in the socket for the owner.
#pragma once

#include <atomic>
#include <string>

#include "ConnectionSettings.h"
#include "NetEvents.h"
#include "winsock2.h"

// A warning of the handshakes: its id in the program's language pack and its
// English text.
struct ProxyText;

class CProxyHandshake {
public:
    static constexpr int MaxHttpReply = 16384;

    // No warning is shown once `stopped` is set (the owner closed the
    // connection meanwhile).
    CProxyHandshake(SOCKET s, const ConnectionSettings& settings, const NetEventTarget& target,
                    const std::atomic<bool>& stopped);

    int Http();
    int Socks4();
    int Socks5();

    // The host as a dotted IPv4 address, else its first IPv4 address by name;
    // 0 or the resolver's error.
    static int ResolveIPv4(const CJuxString& host, int port, sockaddr_in& address);
    // Refuses empty names and names with spaces or control characters,
    // which would change a proxy request.
    static bool IsValidHostName(const CJuxString& host);

    // Request bytes, exposed for tests.
    static std::string HttpRequest(const ConnectionSettings& settings);
    static std::string Socks4Request(const sockaddr_in& destination, const ConnectionSettings& settings);
    // The status of an HTTP reply's first line; -1 when it has none.
    static int HttpStatus(const std::string& reply);

private:
    bool SendAll(const std::string& bytes);
    // Bytes read until n or the proxy closed; SOCKET_ERROR on failure.
    int ReceiveExactly(char* buffer, int n);
    // Warns (naming the owner and the proxy) and returns the result.
    int Fail(const ProxyText& text, int result, const CJuxString& detail = CJuxString());

    SOCKET m_socket;
    const ConnectionSettings& m_settings;
    const NetEventTarget& m_target;
    const std::atomic<bool>& m_stopped;
};
