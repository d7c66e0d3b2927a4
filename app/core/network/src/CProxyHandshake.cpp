/*
 * Asks a proxy on an already connected socket to open a tunnel to the destination, by HTTP
 * CONNECT, SOCKS4 or SOCKS5. Http, Socks4 and Socks5 each send their request through SendAll, read
 * the answer and return 0 when the tunnel stands; otherwise they return an error code through
 * Fail, which also warns the user. The SOCKS variants resolve the destination here and send its
 * IPv4 address, while HTTP passes the name on. None of them reads past the proxy's answer, since
 * the bytes after it belong to the tunnel.
 */
#include "CProxyHandshake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ConnectionWarning.h"
#include "NetTexts.h"

// An id for the text source, with the English text used when that source has none. Fail, a class
// member, takes this type, so it stays outside the unnamed namespace below.
struct ProxyText {
    int id;
    const char* english;
};

namespace {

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

constexpr ProxyText kProxyUnreachable{NetTexts::ProxyUnreachable, "Can't connect to proxy server"};
constexpr ProxyText kCannotResolve{NetTexts::ProxyCannotResolve,
                                   "Can't resolve destination server name for proxy server"};
constexpr ProxyText kSocks5AuthType{NetTexts::Socks5AuthType, "SOCKS5 proxy server error: auth type not supported"};
constexpr ProxyText kSocks5Auth{NetTexts::Socks5Auth, "SOCKS5 proxy server error: auth error"};
constexpr ProxyText kSocks5Connect{NetTexts::Socks5Connect,
                                   "SOCKS5 proxy server error: can't connect to destination host"};
constexpr ProxyText kSocks4Error{NetTexts::Socks4Error, "SOCKS4 proxy server error"};
constexpr ProxyText kHttpError{NetTexts::HttpProxyError, "HTTP proxy server error "};

}  // namespace

// m_stopped refers to the caller's flag, as an atomic cannot be copied. The flag therefore has to
// outlive the handshake, and Fail sees a later change to it.
CProxyHandshake::CProxyHandshake(SOCKET s, const ConnectionSettings& settings, const NetEventTarget& target,
                                 const std::atomic<bool>& stopped)
    : m_socket(s), m_settings(settings), m_target(target), m_stopped(stopped)
{
}

