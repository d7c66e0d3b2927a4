/*
 * Carries one TCP connection on a worker thread: it brings up the data connection, connects
 * directly or through a proxy, performs the TLS handshake if asked, then alternates between
 * sending queued blocks and receiving. The owner calls Prepare before starting Run, exchanges
 * bytes through QueueSend and Read, and closes with RequestStop, WaitEnded and ReleaseSocket in
 * that order. m_lock guards the socket handle and the ending flags, while the send list and the
 * receive buffer have locks of their own. An eventfd wakes the worker from its polls, and results
 * reach the owner as named events.
 */
#include "CNetWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "CCertificateCheck.h"
#include "CProxyHandshake.h"
#include "ConnectionWarning.h"
#include "NetTexts.h"
#include "connmgr.h"
#include "sslsock.h"

namespace {

constexpr DWORD kConnected = CONNMGR_STATUS_CONNECTED;
constexpr DWORD kSuspended = CONNMGR_STATUS_SUSPENDED;
constexpr int kBusyTimeoutMs = 100;
constexpr int kIdleTimeoutMs = 500;
constexpr int kSuspendedWaitMs = 1000;
constexpr int kDataConnectionWaitMs = 60000;
constexpr int kStatusPollMs = 100;

CJuxString Text(const char* text)
{
    // 65001 is the UTF-8 code page.
    return CJuxString(text, 65001);
}

CJuxString Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return Text(text);
}

CJuxString Decimal(int value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold any
    // int.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return Text(text);
}

bool IsLoopbackName(const CJuxString& host)
{
    return host == u"localhost" || host == u"127.0.0.1";
}

// The bytes of the text in the given code page, up to the first zero byte; empty when the
// conversion yields no buffer. The buffer is copied before it is handed back to the text that
// allocated it.
std::string Bytes(const CJuxString& text, int codePage)
{
    std::string out;
    unsigned char* bytes = text.GetBuffer(codePage);
    if (bytes != nullptr) {
        out = reinterpret_cast<char*>(bytes);
        text.FreeBuffer(bytes);
    }
    return out;
}

}  // namespace

