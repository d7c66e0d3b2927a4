/*
 * Asks a server over HTTPS for the newest build number on a background thread and announces it
 * when it is above OwnBuild. IsUpdateCheckDue compares local calendar days; StartUpdateCheck does
 * not call it, so the caller asks it first. One check runs at a time: the thread queries,
 * announces and then stores the time, but only after a usable answer, so a failed query leaves the
 * check due. The destructor waits for the thread, which uses this object.
 */
#include "CUpdateCheck.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"
#include "wininet.h"

namespace {

// Over HTTPS only, so nobody on the way can fake a new version.
constexpr DWORD kRequestFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTH |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD_PTR kConnectContext = 1234;
constexpr DWORD_PTR kRequestContext = 4321;
// Nine digits reach at most 999999999, which fits a 32-bit int; ten might not.
constexpr int kMaxDigits = 9;

time_t LocalMidnight(time_t when)
{
    tm local{};
    localtime_r(&when, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // -1 lets mktime decide whether daylight time holds at midnight, which can differ from the
    // given moment on a day the clocks change.
    local.tm_isdst = -1;
    return mktime(&local);
}

// "host" or "host:port" from the setting, "https://" before it allowed;
// false when it is missing, bad or names another scheme.
bool ParseServer(CJuxString setting, CJuxString& host, int& port)
{
    port = CUpdateCheck::DefaultPort;
    const CJuxString https(u"https://");
    // The scheme is cut off before the slash test, which would otherwise refuse it.
    if (setting.Find(0, https) == 0) {
        setting = setting.Substring(https.GetLength(), setting.GetLength());
    }
    if (setting.Find(0, CJuxString(u"/")) >= 0) {
        return false;  // a scheme or a path: plain http is never used
    }
    int colon = setting.Find(0, CJuxString(u":"));
    host = colon < 0 ? setting : setting.Substring(0, colon);
    if (colon >= 0) {
        unsigned char* digits = setting.Substring(colon + 1, setting.GetLength()).GetBuffer(0);
        port = digits != nullptr ? std::atoi(reinterpret_cast<char*>(digits)) : 0;
        setting.FreeBuffer(digits);
    }
    // A colon with nothing after it gives port 0 and fails here.
    return host.GetLength() > 0 && port > 0 && port < 65536;
}

}  // namespace

CUpdateCheck::CUpdateCheck(Services::CServicesManager& services, NewVersionHandler announce)
    : m_services(services), m_announce(std::move(announce))
{
}

CUpdateCheck::~CUpdateCheck()
{
    Wait();
}

// The program's own name and build only, nothing of the system it runs on.
std::string CUpdateCheck::UserAgentHeader()
{
    char text[128];
    std::snprintf(text, sizeof(text), "User-Agent: Mozilla/4.0 (compatible; juxpdappc%d)", OwnBuild);
    return text;
}

int CUpdateCheck::ReadLastUpdateCheck()
{
    auto* store = static_cast<CSettingsManager*>(m_services.GetClient(SettingsServiceGuid));
    int seconds = 0;
    if (store == nullptr || !store->ReadDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds)) {
        return 0;
    }
    return seconds;
}

void CUpdateCheck::WriteLastUpdateCheck(int seconds)
{
    if (auto* store = static_cast<CSettingsManager*>(m_services.GetClient(SettingsServiceGuid))) {
        store->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds);
    }
}

bool CUpdateCheck::IsUpdateCheckDue()
{
    // The dword is read unsigned, so times after 2038 still compare.
    time_t last = static_cast<time_t>(static_cast<uint32_t>(ReadLastUpdateCheck()));
    // After a check at 23:50 the next is due at 00:10, while after one at 00:10 none is due at
    // 23:50 of the same day. A stored time later than today is not due until its day has passed.
    return last == 0 || LocalMidnight(last) < LocalMidnight(Now());
}

void CUpdateCheck::StartUpdateCheck()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running.load()) {
        return;
    }
    // Assigning to a thread that is still joinable ends the program, so the finished one is joined
    // first. It has already cleared m_running, so this wait is short.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Set before the thread starts; set after it, this could overwrite the false of a thread that
    // is already done.
    m_running = true;
    try {
        m_thread = std::thread([this] {
            UpdateCheckThread();
            m_running = false;
        });
    } catch (const std::system_error&) {
        m_running = false;
    }
}

void CUpdateCheck::Wait()
{
    // Holds m_lock while joining, so a StartUpdateCheck waits meanwhile. The announce handler runs
    // on the joined thread and must not call this.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int CUpdateCheck::UpdateCheckThread()
{
    int latest = QueryLatestBuild();
    if (latest == 0) {
        return 0;  // silent; the next connected status tries again
    }
    if (latest > OwnBuild && m_announce) {
        m_announce(latest);
    }
    WriteLastUpdateCheck(static_cast<int>(static_cast<uint32_t>(Now())));
    return latest;
}

int CUpdateCheck::QueryLatestBuild()
{
    auto* store = static_cast<CSettingsManager*>(m_services.GetClient(SettingsServiceGuid));
    CJuxString setting;
    CJuxString host;
    int port = 0;
    if (store == nullptr || !store->ReadString(CoreGuid, CJuxString(u"Update server"), setting) ||
        !ParseServer(setting, host, port)) {
        return 0;
    }
    // Each handle is opened only when the one before it was, so a failure on the way ends in the
    // result 0.
    HINTERNET session = InternetOpen(u"Jux for PDA", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = session == nullptr ? nullptr
                                              : InternetConnect(session, host, static_cast<INTERNET_PORT>(port),
                                                                nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                                                                kConnectContext);
    HINTERNET request = connection == nullptr ? nullptr
                                              : HttpOpenRequest(connection, u"GET", u"/newpda_ppc.php", nullptr,
                                                                nullptr, nullptr, kRequestFlags, kRequestContext);
    int latest = 0;
    if (request != nullptr) {
        CJuxString header(UserAgentHeader().c_str(), 65001);
        DWORD available = 0;
        if (HttpSendRequest(request, header, static_cast<DWORD>(header.GetLength()), nullptr, 0) &&
            InternetQueryDataAvailable(request, &available, 0, 0) && available > 0) {
            std::vector<char> body(available);
            DWORD read = 0;
            if (InternetReadFile(request, body.data(), available, &read)) {
                // A body of 120 and a line break gives 1, 12, 120. A body that does not start with
                // a digit leaves 0, which the caller treats as a failed query.
                for (DWORD i = 0; i < read && i < kMaxDigits && body[i] >= '0' && body[i] <= '9'; ++i) {
                    latest = latest * 10 + (body[i] - '0');
                }
            }
        }
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return latest;
}
