/*
 * Answers the connection manager calls inside the process: a connection handle is the address of a
 * heap Request kept in one set under g_lock. Establishing adds to the set, releasing removes and
 * deletes, and the calls that take a handle look it up there before using it. Proxy queries are
 * answered from an environment variable, and a simulated status can override what status queries
 * report.
 */
#include "connmgr.h"

#include "WideText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);

// One data-connection request; the link is up as soon as it is made.
struct Request {
    DWORD status = CONNMGR_STATUS_CONNECTED;
};

// Zero means no override, so a status of 0 cannot be simulated. Atomic because it is set without
// taking g_lock.
std::atomic<DWORD> g_simulatedStatus{0};
std::mutex g_lock;
// Never destroyed: a connection's worker left to end by itself may release
// its request while the process exits.
std::set<Request*>& Requests()
{
    static auto* requests = new std::set<Request*>;
    return *requests;
}

// Compares only the address, so a stale or foreign handle is never dereferenced. Takes g_lock
// itself, so it must not be called with that lock held.
bool IsRequest(HANDLE connection)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return Requests().count(static_cast<Request*>(connection)) != 0;
}

void CopyText(WCHAR* out, size_t capacity, const std::string& text)
{
    std::u16string wide = jux::net::FromUtf8(text);
    // Longer text is cut to leave room for the terminator: a capacity of 128 keeps at most 127
    // units. Capacity must be at least 1, or the subtraction wraps.
    size_t n = wide.size() < capacity - 1 ? wide.size() : capacity - 1;
    std::memcpy(out, wide.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

// JUX_CONNMGR_PROXY: "type:host:port[:user[:password]]".
bool ProviderProxy(PROXY_CONFIG& config)
{
    const char* value = std::getenv("JUX_CONNMGR_PROXY");
    if (value == nullptr || *value == 0) {
        return false;
    }
    std::string fields[5];
    size_t count = 0;
    std::string text = value;
    size_t start = 0;
    while (count < 5) {
        // The fifth field takes the rest of the text, so a password may contain colons:
        // "http:h:80:u:a:b" gives the password "a:b".
        size_t colon = count < 4 ? text.find(':', start) : std::string::npos;
        fields[count++] = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    if (count < 3) {
        return false;
    }
    std::memset(&config, 0, sizeof(config));
    if (fields[0] == "http") {
        config.dwType = CONNMGR_PROXY_HTTP;
    } else if (fields[0] == "socks4") {
        config.dwType = CONNMGR_PROXY_SOCKS4;
    } else if (fields[0] == "socks5") {
        config.dwType = CONNMGR_PROXY_SOCKS5;
    } else {
        return false;
    }
    config.iFlags = 1;
    // Host and port are joined again, so "http:h:80" gives the server "h:80" with an empty user
    // and password.
    CopyText(config.szProxyServer, 256, fields[1] + ":" + fields[2]);
    CopyText(config.szUsername, 128, fields[3]);
    CopyText(config.szPassword, 128, fields[4]);
    return true;
}

}  // namespace

const CONNMGR_GUID IID_ConnPrv_IProxyExtension = {
    0xAF96B0BD, 0xA481, 0x482C, {0xA0, 0x94, 0xA8, 0x44, 0x87, 0x67, 0xA0, 0xC0}};

void ConnMgrSimulateStatus(DWORD status)
{
    g_simulatedStatus = status;
}

HRESULT ConnMgrMapURL(LPCWSTR url, CONNMGR_GUID* destNet, DWORD* index)
{
    if (url == nullptr || destNet == nullptr) {
        return kInvalidArg;
    }
    // Every address is on the one network this device has.
    std::memset(destNet, 0, sizeof(*destNet));
    destNet->Data1 = 0x436EF144;
    if (index != nullptr) {
        *index = 0;
    }
    return kOk;
}

HRESULT ConnMgrEstablishConnection(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection)
{
    // The caller must fill in cbSize before the call; a zeroed structure is turned away.
    if (info == nullptr || connection == nullptr || info->cbSize < sizeof(CONNMGR_CONNECTIONINFO)) {
        return kInvalidArg;
    }
    auto* request = new Request();
    std::lock_guard<std::mutex> guard(g_lock);
    Requests().insert(request);
    *connection = request;
    return kOk;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status)
{
    if (status == nullptr) {
        return kInvalidArg;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    // A null handle is refused here too, since only addresses from new enter the set.
    auto it = Requests().find(static_cast<Request*>(connection));
    if (it == Requests().end()) {
        return kInvalidArg;
    }
    DWORD simulated = g_simulatedStatus.load();
    *status = simulated != 0 ? simulated : (*it)->status;
    return kOk;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto* request = static_cast<Request*>(connection);
    // A second release of the same handle finds nothing to erase and stops before the delete.
    // Deleting under the lock keeps a status query from reading a request as it goes away.
    if (Requests().erase(request) == 0) {
        return kInvalidArg;
    }
    delete request;
    return kOk;
}

HRESULT ConnMgrProviderMessage(HANDLE connection, const CONNMGR_GUID* provider, DWORD* index, DWORD msg1,
                               DWORD msg2, BYTE* params, ULONG paramsSize)
{
    if (!IsRequest(connection) || provider == nullptr || params == nullptr) {
        return kInvalidArg;
    }
    if (std::memcmp(provider, &IID_ConnPrv_IProxyExtension, sizeof(CONNMGR_GUID)) != 0 ||
        paramsSize < sizeof(PROXY_CONFIG)) {
        return kInvalidArg;
    }
    PROXY_CONFIG config;
    // Filled in a local first, so the caller's buffer stays untouched when no usable proxy is
    // configured.
    if (!ProviderProxy(config)) {
        return kFail;
    }
    std::memcpy(params, &config, sizeof(config));
    return kOk;
}
