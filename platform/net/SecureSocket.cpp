/*
 * Runs TLS over descriptors switched to secure mode, using OpenSSL. A map keyed by descriptor
 * holds the state of such sockets; callers get a shared pointer from it and then work on the
 * object without the map's lock. Options set through Ioctl are stored and take effect when
 * Handshake builds the SSL object, so they have to arrive before it. The handshake starts on
 * request or from the first Send or Recv, and calls back into VerifyChain, which can pass the
 * peer's certificates to a caller's hook. Failures are reported through errno, where
 * WSAGetLastError finds them.
 */
#include "SecureSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace jux::net {

namespace {

// Guards the map, not the members of the SecureSocket objects in it. Find, MakeSecure and Forget
// take it before they call Sockets().
std::mutex g_lock;
std::map<SOCKET, std::shared_ptr<SecureSocket>>& Sockets()
{
    static std::map<SOCKET, std::shared_ptr<SecureSocket>> sockets;
    return sockets;
}

int Fail(int wsaError)
{
    WSASetLastError(wsaError);
    return SOCKET_ERROR;
}

// Keeps a POSIX code as it is: WSAGetLastError translates errno when it is read, so no mapping is
// needed here.
int FailErrno(int error)
{
    errno = error;
    return SOCKET_ERROR;
}

const char kTls12Ciphers[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// The caller owns the returned context. The two protocol bits become a version range: both bits
// give 1.2 to 1.3, a single bit gives that version as both ends. With neither bit the minimum
// would be 1.3 and the maximum 1.2, an empty range; Ioctl refuses such a mask.
SSL_CTX* MakeContext(DWORD protocols)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) {
        return nullptr;
    }
    int minVersion = (protocols & SSL_PROTOCOL_TLS1_2) ? TLS1_2_VERSION : TLS1_3_VERSION;
    int maxVersion = (protocols & SSL_PROTOCOL_TLS1_3) ? TLS1_3_VERSION : TLS1_2_VERSION;
    SSL_CTX_set_min_proto_version(ctx, minVersion);
    SSL_CTX_set_max_proto_version(ctx, maxVersion);
    // TLS 1.2: only ephemeral key exchange with authenticated encryption.
    // TLS 1.3 suites all qualify and stay as OpenSSL has them.
    if (SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    // A CA file named in the environment replaces OpenSSL's default verify paths rather than
    // adding to them. An unset or empty variable selects the default paths, and a file that cannot
    // be loaded fails the whole context.
    const char* caFile = std::getenv("JUX_TLS_CA_FILE");
    int loaded = (caFile != nullptr && *caFile != 0) ? SSL_CTX_load_verify_locations(ctx, caFile, nullptr)
                                                     : SSL_CTX_set_default_verify_paths(ctx);
    if (loaded != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

bool IsTimeError(int error)
{
    return error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID;
}

// The chain ends at a certificate nobody here trusts: the hook may still
// accept it (as the user would on the device), seeing the issuer as unknown.
bool IsUnknownIssuer(int error)
{
    switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return true;
    default:
        return false;
    }
}

// Set while a chain is checked on this thread: an issuing certificate was
// out of its dates.
thread_local bool t_issuerOutOfDate = false;

// With a hook, dates do not stop the check, so every signature of the chain
// is still verified: the server certificate's dates are the hook's to judge,
// and an issuer out of its dates makes the issuer untrusted. Any other error
// stops the check.
int PassDateErrors(int ok, X509_STORE_CTX* store)
{
    if (ok) {
        return 1;
    }
    if (!IsTimeError(X509_STORE_CTX_get_error(store))) {
        return 0;
    }
    // Depth 0 is the server certificate, whose dates the hook judges; greater depths are issuers.
    // The callback has no argument of its own to report through, hence the thread-local flag,
    // which VerifyChain reads after the check.
    if (X509_STORE_CTX_get_error_depth(store) > 0) {
        t_issuerOutOfDate = true;
    }
    return 1;
}

}  // namespace

// SSL_set_fd attaches the descriptor without taking ownership, so SSL_free leaves it open and
// closesocket closes it. Quiet shutdown means that no close_notify goes out from here.
SecureSocket::~SecureSocket()
{
    if (m_ssl != nullptr) {
        SSL_set_quiet_shutdown(m_ssl, 1);
        SSL_free(m_ssl);
    }
}

// Returns a counted reference, so the object outlives a concurrent Forget until the caller lets go
// of it.
std::shared_ptr<SecureSocket> SecureSocket::Find(SOCKET s)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Sockets().find(s);
    return it == Sockets().end() ? nullptr : it->second;
}

