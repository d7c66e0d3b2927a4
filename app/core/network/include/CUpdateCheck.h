// Asks the update server, at most once per local calendar day, for the
// number of the latest build, and announces a newer one.
//
// The server is the setting "Update server" (string, "host" or "host:port",
// section CoreGuid), asked over HTTPS with its certificate chain and name
// checked; without it no check is made. "VerCheckTime" (dword,
// CoreGuid) holds the time of the last check that got an answer.
//
// Threads: StartUpdateCheck may be called from any thread; at most one
// check thread runs, and the destructor waits for it.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Services {
class CServicesManager;
}

class CUpdateCheck {
public:
    static constexpr int OwnBuild = 2041;
    static constexpr int DefaultPort = 443;

    using NewVersionHandler = std::function<void(int build)>;
    using Clock = std::function<time_t()>;

    CUpdateCheck(Services::CServicesManager& services, NewVersionHandler announce);
    ~CUpdateCheck();
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    // The latest build number, or 0 on any failure.
    int QueryLatestBuild();
    int ReadLastUpdateCheck();
    void WriteLastUpdateCheck(int seconds);
    // True when the last check was made before today's local midnight.
    bool IsUpdateCheckDue();
    // Starts the check thread unless one still runs.
    void StartUpdateCheck();
    int UpdateCheckThread();

    // Waits for the running check, if any, to end.
    void Wait();
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    static std::string UserAgentHeader();

private:
    time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

    Services::CServicesManager& m_services;
    NewVersionHandler m_announce;
    Clock m_clock;
    std::mutex m_lock;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