CNetWorker::CNetWorker(const NetEventTarget& target, const ConnectionSettings& settings, const void* connection)
    : m_target(target),
      m_settings(settings),
      m_connection(connection),
      m_hostUtf8(Bytes(settings.host, 65001)),
      m_receive(InitialReceiveBuffer)
{
    // Non-blocking, because DrainWake reads until the counter is empty and would otherwise hang. A
    // failure leaves -1 here, which Prepare reports, as a constructor returns no error.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CNetWorker::~CNetWorker()
{
    ReleaseDataConnection();
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

CJuxString CNetWorker::GetConnMgrStatusText(DWORD status) const
{
    // In the order of their texts in the language pack.
    static const struct {
        DWORD status;
        const char* english;
    } kTexts[] = {
        {0x20, "Connection is disconnected"},
        {0x21, "Connection failed and cannot not be reestablished"},
        {0x22, "User aborted connection"},
        {0x23, "Connection is ready to connect but disabled"},
        {0x24, "No path could be found to destination"},
        {0x27, "Phone resource needed and phone is off"},
        {0x28, "the connection could not be established because it would multi-home an exclusive connection"},
        {0x29, "Failed to allocate resources to make the connection"},
        {0x2A, "Connection link disconnected prematurely"},
        {0x2B, "Failed to authenticate user"},
        {0x2C, "Path with connection having requested property, ex. WAKE_ON_INCOMING, is not available"},
    };
    // The text id comes from the position in the table, not from the status: 0x24 is entry 4 and
    // gets id 295, while 0x27 is entry 5 and gets 296. Inserting or reordering entries shifts the
    // ids of those after them.
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        if (kTexts[i].status == status)
            return m_target.Text(NetTexts::ConnMgrStatusFirst + static_cast<int>(i), kTexts[i].english);
    }
    return CJuxString();
}

void CNetWorker::Warn(const CJuxString& text, const CJuxString& host, int port) const
{
    m_target.Warn(ConnectionWarningText(m_target.owner, text, host, port));
}

// Runs before the worker thread starts, so that a lack of descriptors is returned to the opener
// directly instead of through an event. ConnectDirect later replaces this socket with one made for
// the resolved address.
int CNetWorker::Prepare()
{
    if (m_wakeFd < 0) {
        return WSAENOBUFS;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return WSAGetLastError();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_socket = s;
    return 0;
}

// Wakes add up in the counter, so several before the worker looks cost it only one round.
void CNetWorker::Wake()
{
    uint64_t one = 1;
    if (::write(m_wakeFd, &one, sizeof(one)) < 0) {
        // The counter is already non-zero: the worker wakes anyway.
    }
}

void CNetWorker::DrainWake()
{
    uint64_t count;
    // The first read takes the whole count and resets it to zero; the next one fails because
    // nothing is left, which ends the loop.
    while (::read(m_wakeFd, &count, sizeof(count)) > 0) {
    }
}

// Posts an event, or with sync waits until the owner has handled it and returns the handler's
// result. Call it with none of this object's locks held: the synchronous path takes m_lock, and a
// handler may call back into Read or close the connection.
int CNetWorker::Deliver(const WCHAR* name, bool hasValue, intptr_t value, bool sync) const
{
    if (!sync) {
        return m_target.Deliver(name, m_connection, hasValue, value, false);
    }
    // While the owner's thread is to take a synchronous event, that thread
    // closing the connection must not wait for this one: it waits for it.
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Tested under the lock that RequestStop holds while setting the flag. So either the stop
        // is seen here and the event dropped, or m_delivering is set in time for WaitEnded to see
        // it.
        if (Stopped()) {
            return 0;
        }
        m_delivering = true;
        m_endedSignal.notify_all();
    }
    int result = m_target.Deliver(name, m_connection, hasValue, value, true);
    std::lock_guard<std::mutex> guard(m_lock);
    m_delivering = false;
    return result;
}

// ---- owner side ----

void CNetWorker::RequestStop()
{
    // Holding the lock keeps the descriptor from being closed, and its number reused, between the
    // test and the shutdown. The shutdown ends a blocked receive or send; the wake ends a poll.
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    if (m_socket != INVALID_SOCKET) {
        ::shutdown(m_socket, SHUT_RDWR);
    }
    Wake();
}

bool CNetWorker::WaitEnded(int timeoutMs)
{
    // The owner's own thread, while this worker waits for it to take a
    // synchronous event, would wait for nothing.
    const bool owner = m_target.OnOwnerThread();
    std::unique_lock<std::mutex> guard(m_lock);
    // For the owner's thread the wait also ends while a synchronous event is under way. The result
    // is then still false, so the caller must treat the worker as running.
    m_endedSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                           [this, owner] { return m_ended || (owner && m_delivering); });
    return m_ended;
}

void CNetWorker::ReleaseSocket(bool workerEnded)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Decides which side closes the socket. A worker that ended after the caller's wait ran out
    // has set m_ended, so the socket is closed here; otherwise Run sees m_abandoned and closes it.
    // Both flags change under m_lock, so the socket is closed once.
    if (!workerEnded && !m_ended) {
        m_abandoned = true;  // the worker closes it when it ends
        return;
    }
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    // Taken while m_lock is held. Code that needs both locks must take them in this order, or the
    // two threads can block each other.
    std::lock_guard<std::mutex> sendGuard(m_sendLock);
    m_sendList.clear();
}

// Copies the bytes, so the caller may reuse its buffer at once. A return of 0 means queued, not
// sent: the outcome follows as one "Write" event per block. An empty block is accepted but brings
// no event.
int CNetWorker::QueueSend(const void* data, int size)
{
    if (size < 0 || (data == nullptr && size > 0)) {
        return -1;
    }
    if (size == 0) {
        return 0;
    }
    Block block;
    block.bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_sendList.push_back(std::move(block));
    }
    Wake();
    return 0;
}

int CNetWorker::Read(void* buffer, int size)
{
    if (size <= 0 || buffer == nullptr) {
        return 0;
    }
    bool wasFull;
    int count;
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        // Full means that no byte is free, counting the space before m_start as free. Rounds
        // leaves the socket out of its poll in exactly this state, hence the wake below.
        wasFull = m_fill == static_cast<int>(m_receive.size());
        count = std::min(size, m_fill);
        std::memcpy(buffer, m_receive.data() + m_start, static_cast<size_t>(count));
        // The rest stays where it is: reading a frame at a time from a full
        // buffer would otherwise move the whole buffer each time.
        m_fill -= count;
        // With 1000 bytes held from offset 0, reading 100 leaves 900 at offset 100. Once all is
        // read the offset returns to 0, which frees the whole buffer without a move.
        m_start = m_fill > 0 ? m_start + count : 0;
    }
    if (wasFull && count > 0) {
        Wake();  // reading was paused for want of space
    }
    return count;
}