bool CProxyHandshake::IsValidHostName(const CJuxString& host)
{
    if (host.GetLength() == 0 || host.GetUnits() == nullptr) {
        return false;
    }
    for (int i = 0; i < host.GetLength(); ++i) {
        WCHAR c = host.GetUnits()[i];
        // Refuses space, control characters such as CR and LF, and DEL. HttpRequest puts the host
        // into its request line unescaped, where one of these would split the line.
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

int CProxyHandshake::ResolveIPv4(const CJuxString& host, int port, sockaddr_in& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string name = Bytes(host, 1251);
    in_addr_t dotted = inet_addr(name.c_str());
    if (dotted != INADDR_NONE) {
        address.sin_addr.s_addr = dotted;
        return 0;
    }
    addrinfo hints{};
    // With AF_INET the results are IPv4 only, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        return rc != 0 ? WSAErrorFromAddrInfo(rc) : WSAHOST_NOT_FOUND;
    }
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

std::string CProxyHandshake::HttpRequest(const ConnectionSettings& settings)
{
    char port[16];
    std::snprintf(port, sizeof(port), "%d", settings.port);
    CJuxString text = CJuxString(u"CONNECT ") + settings.host + CJuxString(u":") + CJuxString(port, 0) +
           CJuxString(u" HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-agent: Mozilla/4.0\r\n");
    if (settings.proxyAuthentication) {
        CJuxString credentials = settings.proxyLogin + CJuxString(u":") + settings.proxyPassword;
        text += CJuxString(u"Proxy-Authorization: basic ") + credentials.GetBase64EncodedString() +
                CJuxString(u"\r\n");
    }
    text += CJuxString(u"\r\n");
    return Bytes(text, 1251);
}

int CProxyHandshake::HttpStatus(const std::string& reply)
{
    size_t space = reply.find(' ');
    if (space == std::string::npos) {
        return -1;
    }
    // For a reply that starts with "HTTP/1.0 200 OK" the first space is at 8 and the next
    // separator at 12, so the three characters from 9 on give 200.
    size_t end = reply.find_first_of(" \r\n", space + 1);
    std::string number = reply.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
    // Three digits at most, so atoi cannot overflow. An empty or non-numeric field gives -1 and
    // not a 0 that looks parsed.
    if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::atoi(number.c_str());
}

std::string CProxyHandshake::Socks4Request(const sockaddr_in& destination, const ConnectionSettings& settings)
{
    // Eight fixed bytes: version 4, command 1 for connect, port, address. Port and address are
    // already in network order and are copied unchanged, so port 443 becomes 01 BB. The login is
    // optional but its closing zero byte is not, so the shortest request has 9 bytes.
    std::string request(8, '\0');
    request[0] = 0x04;
    request[1] = 0x01;
    std::memcpy(&request[2], &destination.sin_port, 2);
    std::memcpy(&request[4], &destination.sin_addr.s_addr, 4);
    if (settings.proxyAuthentication) {
        request += Bytes(settings.proxyLogin, 1251);
    }
    request += '\0';
    return request;
}

bool CProxyHandshake::SendAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        int sent = send(m_socket, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

int CProxyHandshake::ReceiveExactly(char* buffer, int n)
{
    // The result is n, a smaller count when the proxy closes early, or SOCKET_ERROR. Callers tell
    // these apart, because only the last has a WSAGetLastError value to report.
    int got = 0;
    while (got < n) {
        int r = recv(m_socket, buffer + got, n - got, 0);
        if (r < 0) {
            return SOCKET_ERROR;
        }
        if (r == 0) {
            break;  // the proxy closed the connection
        }
        got += r;
    }
    return got;
}

int CProxyHandshake::Fail(const ProxyText& text, int result, const CJuxString& detail)
{
    // Once the flag is set a failure is no longer shown, but the result is returned either way.
    // The callers' WSAGetLastError() is evaluated before this body runs, so the warning cannot
    // change it.
    if (!m_stopped.load()) {
        m_target.Warn(ConnectionWarningText(m_target.owner, m_target.Text(text.id, text.english) + detail,
                                            m_settings.proxyHost, m_settings.proxyPort));
    }
    return result;
}

int CProxyHandshake::Http()
{
    if (!SendAll(HttpRequest(m_settings))) {
        return Fail(kProxyUnreachable, WSAGetLastError());
    }
    // The reply up to the blank line after its headers, one byte at a time so
    // that nothing of the tunnel is taken.
    std::string reply;
    bool complete = false;
    // The limit keeps a proxy that never sends the blank line from growing the reply without end;
    // such a reply stays incomplete and fails below.
    while (reply.size() < MaxHttpReply) {
        char c;
        int r = recv(m_socket, &c, 1, 0);
        if (r < 0) {
            return Fail(kProxyUnreachable, WSAGetLastError());
        }
        if (r == 0) {
            break;
        }
        reply += c;
        if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) {
            complete = true;
            break;
        }
        if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\n\n") == 0) {
            complete = true;
            break;
        }
    }
    // A 200 counts only when the headers have ended, or the rest of them would be taken for tunnel
    // data. A 407 reply gives result 407 and a warning text with 407 in it; a reply without a
    // status gives result -1 and shows 0.
    int status = HttpStatus(reply);
    if (status == 200 && complete) {
        return 0;
    }
    char number[16];
    std::snprintf(number, sizeof(number), "%d", status > 0 ? status : 0);
    return Fail(kHttpError, status > 0 && status != 200 ? status : -1, CJuxString(number, 65001));
}

int CProxyHandshake::Socks4()
{
    sockaddr_in destination;
    int error = ResolveIPv4(m_settings.host, m_settings.port, destination);
    if (error != 0) {
        return Fail(kCannotResolve, error);
    }
    if (!SendAll(Socks4Request(destination, m_settings))) {
        return Fail(kProxyUnreachable, WSAGetLastError());
    }
    char reply[8];
    int got = ReceiveExactly(reply, 8);
    if (got == SOCKET_ERROR) {
        return Fail(kProxyUnreachable, WSAGetLastError());
    }
    if (got != 8 || static_cast<unsigned char>(reply[1]) != 0x5A) {
        return Fail(kSocks4Error, -1);
    }
    return 0;
}

int CProxyHandshake::Socks5()
{
    std::string login = Bytes(m_settings.proxyLogin, 1251);
    std::string password = Bytes(m_settings.proxyPassword, 1251);
    bool authenticate = m_settings.proxyAuthentication != 0;
    if (authenticate && (login.size() > 255 || password.size() > 255)) {
        return Fail(kSocks5Auth, -1);  // does not fit the one-byte lengths
    }
    sockaddr_in destination;
    int error = ResolveIPv4(m_settings.host, m_settings.port, destination);
    if (error != 0) {
        return Fail(kCannotResolve, error);
    }
    // Version 5 and one method on offer: 2 for login and password, or 0 for none. The length is
    // passed below because the last byte may be zero.
    const char greeting[3] = {0x05, 0x01, static_cast<char>(authenticate ? 0x02 : 0x00)};
    if (!SendAll(std::string(greeting, 3))) {
        return Fail(kProxyUnreachable, WSAGetLastError());
    }
    char method[2];
    int got = ReceiveExactly(method, 2);
    if (got == SOCKET_ERROR) {
        return Fail(kProxyUnreachable, WSAGetLastError());
    }
    // The proxy may choose no authentication even when the login method was offered, and the login
    // step is then skipped. A demand for a login that is not configured, or 0xFF for no acceptable
    // method, is refused.
    if (got != 2 || (method[1] != 0x00 && method[1] != 0x02) || (method[1] == 0x02 && !authenticate)) {
        return Fail(kSocks5AuthType, -1);
    }
    if (method[1] == 0x02) {
        std::string request;
        request += '\x01';
        request += static_cast<char>(login.size());
        request += login;
        request += static_cast<char>(password.size());
        request += password;
        if (!SendAll(request)) {
            return Fail(kSocks5Auth, WSAGetLastError());
        }
        char status[2];
        got = ReceiveExactly(status, 2);
        if (got == SOCKET_ERROR) {
            return Fail(kSocks5Auth, WSAGetLastError());
        }
        if (got != 2 || status[0] != 0x01 || status[1] != 0x00) {
            return Fail(kSocks5Auth, -1);
        }
    }
    // Version, connect command, reserved zero and address type 1 for IPv4. The initializer list
    // keeps the zero byte, at which a C string would end.
    std::string request = {0x05, 0x01, 0x00, 0x01};
    request.append(reinterpret_cast<const char*>(&destination.sin_addr.s_addr), 4);
    request.append(reinterpret_cast<const char*>(&destination.sin_port), 2);
    if (!SendAll(request)) {
        return Fail(kSocks5Connect, WSAGetLastError());
    }
    // VER REP RSV ATYP, then the bound address by its type, then the port.
    char head[4];
    got = ReceiveExactly(head, 4);
    if (got == SOCKET_ERROR) {
        return Fail(kSocks5Connect, WSAGetLastError());
    }
    if (got != 4 || head[0] != 0x05 || head[1] != 0x00) {
        return Fail(kSocks5Connect, -1);
    }
    // The bound address is not used but must be read to its end, or its bytes would show up as the
    // first tunnel data. The two added bytes are the port.
    int rest;
    switch (head[3]) {
    case 0x01:
        rest = 4 + 2;
        break;
    case 0x04:
        rest = 16 + 2;
        break;
    case 0x03: {
        char length;
        got = ReceiveExactly(&length, 1);
        if (got != 1) {
            return Fail(kSocks5Connect, got == SOCKET_ERROR ? WSAGetLastError() : -1);
        }
        // The cast keeps lengths above 127 positive; a name of 11 bytes leaves 13 to read.
        rest = static_cast<unsigned char>(length) + 2;
        break;
    }
    default:
        return Fail(kSocks5Connect, -1);
    }
    // The largest rest is a name of 255 bytes and the port, 257 in all.
    char bound[257];
    got = ReceiveExactly(bound, rest);
    if (got != rest) {
        return Fail(kSocks5Connect, got == SOCKET_ERROR ? WSAGetLastError() : -1);
    }
    return 0;
}
