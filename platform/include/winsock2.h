// Sockets as the device's Winsock 2 offers them, over BSD sockets.
//
// A SOCKET is the descriptor itself, so the BSD calls (socket, connect, bind,
// shutdown, select, getaddrinfo, gethostbyname, inet_addr) are used as they
// are. The calls below carry the device's own signatures: send and recv with
// char buffers and int lengths go through the secure-socket layer when the
// socket is secure (sslsock.h), and never raise SIGPIPE. Errors are read with
// WSAGetLastError as WSAE* codes.
#pragma once

#include "wintypes.h"

#include <concepts>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

using SOCKET = int;

#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// ioctlsocket commands (device values).
#define JUX_FIONREAD 0x4004667F
#define JUX_FIONBIO 0x8004667E
#ifndef FIONREAD
#define FIONREAD JUX_FIONREAD
#endif
#ifndef FIONBIO
#define FIONBIO JUX_FIONBIO
#endif

struct tcp_keepalive {
    ULONG onoff;
    ULONG keepalivetime;      // ms before the first probe
    ULONG keepaliveinterval;  // ms between probes
};
#define SIO_KEEPALIVE_VALS 0x98000004u

// Error codes.
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// The WSAE* code of a getaddrinfo result (0 stays 0).
int WSAErrorFromAddrInfo(int eaiResult);

int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long cmd, ULONG* argp);
int WSAIoctl(SOCKET s, DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
             LPDWORD bytesReturned, LPVOID overlapped, LPVOID completionRoutine);

int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
// Lengths of any integer type (sizeof) still take the calls above, never the
// BSD ones.
template <std::integral N>
inline int send(SOCKET s, const char* buf, N len, int flags)
{
    return send(s, buf, static_cast<int>(len), flags);
}
template <std::integral N>
inline int recv(SOCKET s, char* buf, N len, int flags)
{
    return recv(s, buf, static_cast<int>(len), flags);
}
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
