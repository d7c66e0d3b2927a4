/*
 * Maps the Winsock calls onto POSIX sockets. Errors live in errno, and WSAGetLastError and
 * WSASetLastError translate between the two sets of codes through one table. Setting SO_SECURE
 * registers a descriptor with SecureSocket; from then on send, recv and the byte-count query look
 * it up there first, and closesocket removes it. Descriptors that are not registered go straight
 * to the system calls.
 */
#include "SecureSocket.h"
#include "winsock2.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct ErrorPair {
    int posix;
    int wsa;
};

// Searched from the top in both directions, so the order matters where a WSA code appears twice.
// WSAECONNRESET turns back into ECONNRESET and WSAENOBUFS into ENOBUFS because those rows precede
// EPIPE and ENOMEM.
constexpr ErrorPair kErrors[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

// Two command values are accepted for the same request, and likewise in IsFionbio.
bool IsFionread(long cmd)
{
    return cmd == JUX_FIONREAD || cmd == 0x541B;
}

bool IsFionbio(long cmd)
{
    return cmd == JUX_FIONBIO || cmd == 0x5421;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // The device has no SIGPIPE: a write to a closed peer is an error result.
    std::signal(SIGPIPE, SIG_IGN);
    // Filled in even when the version is refused below.
    if (data != nullptr) {
        std::memset(data, 0, sizeof(*data));
        data->wVersion = MAKEWORD(2, 2);
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "Jux sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 0xFFFF;
    }
    // The low byte is the major version: a request for 1.1 is refused, one for 2.0 or 2.2 passes.
    // The error is the return value itself and errno is not set.
    if (LOBYTE(versionRequested) < 2) {
        return WSAEINVAL;
    }
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    int error = errno;
    // Values from WSABASEERR up are Winsock codes that WSASetLastError stored for lack of a POSIX
    // counterpart; they come back unchanged.
    if (error == 0 || error >= WSABASEERR) {
        return error;
    }
    for (const ErrorPair& pair : kErrors) {
        if (pair.posix == error) {
            return pair.wsa;
        }
    }
    // A POSIX code missing from the table is shifted into the Winsock range, so it stays nonzero
    // and distinct from the raw value.
    return WSABASEERR + error;
}

// Stores the POSIX equivalent where there is one, so code that reads errno directly sees a
// familiar value. WSAEWOULDBLOCK is kept as EWOULDBLOCK, while WSAHOST_NOT_FOUND has no row and is
// kept as it is.
void WSASetLastError(int error)
{
    for (const ErrorPair& pair : kErrors) {
        if (pair.wsa == error) {
            errno = pair.posix;
            return;
        }
    }
    errno = error;
}

// Returns the code without recording it as the last error.
int WSAErrorFromAddrInfo(int eaiResult)
{
    switch (eaiResult) {
    case 0:
        return 0;
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAMILY:
        return WSAEAFNOSUPPORT;
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_SOCKTYPE:
        return WSAESOCKTNOSUPPORT;
    // The real cause is in errno, so the conversion has to happen before another call changes it.
    case EAI_SYSTEM:
        return WSAGetLastError();
    default:
        return WSANO_RECOVERY;
    }
}

int closesocket(SOCKET s)
{
    // Must come before close: once the descriptor is closed, the system may give the same number
    // to a new socket, which would then pick up the old TLS state or lose its own.
    jux::net::SecureSocket::Forget(s);
    return ::close(s) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET s, long cmd, ULONG* argp)
{
    if (argp == nullptr) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (IsFionread(cmd)) {
        if (auto secure = jux::net::SecureSocket::Find(s)) {
            // Only decrypted bytes can be read without waiting.
            int pending = secure->Pending();
            // Before the handshake Pending gives -1, and the kernel's count below is the right
            // answer because the bytes are still clear.
            if (pending >= 0) {
                *argp = static_cast<ULONG>(pending);
                return 0;
            }
        }
        int count = 0;
        if (::ioctl(s, FIONREAD, &count) != 0) {
            return SOCKET_ERROR;
        }
        *argp = static_cast<ULONG>(count);
        return 0;
    }
    if (IsFionbio(cmd)) {
        // The current flags are read first so that the other status flags survive the change.
        int flags = ::fcntl(s, F_GETFL, 0);
        if (flags < 0) {
            return SOCKET_ERROR;
        }
        flags = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return ::fcntl(s, F_SETFL, flags) == 0 ? 0 : SOCKET_ERROR;
    }
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
}

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
             LPVOID overlapped, LPVOID completionRoutine)
{
    // Handled here for both plain and secure sockets. The remaining codes need a descriptor
    // already switched by SO_SECURE.
    if (code == SIO_KEEPALIVE_VALS) {
        if (in == nullptr || inSize < sizeof(tcp_keepalive)) {
            WSASetLastError(WSAEFAULT);
            return SOCKET_ERROR;
        }
        const auto* values = static_cast<const tcp_keepalive*>(in);
        int on = values->onoff ? 1 : 0;
        if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) {
            return SOCKET_ERROR;
        }
        if (on) {
            // Winsock gives milliseconds, TCP_KEEPIDLE takes whole seconds. 7,200,000 becomes 7200
            // and 1,500 becomes 1; 500 would round down to 0, which the kernel refuses, so the
            // minimum is 1. The interval is treated alike.
            int idle = static_cast<int>(values->keepalivetime / 1000 > 0 ? values->keepalivetime / 1000 : 1);
            int interval =
                static_cast<int>(values->keepaliveinterval / 1000 > 0 ? values->keepaliveinterval / 1000 : 1);
            if (::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0 ||
                ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval)) != 0) {
                return SOCKET_ERROR;
            }
        }
        if (returned != nullptr) {
            *returned = 0;
        }
        return 0;
    }
    auto secure = jux::net::SecureSocket::Find(s);
    if (!secure) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return secure->Ioctl(s, code, in, inSize, out, outSize, returned);
}