int CNetWorker::BytesAvailable() const
{
    std::lock_guard<std::mutex> guard(m_receiveLock);
    return m_fill;
}

int CNetWorker::SetKeepAlive(int on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_socket == INVALID_SOCKET) {
        return -1;
    }
    DWORD value = on ? 1 : 0;
    setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&value), sizeof(value));
    // Times are in milliseconds: the first probe goes out after 120 seconds of silence, and
    // unanswered ones are repeated every 10 seconds.
    tcp_keepalive values{value, 120000, 10000};
    DWORD returned = 0;
    return WSAIoctl(m_socket, SIO_KEEPALIVE_VALS, &values, sizeof(values), nullptr, 0, &returned, nullptr, nullptr) ==
                   0
               ? 0
               : -1;
}

int CNetWorker::ReceiveBufferSize() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int size = 0;
    int length = sizeof(size);
    if (m_socket == INVALID_SOCKET ||
        getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) != 0) {
        return 0;
    }
    return size;
}

// ---- the worker ----

void CNetWorker::Run()
{
    // The result is not used: after a failed data connection, which has given its own warning, the
    // connect is still tried.
    EstablishDataConnection();
    int result = ConnectToDestination();
    if (result == 0 && m_settings.secureMode != ConnectionSettings::SecureOff) {
        result = SecureHandshake();
    }
    // A connection its owner stopped meanwhile reports no connect.
    if (!Stopped()) {
        // A failed connect is reported by this event alone, with the error as its value; no
        // "Close" follows, since Rounds is not entered.
        Deliver(u"Connect", result != 0, result);
    }
    if (result == 0) {
        int on = 1;
        SOCKET s;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            s = m_socket;
        }
        // The limits served the proxy and TLS exchanges. They are lifted now because an
        // established connection may stay silent for any length of time.
        SetHandshakeTimeout(s, 0);
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        Rounds();
    }
    ReleaseDataConnection();

    // From here on the owner may stop waiting and release the socket, so this must stay the last
    // step. The data connection is released before it, while the worker alone uses that handle.
    std::lock_guard<std::mutex> guard(m_lock);
    m_ended = true;
    if (m_abandoned && m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    m_endedSignal.notify_all();
}