bool SecureSocket::MakeSecure(SOCKET s)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Switching a descriptor that is already secure keeps its existing state, including a finished
    // handshake.
    auto& slot = Sockets()[s];
    if (!slot) {
        slot = std::make_shared<SecureSocket>();
    }
    return true;
}

void SecureSocket::Forget(SOCKET s)
{
    // Declared before the guard so that it is destroyed after it: the lock is released first, and
    // if this was the last reference the destructor runs outside it.
    std::shared_ptr<SecureSocket> gone;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Sockets().find(s);
    if (it != Sockets().end()) {
        gone = std::move(it->second);
        Sockets().erase(it);
    }
}

int SecureSocket::Ioctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned)
{
    // Cleared up front, so the error returns below also report zero bytes.
    if (returned != nullptr) {
        *returned = 0;
    }
    switch (code) {
    case SO_SSL_SET_VALIDATE_CERT_HOOK:
        if (in == nullptr || inSize < sizeof(SSLVALIDATECERTHOOK)) {
            return Fail(WSAEFAULT);
        }
        // The structure is copied, but pvArg inside it is still the caller's pointer and has to
        // stay valid until the handshake has run the hook.
        m_hook = *static_cast<const SSLVALIDATECERTHOOK*>(in);
        return 0;
    case SO_SSL_SET_FLAGS:
        if (in == nullptr || inSize < sizeof(DWORD)) {
            return Fail(WSAEFAULT);
        }
        m_flags = *static_cast<const DWORD*>(in);
        return 0;
    case SO_SSL_GET_FLAGS:
        if (out == nullptr || outSize < sizeof(DWORD)) {
            return Fail(WSAEFAULT);
        }
        *static_cast<DWORD*>(out) = m_flags;
        if (returned != nullptr) {
            *returned = sizeof(DWORD);
        }
        return 0;
    case SO_SSL_SET_PROTOCOLS: {
        if (in == nullptr || inSize < sizeof(DWORD)) {
            return Fail(WSAEFAULT);
        }
        // Bits for other protocols are dropped without an error as long as one supported bit
        // remains. If none does, the call fails and m_protocols keeps its earlier value.
        DWORD mask = *static_cast<const DWORD*>(in) & (SSL_PROTOCOL_TLS1_2 | SSL_PROTOCOL_TLS1_3);
        if (mask == 0) {
            return Fail(WSAEINVAL);
        }
        m_protocols = mask;
        return 0;
    }
    case SO_SSL_SET_PEERNAME:
        if (in == nullptr) {
            return Fail(WSAEFAULT);
        }
        // Accepts a name with or without a terminator: copying stops at the first zero or at
        // inSize. Five bytes holding "host" and a zero give four characters.
        m_peerName.assign(static_cast<const char*>(in), strnlen(static_cast<const char*>(in), inSize));
        return 0;
    case SO_SSL_PERFORM_HANDSHAKE:
        return Handshake(s);
    default:
        return Fail(WSAEINVAL);
    }
}

