// What a proxy or a server may send during the connect step: the first byte
// picks the HTTP, SOCKS4 or SOCKS5 handshake (the rest is the proxy's reply,
// after which it closes) or the certificate check (the rest is a DER
// certificate).
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "CCertificateCheck.h"
#include "CProxyHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) {
        return 0;
    }
    int mode = data[0] & 3;
    if (mode == 3) {
        CCertificateCheck::Accepts(data + 1, static_cast<int>(size - 1), true, "localhost");
        return 0;
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        return 0;
    }
    int big = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof(big));
    setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    if (size > 1 && write(fds[1], data + 1, size - 1) < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    shutdown(fds[1], SHUT_WR);

    ConnectionSettings settings;
    settings.host = CJuxString(u"10.0.0.1");
    settings.port = 5190;
    settings.proxyAuthentication = (data[0] & 4) ? 1 : 0;
    settings.proxyLogin = CJuxString(u"user");
    settings.proxyPassword = CJuxString(u"password");
    NetEventTarget target;
    std::atomic<bool> stopped{false};
    CProxyHandshake handshake(fds[0], settings, target, stopped);
    switch (mode) {
    case 0:
        handshake.Http();
        break;
    case 1:
        handshake.Socks4();
        break;
    default:
        handshake.Socks5();
        break;
    }
    close(fds[0]);
    close(fds[1]);
    return 0;
}