int CNetWorker::EstablishDataConnection()
{
    // The link must lead to the first host contacted, which is the proxy if there is one. A proxy
    // on this device says nothing about the network needed, so the destination's host is used
    // then.
    const CJuxString& target =
        m_settings.proxyType != ConnectionSettings::ProxyNone && !IsLoopbackName(m_settings.proxyHost)
            ? m_settings.proxyHost
            : m_settings.host;
    CJuxString url = CJuxString(u"http://") + target;
    CONNMGR_GUID network{};
    DWORD index = 0;
    if (ConnMgrMapURL(url, &network, &index) != 0) {
        return FailDataConnection(CJuxString());
    }
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof(info);
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_SOCKS4 | CONNMGR_FLAG_PROXY_SOCKS5 |
                   CONNMGR_FLAG_SUSPEND_AWARE;
    info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
    info.guidDestNet = network;
    HANDLE handle = nullptr;
    HRESULT hr = ConnMgrEstablishConnection(&info, &handle);
    if (hr != 0) {
        // The digit in the detail tells the failed step: 1 the request, 3 the status query, 2 a
        // stop by the owner. An HRESULT of 0x80004005 here gives " 1 0x80004005".
        return FailDataConnection(Text(" 1 0x") + Hex(static_cast<unsigned>(hr)));
    }
    m_dataConnection = handle;

    DWORD status = 0;
    // The time is counted in polls of 100 ms, so the limit of 60000 is reached after 600 of them.
    // A wake shortens a poll but counts as a full one.
    for (int waited = 0;; waited += kStatusPollMs) {
        hr = ConnMgrConnectionStatus(handle, &status);
        if (hr != 0) {
            return FailDataConnection(Text(" 3 0x") + Hex(static_cast<unsigned>(hr)));
        }
        if (status == kConnected) {
            break;
        }
        // The 0x20 bit marks the statuses in which the connection is down. The two waiting ones
        // also pass through here but may still lead to a connection, so polling goes on for them.
        if ((status & 0x20) && status != CONNMGR_STATUS_WAITINGFORPATH && status != CONNMGR_STATUS_WAITINGFORPHONE) {
            CJuxString text = GetConnMgrStatusText(status);
            return FailDataConnection(text.GetLength() > 0 ? Text(": ") + text : Text(" 0x") + Hex(status));
        }
        if (waited >= kDataConnectionWaitMs) {
            CJuxString text = GetConnMgrStatusText(status);
            return FailDataConnection(m_target.Text(NetTexts::TimeoutExpired, ": timeout expired ") +
                                      (text.GetLength() > 0 ? Text("(") + text + Text(")") : CJuxString()));
        }
        pollfd wake{m_wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, kStatusPollMs) > 0) {
            DrainWake();  // queued bytes wake the worker too; they wait for the link
        }
        if (Stopped()) {
            return FailDataConnection(Text(" 2 0x") + Hex(0));
        }
    }

    // Without a proxy of its own, the connection takes over the one configured for the network.
    // This must happen before ConnectToDestination, which chooses its path by
    // m_settings.proxyType.
    if (m_settings.proxyType == ConnectionSettings::ProxyNone) {
        PROXY_CONFIG config{};
        if (ConnMgrProviderMessage(handle, &IID_ConnPrv_IProxyExtension, nullptr, 0, 0,
                                   reinterpret_cast<BYTE*>(&config), sizeof(config)) == 0) {
            int type = config.dwType == CONNMGR_PROXY_HTTP     ? ConnectionSettings::ProxyHttp
                       : config.dwType == CONNMGR_PROXY_SOCKS4 ? ConnectionSettings::ProxySocks4
                       : config.dwType == CONNMGR_PROXY_SOCKS5 ? ConnectionSettings::ProxySocks5
                                                               : ConnectionSettings::ProxyNone;
            if (type != ConnectionSettings::ProxyNone) {
                // Ends each array at its last element, so that making a string from it cannot run
                // past the array.
                config.szProxyServer[255] = 0;
                config.szUsername[127] = 0;
                config.szPassword[127] = 0;
                CJuxString server(config.szProxyServer);
                // "cache:8080" gives the host "cache" and the port 8080; without a colon the whole
                // text is the host and the port is 0.
                int colon = server.Find(0, CJuxString(u":"));
                m_settings.proxyType = type;
                m_settings.proxyHost = colon < 0 ? server : server.Substring(0, colon);
                m_settings.proxyPort =
                    colon < 0 ? 0 : std::atoi(Bytes(server.Substring(colon + 1, server.GetLength()), 0).c_str());
                m_settings.proxyLogin = CJuxString(config.szUsername);
                m_settings.proxyPassword = CJuxString(config.szPassword);
                m_settings.proxyAuthentication = m_settings.proxyLogin.GetLength() > 0 ? 1 : 0;
            }
        }
    }
    return 0;
}

int CNetWorker::FailDataConnection(const CJuxString& detail)
{
    // Does nothing when the failure came before a handle was stored. Clearing the handle also
    // makes Rounds skip its link checks.
    ReleaseDataConnection();
    if (!Stopped()) {
        Warn(m_target.Text(NetTexts::InternetConnection, "Internet connection error") + detail, m_settings.host,
             m_settings.port);
    }
    return -1;
}

void CNetWorker::ReleaseDataConnection()
{
    if (m_dataConnection != nullptr) {
        ConnMgrReleaseConnection(m_dataConnection, 0);
        m_dataConnection = nullptr;
    }
}