// Replaces OpenSSL's own chain check during SSL_connect; 1 accepts the peer and 0 fails the
// handshake. Without a hook the standard result decides. With one, a chain that is sound or merely
// ends at an unknown issuer goes to the hook, whose verdict is final.
int SecureSocket::VerifyChain(X509_STORE_CTX* store, void* arg)
{
    auto* self = static_cast<SecureSocket*>(arg);
    if (self->m_hook.HookFunc == nullptr) {
        return X509_verify_cert(store) == 1 ? 1 : 0;
    }
    X509_STORE_CTX_set_verify_cb(store, &PassDateErrors);
    // The flag may still be set from an earlier handshake on this thread.
    t_issuerOutOfDate = false;
    bool verified = X509_verify_cert(store) == 1;
    int error = X509_STORE_CTX_get_error(store);
    if (!verified && !IsUnknownIssuer(error)) {
        return 0;  // a bad signature, a misused or revoked certificate
    }
    // An expired intermediate leaves verified true but trusted false, so the hook sees
    // SSL_CERT_FLAG_ISSUER_UNKNOWN. An expired server certificate alone leaves trusted true and
    // the flags zero; the hook has to read its dates itself.
    bool trusted = verified && !t_issuerOutOfDate;

    // Leaf first, then the rest of what the peer sent.
    std::vector<X509*> certs;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf != nullptr) {
        certs.push_back(leaf);
    }
    STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store);
    for (int i = 0; sent != nullptr && i < sk_X509_num(sent); ++i) {
        X509* cert = sk_X509_value(sent, i);
        // The list sent by the peer can contain the leaf as the same object, which would otherwise
        // reach the hook twice. The pointers are borrowed from the store and must not be freed.
        if (cert != leaf) {
            certs.push_back(cert);
        }
    }
    // Sized once and not grown afterwards, because blobs holds pointers into these buffers until
    // the hook returns.
    std::vector<std::vector<BYTE>> der(certs.size());
    std::vector<SSL_CERT_BLOB> blobs(certs.size());
    for (size_t i = 0; i < certs.size(); ++i) {
        int len = i2d_X509(certs[i], nullptr);
        if (len <= 0) {
            return 0;
        }
        der[i].resize(static_cast<size_t>(len));
        // i2d_X509 advances the pointer it is given past the written bytes, so it gets a copy and
        // not the buffer's start.
        BYTE* p = der[i].data();
        i2d_X509(certs[i], &p);
        blobs[i] = {static_cast<DWORD>(len), der[i].data()};
    }
    DWORD flags = trusted ? 0 : SSL_CERT_FLAG_ISSUER_UNKNOWN;
    int verdict = self->m_hook.HookFunc(SSL_CERT_X509, self->m_hook.pvArg, static_cast<DWORD>(blobs.size()),
                                        blobs.data(), flags);
    if (verdict != SSL_ERR_OKAY) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    return 1;
}

