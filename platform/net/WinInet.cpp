/*
 * Offers the WinInet HTTP calls on top of libcurl. A session leads to a connection and that to a
 * request, each copying what it needs from its parent, so a parent can be closed while its
 * children live on. HttpSendRequestW performs the whole transfer before it returns and keeps the
 * body in memory; the query and read calls then serve that buffer. A locked set of live handles
 * lets the calls recognise values that are not open handles.
 */
#include "wininet.h"

#include "WideText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// 1,048,576 bytes; a body of exactly this size is still accepted.
constexpr size_t kMaxBody = 1 << 20;
constexpr long kConnectTimeoutS = 15;
constexpr long kTotalTimeoutS = 30;

enum class Kind { Session, Connection, Request };

// One structure serves the three kinds, and kind tells which fields carry meaning. For a request,
// readPos stays at or below body.size(), which the subtractions in the query and read calls rely
// on.
struct Handle {
    Kind kind = Kind::Session;
    std::string agent;  // session
    std::string server;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    std::string verb;  // request
    std::string path;
    DWORD flags = 0;
    bool sent = false;
    std::vector<char> body;
    size_t readPos = 0;
};

Handle* NewHandle(Kind kind)
{
    auto* h = new Handle();
    h->kind = kind;
    return h;
}

std::mutex g_lock;
std::set<Handle*>& Handles()
{
    static std::set<Handle*> handles;
    return handles;
}

// Membership is tested before kind is read, so a stale or made-up handle value is compared but not
// dereferenced. A handle of the wrong kind gives null as well.
Handle* Find(HINTERNET handle, Kind kind)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto* h = static_cast<Handle*>(handle);
    return Handles().count(h) != 0 && h->kind == kind ? h : nullptr;
}

HINTERNET Add(Handle* h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Handles().insert(h);
    return h;
}

// libcurl treats a return value other than the offered size as a write error. With 1,048,000 bytes
// held, a block of 1,000 would make 1,049,000, over the limit, so 0 is returned and the transfer
// fails.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::vector<char>*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxBody) {
        return 0;  // aborts the transfer
    }
    body->insert(body->end(), data, data + n);
    return n;
}

// Runs when a session is opened. A request can only be reached through a session, so the global
// setup is done before the first curl_easy_init.
void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Splits the text at CRLF and skips empty lines. For "A: 1\r\nB: 2" the first break is at 4, the
// next line starts at 6, and the missing second break ends the loop. With no headers and no flag
// the result is null, which libcurl takes as no extra headers. The caller frees the list.
curl_slist* HeaderList(const std::string& headers, DWORD flags)
{
    curl_slist* list = nullptr;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        std::string line = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) {
            list = curl_slist_append(list, line.c_str());
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    if (flags & INTERNET_FLAG_PRAGMA_NOCACHE) {
        list = curl_slist_append(list, "Pragma: no-cache");
    }
    return list;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags)
{
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        return nullptr;  // only direct access is offered
    }
    InitCurl();
    auto* h = NewHandle(Kind::Session);
    h->agent = jux::net::ToUtf8(agent);
    return Add(h);
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context)
{
    Handle* s = Find(session, Kind::Session);
    std::string server = jux::net::ToUtf8(serverName);
    // These characters would end or shift the host part of the URL that HttpSendRequestW
    // assembles: in "a@b", for example, the host would become b.
    if (s == nullptr || service != INTERNET_SERVICE_HTTP || server.empty() ||
        server.find_first_of("/@?# \t\r\n") != std::string::npos) {
        return nullptr;
    }
    auto* h = NewHandle(Kind::Connection);
    h->agent = s->agent;
    h->server = server;
    h->port = port == 0 ? INTERNET_DEFAULT_HTTP_PORT : port;
    return Add(h);
}

HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context)
{
    Handle* c = Find(connection, Kind::Connection);
    if (c == nullptr) {
        return nullptr;
    }
    auto* h = NewHandle(Kind::Request);
    h->agent = c->agent;
    h->server = c->server;
    h->port = c->port;
    h->verb = verb != nullptr ? jux::net::ToUtf8(verb) : "GET";
    h->path = objectName != nullptr ? jux::net::ToUtf8(objectName) : "/";
    // The path follows the port directly in the URL, so it needs its leading slash: "index.html"
    // becomes "/index.html" and an empty name becomes "/".
    if (h->path.empty() || h->path[0] != '/') {
        h->path.insert(h->path.begin(), '/');
    }
    h->flags = flags;
    return Add(h);
}

// Blocks until the transfer ends or times out. Verbs other than GET are refused before anything is
// sent.
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    Handle* r = Find(request, Kind::Request);
    if (r == nullptr || r->verb != "GET") {
        return FALSE;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return FALSE;
    }
    // A length of -1 means the headers run to their terminating zero.
    std::string headerText =
        headers == nullptr ? std::string() : jux::net::ToUtf8(headers, headersLength == static_cast<DWORD>(-1)
                                                                           ? static_cast<size_t>(-1)
                                                                           : headersLength);
    curl_slist* list = HeaderList(headerText, r->flags);
    bool secure = (r->flags & INTERNET_FLAG_SECURE) != 0;
    std::string url = (secure ? "https://" : "http://") + r->server + ":" + std::to_string(r->port) + r->path;
    // Drops the result of an earlier send, so the same request can be sent again and read from the
    // start.
    r->body.clear();
    r->readPos = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    if (secure) {
        // The chain and the host name are checked, as for secure sockets.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        const char* caFile = std::getenv("JUX_TLS_CA_FILE");
        if (caFile != nullptr && *caFile != 0) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
        }
    }
    // The asterisk matches every host, which also switches off proxies named in the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, r->agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutS);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r->body);
    CURLcode result = curl_easy_perform(curl);
    // libcurl does not copy the header list, so it has to live until the transfer is over.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    // Success means the transfer completed, whatever the HTTP status: a 404 page gives TRUE and
    // its body can be read.
    r->sent = result == CURLE_OK;
    if (!r->sent) {
        // A transfer that broke off may have left part of a body, which is discarded.
        r->body.clear();
    }
    return r->sent ? TRUE : FALSE;
}

BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD bytesAvailable, DWORD flags, DWORD_PTR context)
{
    Handle* r = Find(file, Kind::Request);
    if (r == nullptr || !r->sent || bytesAvailable == nullptr) {
        return FALSE;
    }
    *bytesAvailable = static_cast<DWORD>(r->body.size() - r->readPos);
    return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    Handle* r = Find(file, Kind::Request);
    if (r == nullptr || !r->sent || bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0)) {
        return FALSE;
    }
    // The end of the body is a success with zero bytes. Ten bytes read in steps of four give 4, 4,
    // 2 and then 0.
    size_t n = std::min<size_t>(bytesToRead, r->body.size() - r->readPos);
    if (n > 0) {
        std::memcpy(buffer, r->body.data() + r->readPos, n);
    }
    r->readPos += n;
    *bytesRead = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto* h = static_cast<Handle*>(handle);
    // Erasing first makes a second close of the same value return FALSE without touching freed
    // memory.
    if (Handles().erase(h) == 0) {
        return FALSE;
    }
    delete h;
    return TRUE;
}