int CNetWorker::ConnectToDestination()
{
    // Checked before any proxy request is built, as the name becomes part of it. A refused name is
    // reported like one that cannot be resolved.
    if (!CProxyHandshake::IsValidHostName(m_settings.host)) {
        Warn(m_target.Text(NetTexts::NameResolution, "Name resolution error: ") + Decimal(WSAHOST_NOT_FOUND),
             m_settings.host, m_settings.port);
        return WSAHOST_NOT_FOUND;
    }
    switch (m_settings.proxyType) {
    case ConnectionSettings::ProxyNone:
        return ConnectDirect(m_settings.host, m_settings.port);
    case ConnectionSettings::ProxyHttp:
    case ConnectionSettings::ProxySocks4:
    case ConnectionSettings::ProxySocks5: {
        // The proxy is reached like any destination; the handshake then asks it, on the same
        // socket, for the tunnel to the real host.
        int result = ConnectDirect(m_settings.proxyHost, m_settings.proxyPort);
        if (result != 0) {
            return result;
        }
        SOCKET s;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            s = m_socket;
        }
        CProxyHandshake handshake(s, m_settings, m_target, m_stop);
        return m_settings.proxyType == ConnectionSettings::ProxyHttp     ? handshake.Http()
               : m_settings.proxyType == ConnectionSettings::ProxySocks4 ? handshake.Socks4()
                                                                         : handshake.Socks5();
    }
    default:
        return -1;
    }
}

int CNetWorker::ConnectDirect(const CJuxString& host, int port)
{
    std::string name = Bytes(host, 0);
    char service[16];
    std::snprintf(service, sizeof(service), "%d", port);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(name.c_str(), service, &hints, &found);
    if (rc != 0) {
        int error = WSAErrorFromAddrInfo(rc);
        if (!Stopped()) {
            Warn(m_target.Text(NetTexts::NameResolution, "Name resolution error: ") + Decimal(error), host, port);
        }
        return error;
    }
    // The result if the list holds no address of a usable family.
    int lastError = WSAECONNREFUSED;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) {
            continue;
        }
        SOCKET s;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Tested under m_lock together with the replacement of m_socket: after RequestStop no
            // new socket is opened, and before it the stop finds the current one to shut down.
            if (Stopped()) {
                lastError = WSAEINTR;
                break;
            }
            if (m_socket != INVALID_SOCKET) {
                closesocket(m_socket);
                m_socket = INVALID_SOCKET;
            }
            s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (s == INVALID_SOCKET) {
                lastError = WSAGetLastError();
                continue;
            }
            m_socket = s;
        }
        // TLS is set up before connecting, but its handshake is deferred, so the proxy protocols
        // still pass in the clear. On failure the error is read before closesocket can change it,
        // and the next address is tried.
        if ((m_settings.secureMode == ConnectionSettings::SecureOff || SetUpSecure(s)) &&
            connect(s, a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0) {
            SetHandshakeTimeout(s, HandshakeTimeoutMs.load());
            freeaddrinfo(found);
            return 0;
        }
        lastError = WSAGetLastError();
        std::lock_guard<std::mutex> guard(m_lock);
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    freeaddrinfo(found);
    if (!Stopped()) {
        Warn(m_target.Text(NetTexts::CannotConnect, "Can't connect to destination host"), host, port);
    }
    return lastError;
}

void CNetWorker::SetHandshakeTimeout(SOCKET s, int timeoutMs)
{
    // 1500 ms becomes 1 second and 500000 microseconds. Zero in both fields means no limit.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

bool CNetWorker::SetUpSecure(SOCKET s)
{
    DWORD mode = SO_SEC_SSL;
    DWORD returned = 0;
    SSLVALIDATECERTHOOK hook{&CNetWorker::ValidateCertificate, this};
    DWORD protocols = SSL_PROTOCOL_TLS1_2 | SSL_PROTOCOL_TLS1_3;
    DWORD flags = SSL_FLAG_DEFER_HANDSHAKE;
    return setsockopt(s, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&mode), sizeof(mode)) == 0 &&
           WSAIoctl(s, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof(hook), nullptr, 0, &returned, nullptr,
                    nullptr) == 0 &&
           WSAIoctl(s, SO_SSL_SET_PROTOCOLS, &protocols, sizeof(protocols), nullptr, 0, &returned, nullptr,
                    nullptr) == 0 &&
           WSAIoctl(s, SO_SSL_SET_PEERNAME, const_cast<char*>(m_hostUtf8.c_str()),
                    static_cast<DWORD>(m_hostUtf8.size() + 1), nullptr, 0, &returned, nullptr, nullptr) == 0 &&
           WSAIoctl(s, SO_SSL_SET_FLAGS, &flags, sizeof(flags), nullptr, 0, &returned, nullptr, nullptr) == 0;
}