int send(SOCKET s, const char* buf, int len, int flags)
{
    if (len < 0 || (buf == nullptr && len > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (auto secure = jux::net::SecureSocket::Find(s)) {
        return secure->Send(s, buf, len, flags);
    }
    // The casts choose the system's overload, which takes const void* and size_t. With the
    // arguments passed as they are, the call would match this very function and recurse. The same
    // holds for the casts in recv, setsockopt and getsockopt.
    ssize_t sent = ::send(s, static_cast<const void*>(buf), static_cast<size_t>(len), flags | MSG_NOSIGNAL);
    return sent < 0 ? SOCKET_ERROR : static_cast<int>(sent);
}

int recv(SOCKET s, char* buf, int len, int flags)
{
    if (len < 0 || (buf == nullptr && len > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (auto secure = jux::net::SecureSocket::Find(s)) {
        return secure->Recv(s, buf, len, flags);
    }
    ssize_t got = ::recv(s, static_cast<void*>(buf), static_cast<size_t>(len), flags);
    return got < 0 ? SOCKET_ERROR : static_cast<int>(got);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    if (level == SOL_SOCKET && optname == SO_SECURE) {
        if (optval == nullptr || optlen < static_cast<int>(sizeof(DWORD))) {
            WSASetLastError(WSAEFAULT);
            return SOCKET_ERROR;
        }
        DWORD mode = 0;
        // Copied byte by byte because optval is a char pointer and need not be aligned for a
        // DWORD.
        std::memcpy(&mode, optval, sizeof(mode));
        if (mode != SO_SEC_SSL) {
            WSASetLastError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        // No TLS traffic happens yet; this only creates the state that later calls find.
        return jux::net::SecureSocket::MakeSecure(s) ? 0 : SOCKET_ERROR;
    }
    // A negative length would turn into a huge unsigned one in the cast below.
    if (optlen < 0) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    return ::setsockopt(s, level, optname, static_cast<const void*>(optval), static_cast<socklen_t>(optlen)) == 0
               ? 0
               : SOCKET_ERROR;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    if (optlen == nullptr || *optlen < 0) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // The length works both ways: it goes in as the buffer's size and comes back as the size of
    // the stored value. On failure the caller's value is left alone.
    socklen_t len = static_cast<socklen_t>(*optlen);
    if (::getsockopt(s, level, optname, static_cast<void*>(optval), &len) != 0) {
        return SOCKET_ERROR;
    }
    *optlen = static_cast<int>(len);
    return 0;
}
