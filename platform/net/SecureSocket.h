// State of the sockets switched to secure mode, kept by descriptor.
#pragma once

#include "sslsock.h"

#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace jux::net {

class SecureSocket {
public:
    ~SecureSocket();

    // Null when the descriptor is not secure.
    static std::shared_ptr<SecureSocket> Find(SOCKET s);
    static bool MakeSecure(SOCKET s);
    static void Forget(SOCKET s);

    // WSAIoctl for the SO_SSL_* codes; 0 or SOCKET_ERROR with the error set.
    int Ioctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned);

    // Clear bytes until the handshake, TLS after it.
    int Send(SOCKET s, const char* buf, int len, int flags);
    int Recv(SOCKET s, char* buf, int len, int flags);
    // Decrypted bytes waiting inside the TLS layer; -1 before the handshake.
    int Pending() const;

private:
    int Handshake(SOCKET s);
    static int VerifyChain(X509_STORE_CTX* store, void* arg);

    SSL* m_ssl = nullptr;
    bool m_handshakeFailed = false;
    DWORD m_flags = 0;
    DWORD m_protocols = SSL_PROTOCOL_TLS1_2 | SSL_PROTOCOL_TLS1_3;
    std::string m_peerName;
    SSLVALIDATECERTHOOK m_hook{};
};

}  // namespace jux::net