int CNetWorker::ValidateCertificate(DWORD type, LPVOID context, DWORD chainLength, const SSL_CERT_BLOB* chain,
                                    DWORD flags)
{
    // The context is the worker that SetUpSecure registered, so it must outlive the socket's
    // handshake.
    auto* self = static_cast<CNetWorker*>(context);
    if (type != SSL_CERT_X509 || chainLength == 0 || chain == nullptr) {
        return SSL_ERR_BAD_DATA;
    }
    bool trusted = !(flags & SSL_CERT_FLAG_ISSUER_UNKNOWN);
    // The first certificate of the chain is the server's own. The secure layer has judged the
    // chain and reports an unknown issuer by flag; dates and name are judged here.
    return CCertificateCheck::Accepts(chain[0].pbData, static_cast<int>(chain[0].cbSize), trusted, self->m_hostUtf8)
               ? SSL_ERR_OKAY
               : SSL_ERR_CERT_UNKNOWN;
}

int CNetWorker::SecureHandshake()
{
    SOCKET s;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        s = m_socket;
    }
    DWORD returned = 0;
    // Performs the handshake deferred by SetUpSecure, once any proxy tunnel stands. It calls
    // ValidateCertificate on the way.
    if (WSAIoctl(s, SO_SSL_PERFORM_HANDSHAKE, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr) != 0) {
        if (!Stopped()) {
            Warn(m_target.Text(NetTexts::SecureConnection,
                               "Secure connection error: the server's certificate was not accepted"),
                 m_settings.host, m_settings.port);
        }
        return -1;
    }
    return 0;
}

void CNetWorker::Rounds()
{
    int timeoutMs = kBusyTimeoutMs;
    SOCKET s;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        s = m_socket;
    }
    // Each way out of this loop posts one "Close": without a value when the owner stopped the
    // connection, otherwise with an error, a status or 0. The helpers that return non-zero have
    // already posted theirs.
    for (;;) {
        if (Stopped()) {
            Deliver(u"Close", false, 0);
            return;
        }
        if (m_dataConnection != nullptr) {
            DWORD status = 0;
            HRESULT hr = ConnMgrConnectionStatus(m_dataConnection, &status);
            if (hr != 0) {
                Deliver(u"Close", true, hr);
                return;
            }
            if (status == kSuspended) {
                // Nothing is sent or received while the link is suspended; queued blocks stay in
                // the list. The status is asked again after each wait.
                if (WaitWhileSuspended() != 0) {
                    return;
                }
                continue;
            }
            if (status != kConnected) {
                if (!Stopped()) {
                    Warn(m_target.Text(NetTexts::InternetConnection, "Internet connection error") + Text(": ") +
                             GetConnMgrStatusText(status),
                         m_settings.host, m_settings.port);
                }
                Deliver(u"Close", true, static_cast<intptr_t>(status));
                return;
            }
        }
        // Sending comes before the poll, so blocks queued during the last round do not wait for
        // incoming data.
        if (!SendQueued()) {
            continue;  // stopped while sending
        }

        bool hasSpace;
        {
            std::lock_guard<std::mutex> guard(m_receiveLock);
            hasSpace = m_fill < static_cast<int>(m_receive.size());
        }
        ULONG pending = 0;
        if (hasSpace && ioctlsocket(s, FIONREAD, &pending) == 0 && pending > 0) {
            timeoutMs = 0;  // bytes already waiting, possibly inside the TLS layer
        }
        // poll ignores a negative descriptor, so with a full buffer only a wake or the timeout
        // ends the wait, and unread data stays in the socket to slow the sender down.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {hasSpace ? s : -1, POLLIN, 0}};
        int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            Deliver(u"Close", true, WSAGetLastError());
            return;
        }
        // Drained before the next SendQueued looks at the list: a block queued after this point
        // leaves the counter set and ends the next poll at once.
        if (fds[0].revents != 0) {
            DrainWake();
        }
        // A hang-up counts as readable, so that bytes which arrived before it are still received;
        // the receive then returns 0 and reports the end.
        bool readable = (fds[1].revents & (POLLIN | POLLHUP)) != 0 || (hasSpace && pending > 0);
        if (!readable && (fds[1].revents & POLLERR) != 0) {
            int error = 0;
            int length = sizeof(error);
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            errno = error;
            Deliver(u"Close", true, WSAGetLastError());
            return;
        }
        if (!readable) {
            // After a poll with no event the wait grows from 100 to 500 ms; a wake or received
            // data brings it back to 100. The timeout also sets how often the link status is
            // checked.
            timeoutMs = rc == 0 ? kIdleTimeoutMs : kBusyTimeoutMs;
            continue;
        }
        timeoutMs = kBusyTimeoutMs;
        int result = ReceiveRound();
        if (result != 0) {
            return;
        }
    }
}

