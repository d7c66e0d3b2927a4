// The real program, started headless in a temporary program folder as its own
// process, the way a user starts it:
// - time from the start to the first frame on the screen: target 300 ms;
// - CPU time the program used for it: target 150 ms;
// - private (anonymous) memory once idle: target 12 MB;
// - the same with 5,000 contacts in 100 groups loaded from "CL data":
//   target 20 MB;
// - the number of threads, reported.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ContactListEvents.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 100;
constexpr int kContacts = 5000;
constexpr JUX_GUID kPluginGuid = {0x11223337, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

CJuxString Text(const std::string& text)
{
    return CJuxString(text.c_str(), 65001);
}

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A copy of the built program folder with the benchmark's plug-in.
class Folder {
public:
    Folder()
    {
        char pattern[] = "/tmp/jux_program_bench_XXXXXX";
        m_path = std::string(::mkdtemp(pattern)) + "/";
        fs::copy(JUX_PROGRAM_FOLDER, m_path, fs::copy_options::recursive);
        fs::create_directories(m_path + "Protos/Alpha");
        fs::copy_file(JUX_BENCH_PLUGIN, m_path + "Protos/Alpha/Alpha.so", fs::copy_options::overwrite_existing);
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// One account of the plug-in with 5,000 contacts in 100 groups, saved in the
// folder's settings file as the program itself saves them.
void SaveBigList(const std::string& dir)
{
    Services::CServicesManager services;
    auto settings = std::make_unique<CSettingsManager>(services, Text(dir + "settings.jux"));
    CJuxString folder = Text(dir);
    auto protocols = std::make_unique<CProtocolsManager>(&services, ProtocolsManagerHooks{}, &folder);
    auto list = std::make_unique<CContactList>(&services);
    services.SendLoaded();
    int account = protocols->AddAccount(kPluginGuid);
    services.PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(Protocols::Events::Added),
                       new CEventArgInt(account), nullptr, true);
    const CJuxString name(ContactList::Keys::AccountName);
    const CJuxString alias(ContactList::Keys::Alias);
    list->BeginTransaction();
    for (int g = 0; g < kGroups; ++g) {
        int group = list->AddGroup(static_cast<unsigned>(account));
        list->SetString(group, name, Text("group " + std::to_string(g)));
        list->SetString(group, alias, Text("Group " + std::to_string(g)));
        list->NotifyGroupAdded(group);
        for (int c = 0; c < kContacts / kGroups; ++c) {
            int contact = list->AddContact(static_cast<unsigned>(account), group);
            std::string id = std::to_string(100000000 + g * 1000 + c);
            list->SetString(contact, name, Text(id));
            list->SetString(contact, alias, Text("Contact " + id));
            list->NotifyContactAdded(contact);
        }
    }
    list->EndTransaction();
    list.reset();       // saves "CL data"
    protocols.reset();  // saves "Accounts data"
    settings.reset();   // writes the file
}

struct Figures {
    double firstFrameMs = 0;
    double firstFrameCpuMs = 0;
    double privateMb = 0;
    int threads = 0;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value in kB after `key` in a /proc file, or -1.
long ProcValue(const std::string& text, const std::string& key)
{
    size_t at = text.find("\n" + key);
    if (at == std::string::npos)
        at = text.rfind(key, 0) == 0 ? 0 : std::string::npos;
    else
        ++at;
    if (at == std::string::npos)
        return -1;
    return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

// Starts the program in dir, waits until its main window is painted and it
// has been idle for a while, and measures it.
bool RunProgram(const std::string& dir, Figures& out, std::string& error)
{
    std::string stamp = dir + "started";
    fs::remove(stamp);
    std::vector<std::string> env = {"JUX_HEADLESS=1", "SDL_AUDIODRIVER=dummy", "JUX_STARTED_FILE=" + stamp};
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("JUX_", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = dir + "Jux";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const long long started = MonotonicNs();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        error = "the program did not start";
        return false;
    }
    long long painted = 0;
    long long paintedCpu = 0;
    for (int waited = 0; waited < 20000 && !painted; waited += 2) {
        std::string text = ReadFile(stamp);
        if (!text.empty() && text.back() == '\n') {
            // "<monotonic ns> <CPU ns>"
            char* end = nullptr;
            painted = std::strtoll(text.c_str(), &end, 10);
            paintedCpu = std::strtoll(end, nullptr, 10);
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool ok = painted != 0;
    if (ok) {
        // Idle: the start-up work and the first timers are over.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::string proc = "/proc/" + std::to_string(pid) + "/";
        long anonymous = ProcValue(ReadFile(proc + "smaps_rollup"), "Anonymous:");
        long threads = ProcValue(ReadFile(proc + "status"), "Threads:");
        out.firstFrameMs = static_cast<double>(painted - started) / 1e6;
        out.firstFrameCpuMs = static_cast<double>(paintedCpu) / 1e6;
        out.privateMb = static_cast<double>(anonymous) / 1024.0;
        out.threads = static_cast<int>(threads);
        ok = anonymous > 0;
        if (!ok)
            error = "no memory figures";
    } else {
        error = "the main window was never painted";
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok;
}

void Report(benchmark::State& state, bool withList)
{
    Folder folder;
    if (withList)
        SaveBigList(folder.Path());
    Figures best{1e9, 1e9, 1e9, 0};
    for (auto _ : state) {
        Figures figures;
        std::string error;
        if (!RunProgram(folder.Path(), figures, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        best.firstFrameMs = std::min(best.firstFrameMs, figures.firstFrameMs);
        best.firstFrameCpuMs = std::min(best.firstFrameCpuMs, figures.firstFrameCpuMs);
        best.privateMb = std::min(best.privateMb, figures.privateMb);
        best.threads = figures.threads;
    }
    const double memoryTarget = withList ? 20 : 12;
    state.counters["first_frame_ms"] = best.firstFrameMs;
    state.counters["first_frame_target_ms"] = 300;
    state.counters["first_frame_cpu_ms"] = best.firstFrameCpuMs;
    state.counters["first_frame_cpu_target_ms"] = 150;
    state.counters["private_mb"] = best.privateMb;
    state.counters["private_target_mb"] = memoryTarget;
    state.counters["threads"] = best.threads;
    state.counters["meets_target"] =
        best.firstFrameMs <= 300 && best.firstFrameCpuMs <= 150 && best.privateMb <= memoryTarget ? 1 : 0;
}

void BM_ProgramIdle(benchmark::State& state)
{
    Report(state, false);
}
BENCHMARK(BM_ProgramIdle)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramWith5000Contacts(benchmark::State& state)
{
    Report(state, true);
}
BENCHMARK(BM_ProgramWith5000Contacts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