// Returns 0 once the TLS session is up, otherwise SOCKET_ERROR with the error set.
int SecureSocket::Handshake(SOCKET s)
{
    // A non-null m_ssl means an attempt was already made: repeated calls report its outcome and do
    // not connect again.
    if (m_ssl != nullptr) {
        return m_handshakeFailed ? Fail(WSAECONNABORTED) : 0;
    }
    SSL_CTX* ctx = MakeContext(m_protocols);
    if (ctx == nullptr) {
        m_handshakeFailed = true;
        return Fail(WSAENOBUFS);
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // The raw pointer is good for as long as it is used, since VerifyChain runs inside the
    // SSL_connect below, within this object's own call.
    SSL_CTX_set_cert_verify_callback(ctx, &SecureSocket::VerifyChain, this);
    // A read that meets only handshake records (session tickets) returns
    // instead of blocking for application bytes that may never come.
    SSL_CTX_clear_mode(ctx, SSL_MODE_AUTO_RETRY);
    m_ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the SSL holds its own reference
    if (m_ssl == nullptr || SSL_set_fd(m_ssl, s) != 1) {
        m_handshakeFailed = true;
        return Fail(WSAENOBUFS);
    }
    if (!m_peerName.empty()) {
        SSL_set_tlsext_host_name(m_ssl, m_peerName.c_str());
        // SSL_set1_host makes X509_verify_cert compare the certificate with the name. With a hook
        // set, a mismatch would end the check in PassDateErrors before the hook was asked, so
        // there the name goes out in the handshake but is not compared here.
        if (m_hook.HookFunc == nullptr) {
            SSL_set1_host(m_ssl, m_peerName.c_str());
        }
    }
    ERR_clear_error();
    if (SSL_connect(m_ssl) != 1) {
        ERR_clear_error();
        m_handshakeFailed = true;
        return Fail(WSAECONNABORTED);
    }
    return 0;
}

int SecureSocket::Send(SOCKET s, const char* buf, int len, int flags)
{
    // Without SSL_FLAG_DEFER_HANDSHAKE the first transfer performs the handshake itself. With the
    // flag, bytes travel in the clear until SO_SSL_PERFORM_HANDSHAKE has created m_ssl. Recv
    // follows the same rule.
    if (m_ssl == nullptr && !(m_flags & SSL_FLAG_DEFER_HANDSHAKE) && Handshake(s) != 0) {
        return SOCKET_ERROR;
    }
    if (m_ssl == nullptr) {
        ssize_t sent = ::send(s, static_cast<const void*>(buf), static_cast<size_t>(len), flags | MSG_NOSIGNAL);
        return sent < 0 ? SOCKET_ERROR : static_cast<int>(sent);
    }
    // A handshake that failed in SSL_connect leaves m_ssl set, so later calls stop here and do not
    // fall back to clear bytes.
    if (m_handshakeFailed) {
        return Fail(WSAECONNABORTED);
    }
    if (len == 0) {
        return 0;
    }
    size_t written = 0;
    // SSL_get_error also looks at the thread's error queue; entries left from earlier calls would
    // make it misjudge this one.
    ERR_clear_error();
    if (SSL_write_ex(m_ssl, buf, static_cast<size_t>(len), &written) != 1) {
        int error = SSL_get_error(m_ssl, 0);
        // Saved at once, before further library calls can overwrite errno.
        int sysError = errno;
        ERR_clear_error();
        return error == SSL_ERROR_SYSCALL && sysError != 0 ? FailErrno(sysError) : Fail(WSAECONNRESET);
    }
    return static_cast<int>(written);
}

int SecureSocket::Recv(SOCKET s, char* buf, int len, int flags)
{
    if (m_ssl == nullptr && !(m_flags & SSL_FLAG_DEFER_HANDSHAKE) && Handshake(s) != 0) {
        return SOCKET_ERROR;
    }
    if (m_ssl == nullptr) {
        ssize_t got = ::recv(s, static_cast<void*>(buf), static_cast<size_t>(len), flags);
        return got < 0 ? SOCKET_ERROR : static_cast<int>(got);
    }
    if (m_handshakeFailed) {
        return Fail(WSAECONNABORTED);
    }
    if (len <= 0) {
        return 0;
    }
    size_t got = 0;
    ERR_clear_error();
    // Zeroed so that a nonzero value afterwards belongs to this read; the SSL_ERROR_SYSCALL case
    // below takes zero as end of stream.
    errno = 0;
    // Peeking leaves the decrypted bytes in place for the next call. Other flags have no effect
    // once TLS is on.
    int ok = (flags & MSG_PEEK) ? SSL_peek_ex(m_ssl, buf, static_cast<size_t>(len), &got)
                                : SSL_read_ex(m_ssl, buf, static_cast<size_t>(len), &got);
    if (ok == 1) {
        return static_cast<int>(got);
    }
    int error = SSL_get_error(m_ssl, 0);
    int sysError = errno;
    ERR_clear_error();
    switch (error) {
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    // Can occur on a blocking socket too: a read that consumed nothing but session tickets ends
    // here, and the caller has to try again.
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return Fail(WSAEWOULDBLOCK);
    case SSL_ERROR_SYSCALL:
        // End of stream without close_notify counts as the peer closing.
        return sysError == 0 ? 0 : FailErrno(sysError);
    default:
        return Fail(WSAECONNABORTED);
    }
}

// Counts bytes of records already decrypted, so 0 does not rule out more data waiting in the
// kernel. A failed handshake also gives -1, which sends ioctlsocket to the kernel's count.
int SecureSocket::Pending() const
{
    return m_ssl != nullptr && !m_handshakeFailed ? SSL_pending(m_ssl) : -1;
}

}  // namespace jux::net