bool CNetWorker::SendQueued()
{
    SOCKET s;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        s = m_socket;
    }
    for (;;) {
        Block block;
        {
            std::lock_guard<std::mutex> guard(m_sendLock);
            if (m_sendList.empty()) {
                return true;
            }
            // Taken out of the list so that the lock is free during the send, which may block, and
            // QueueSend never waits for the network.
            block = std::move(m_sendList.front());
            m_sendList.pop_front();
        }
        if (Stopped()) {
            return false;
        }
        size_t done = 0;
        bool failed = false;
        while (done < block.bytes.size()) {
            // send may take only part of the block: if 400 of 1000 bytes go out, the next call
            // starts at offset 400.
            int sent = send(s, block.bytes.data() + done, static_cast<int>(block.bytes.size() - done), 0);
            if (sent <= 0) {
                failed = true;
                break;
            }
            done += static_cast<size_t>(sent);
        }
        // A failed block carries the value -1 but does not end the connection here; the receiving
        // side finds that out.
        Deliver(u"Write", failed, -1);
    }
}

// One receive into the buffer and its "Receive"; non-zero when the
// connection ended (its "Close" posted).
int CNetWorker::ReceiveRound()
{
    SOCKET s;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        s = m_socket;
    }
    int space;
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        const int free = static_cast<int>(m_receive.size()) - m_fill;
        // What the owner has not read yet moves to the front once the space
        // read before it is at least half of the free space.
        if (m_start > 0 && m_start >= free / 2) {
            std::memmove(m_receive.data(), m_receive.data() + m_start, static_cast<size_t>(m_fill));
            m_start = 0;
        }
        space = static_cast<int>(m_receive.size()) - m_start - m_fill;
    }
    if (m_scratch.size() < static_cast<size_t>(space)) {
        m_scratch.resize(static_cast<size_t>(space));
    }
    // Received into a separate buffer without the lock, so that the owner can keep reading
    // meanwhile.
    int got = recv(s, m_scratch.data(), space, 0);
    // Tested before the result, because the shutdown in RequestStop also ends the receive and
    // would look like the peer's close.
    if (Stopped()) {
        Deliver(u"Close", false, 0);
        return 1;
    }
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        return 0;  // only protocol records of the secure layer arrived
    }
    if (got < 0) {
        Deliver(u"Close", true, -1);
        return 1;
    }
    if (got == 0) {
        Deliver(u"Close", true, 0);  // the peer closed the connection
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(m_receiveLock);
        // The owner may have read since the space was measured. Read moves the start up by what it
        // takes off the fill, or resets it to 0, so the end of the data never moves up and the
        // bytes still fit.
        std::memcpy(m_receive.data() + m_start + m_fill, m_scratch.data(), static_cast<size_t>(got));
        m_fill += got;
    }
    // Synchronous, so the owner can read before the buffer's size is judged below.
    Deliver(u"Receive", true, got, true);
    std::lock_guard<std::mutex> guard(m_receiveLock);
    int size = static_cast<int>(m_receive.size());
    // Still full after the owner's handler: it may need a longer piece than the buffer holds, so
    // the size doubles up to the maximum. At the maximum, receiving pauses until Read makes room.
    bool ownerWaitsForMore = m_fill == size && size < MaxReceiveBuffer;
    // The receive filled all the space offered, so more is probably waiting; larger receives then
    // save rounds.
    bool streaming = got == space && size < StreamingReceiveBuffer;
    if (ownerWaitsForMore || streaming) {
        m_receive.resize(static_cast<size_t>(std::min(size * 2, MaxReceiveBuffer)));
    }
    return 0;
}

int CNetWorker::WaitWhileSuspended()
{
    // Ends early on a wake, so a stop is noticed without waiting out the full second.
    pollfd wake{m_wakeFd, POLLIN, 0};
    ::poll(&wake, 1, kSuspendedWaitMs);
    if (wake.revents != 0) {
        DrainWake();
    }
    if (Stopped()) {
        Deliver(u"Close", false, 0);
        return 1;
    }
    return 0;
}
