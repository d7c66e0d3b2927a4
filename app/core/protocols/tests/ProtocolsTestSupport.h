// Shared fixture of the protocols manager's tests: a services manager, a
// settings store, the manager over the test plug-ins in Protos/ beside the
// test program, a recorder of the manager's events, and access to the test
// plug-ins' controls.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CAccountStatusEventArg.h"
#include "CEventArgInt.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

namespace ProtocolsTest {

inline std::string ProgramDir()
{
    char path[4096] = {};
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, length > 0 ? static_cast<size_t>(length) : 0);
    return exe.substr(0, exe.find_last_of('/') + 1);
}

inline std::string Utf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return result;
}

inline JUX_GUID PluginGuid(unsigned char first)
{
    JUX_GUID guid = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
    reinterpret_cast<unsigned char*>(&guid)[0] = first;
    return guid;
}

inline const JUX_GUID AlphaGuid = PluginGuid(0x37);
inline const JUX_GUID BetaGuid = PluginGuid(0xAD);

template <class Predicate>
bool WaitUntil(Predicate predicate, int timeoutMs = 15000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The controls a test plug-in exports, reached through the library the
// manager loaded (the test itself holds no reference on it).
class Plugin {
public:
    explicit Plugin(const std::string& folder) : m_path(ProgramDir() + "Protos/" + folder + "/" + folder + ".so") {}

    const std::string& Path() const { return m_path; }

    bool IsLoaded() const
    {
        void* module = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module)
            ::dlclose(module);
        return module != nullptr;
    }

    // Requests logged since the last call, one line each.
    std::string TakeLog() const
    {
        std::string log;
        Call<void (*)(char*, size_t)>("TestPlugin_TakeLog", [&](auto take) {
            std::vector<char> buffer(1 << 16);
            take(buffer.data(), buffer.size());
            log = buffer.data();
        });
        return log;
    }

    // Collects the log until it holds the line (or the time runs out).
    bool WaitForLine(const std::string& line, std::string* seen = nullptr, int timeoutMs = 15000) const
    {
        std::string all;
        bool found = WaitUntil(
            [&] {
                all += TakeLog();
                return all.find(line + "\n") != std::string::npos;
            },
            timeoutMs);
        if (seen)
            *seen = all;
        return found;
    }

    void Set(const char* what, int value) const
    {
        Call<void (*)(const char*, int)>("TestPlugin_Set", [&](auto set) { set(what, value); });
    }

    int Get(const char* what) const
    {
        int result = -1;
        Call<int (*)(const char*)>("TestPlugin_Get", [&](auto get) { result = get(what); });
        return result;
    }

    // Holds every account's queue at a gate until it opens again.
    void Gate(bool closed) const
    {
        Call<void (*)(int)>("TestPlugin_Gate", [&](auto gate) { gate(closed ? 1 : 0); });
    }

    // Has the numbered account fill the contact list, on the account's queue.
    void FillList(int account) const
    {
        Call<void (*)(int)>("TestPlugin_FillList", [&](auto fill) { fill(account); });
    }

private:
    template <class Proc, class F>
    void Call(const char* name, F&& f) const
    {
        void* module = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr) << m_path << " is not loaded";
        auto proc = reinterpret_cast<Proc>(::dlsym(module, name));
        ASSERT_NE(proc, nullptr) << name;
        f(proc);
        ::dlclose(module);
    }

    std::string m_path;
};

// One event the manager fired, as a subscriber saw it.
struct SeenEvent {
    std::string name;
    bool hasFirst = false;
    intptr_t first = 0;
    int status = -1;  // of a "Status changed"
    std::string text;
};

// Subscribes a queue of its own to the manager's events and records them.
// The warnings the manager shows, kept for the test's thread.
class WarningLog {
public:
    ProtocolsManagerHooks Hooks()
    {
        ProtocolsManagerHooks hooks;
        hooks.notifyWarning = [this](const CJuxString& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_warnings.push_back(Utf8(text));
        };
        return hooks;
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_warnings;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_warnings;
};

class Recorder final : public CEventsClient {
public:
    Recorder(Services::CServicesManager& services) : m_services(services)
    {
        m_queueId = m_services.CreateQueue(this, CJuxString(u"Recorder"));
        for (const char16_t* name : {Protocols::Events::Added, Protocols::Events::Deleted,
                                     Protocols::Events::AccountChanged, Protocols::Events::StatusChanged,
                                     Protocols::Events::MessageSent, Protocols::Events::DetailsReceived,
                                     Protocols::Events::ContactDetailsReceived, Protocols::Events::SearchResult})
            m_services.Subscribe(ProtocolsGuid, CJuxString(name), m_queueId);
    }
    ~Recorder() { m_services.DestroyQueue(m_queueId); }

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        if (!(sender == ProtocolsGuid))
            return 0;
        SeenEvent event;
        event.name = Utf8(name);
        event.hasFirst = first != nullptr;
        if (first)
            event.first = static_cast<CEventArgInt*>(first)->GetValue();
        if (second && event.name == "Status changed") {
            event.status = static_cast<CAccountStatusEventArg*>(second)->GetInfo().status;
            event.text = Utf8(static_cast<CAccountStatusEventArg*>(second)->GetInfo().text);
        }
        if (m_onEvent)
            m_onEvent();
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
        return 0;
    }

    // Runs inside the handler of every event (to hold the queue, for one).
    void OnEach(std::function<void()> hook) { m_onEvent = std::move(hook); }

    std::vector<SeenEvent> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_events, {});
    }

    // The summary announcements ("Status changed" without an account).
    std::vector<SeenEvent> TakeSummaries()
    {
        std::vector<SeenEvent> summaries;
        for (const SeenEvent& event : Take()) {
            if (event.name == "Status changed" && !event.hasFirst)
                summaries.push_back(event);
        }
        return summaries;
    }

    bool WaitFor(const std::string& name, size_t count = 1)
    {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(m_lock);
            size_t seen = 0;
            for (const SeenEvent& event : m_events)
                seen += event.name == name ? 1 : 0;
            return seen >= count;
        });
    }

private:
    Services::CServicesManager& m_services;
    int m_queueId = 0;
    std::mutex m_lock;
    std::vector<SeenEvent> m_events;
    std::function<void()> m_onEvent;
};

class ProtocolsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/jux_protocols_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        m_settingsPath = m_folder + "/settings.jux";
        services = std::make_unique<Services::CServicesManager>();
        settings = std::make_unique<CSettingsManager>(*services, CJuxString(m_settingsPath.c_str(), 65001));
    }

    void TearDown() override
    {
        Stop();
        settings.reset();
        services.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // One start of the program: the manager, a recorder, then "Loaded".
    CProtocolsManager& Start(ProtocolsManagerHooks hooks = {})
    {
        manager = std::make_unique<CProtocolsManager>(services.get(), std::move(hooks));
        recorder = std::make_unique<Recorder>(*services);
        services->SendLoaded();
        return *manager;
    }

    // Shut-down: the subscribers' queues go before the manager.
    void Stop()
    {
        recorder.reset();
        manager.reset();
    }

    CProtocolsManager& Restart(ProtocolsManagerHooks hooks = {})
    {
        Stop();
        return Start(std::move(hooks));
    }

    std::unique_ptr<Services::CServicesManager> services;
    std::unique_ptr<CSettingsManager> settings;
    std::unique_ptr<CProtocolsManager> manager;
    std::unique_ptr<Recorder> recorder;
    Plugin alpha{"Alpha"};
    Plugin beta{"Beta"};

private:
    std::string m_folder;
    std::string m_settingsPath;
};

}  // namespace ProtocolsTest
