// The secure-socket extension of the device's sockets, over OpenSSL.
//
// A socket is made secure with setsockopt(SOL_SOCKET, SO_SECURE, SO_SEC_SSL)
// before it connects. With SSL_FLAG_DEFER_HANDSHAKE the socket first carries
// clear bytes (a proxy handshake) until WSAIoctl(SO_SSL_PERFORM_HANDSHAKE);
// from then on send and recv carry TLS. Only TLS 1.2 and newer are offered,
// and for TLS 1.2 only ECDHE suites with AES-GCM or ChaCha20-Poly1305.
//
// The chain is checked against the system's trusted roots (the file named by
// the environment variable JUX_TLS_CA_FILE replaces them; tests use it). The
// certificate hook receives the chain, leaf first, as DER blobs, with
// SSL_CERT_FLAG_ISSUER_UNKNOWN when the chain does not lead to a trusted root
// or an issuing certificate is out of its dates, and decides; it judges the
// server certificate's own dates. Dates do not stop the chain check.
// A chain with any other fault (a bad signature) fails before the hook.
// Without a hook, an untrusted chain or a certificate that does not name the
// peer (SO_SSL_SET_PEERNAME) fails the handshake.
//
// After the handshake, ioctlsocket(FIONREAD) counts only decrypted bytes that
// wait inside the TLS layer, and a recv that meets only protocol records (such
// as session tickets) fails with WSAEWOULDBLOCK instead of blocking.
#pragma once

#include "winsock2.h"

#define SO_SECURE 0x2001
#define SO_SEC_SSL 0x2004

// WSAIoctl codes.
#define SO_SSL_SET_VALIDATE_CERT_HOOK 0x08730008u
#define SO_SSL_SET_FLAGS 0x08730002u
#define SO_SSL_GET_FLAGS 0x10730001u
#define SO_SSL_SET_PROTOCOLS 0x08730003u
#define SO_SSL_SET_PEERNAME 0x08730004u
#define SO_SSL_PERFORM_HANDSHAKE 0x0873000Du

#define SSL_FLAG_DEFER_HANDSHAKE 0x0008

// Protocol mask for SO_SSL_SET_PROTOCOLS (a DWORD); older protocols are not
// available and a mask without these bits is refused.
#define SSL_PROTOCOL_TLS1_2 0x0001
#define SSL_PROTOCOL_TLS1_3 0x0002

#define SSL_CERT_X509 1
#define SSL_CERT_FLAG_ISSUER_UNKNOWN 0x0001

#define SSL_ERR_OKAY 0
#define SSL_ERR_FAILED 2
#define SSL_ERR_BAD_DATA 3
#define SSL_ERR_CERT_UNKNOWN 8

struct SSL_CERT_BLOB {
    DWORD cbSize;
    const BYTE* pbData;
};

// Called during the handshake on the thread that performs it.
using SSLVALIDATECERTFUNC = int (*)(DWORD certType, LPVOID context, DWORD chainLength, const SSL_CERT_BLOB* chain,
                                    DWORD flags);

struct SSLVALIDATECERTHOOK {
    SSLVALIDATECERTFUNC HookFunc;
    LPVOID pvArg;
};
