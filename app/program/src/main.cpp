// The program's entry: the services manager made by static initialisation,
// then start-up, the message loop and shut-down.
#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "CProgram.h"
#include "CQuitSignals.h"
#include "CServicesManager.h"

namespace {

Services::CServicesManager g_services;

long long Nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Benchmarks learn when the first frame is on the screen: the monotonic clock
// and the CPU time the process has used so far, both in nanoseconds, go to
// the file that JUX_STARTED_FILE names.
void ReportStarted()
{
    const char* path = std::getenv("JUX_STARTED_FILE");
    if (!path || !*path)
        return;
    const long long now = Nanoseconds(CLOCK_MONOTONIC);
    const long long cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld %lld\n", now, cpu);
        std::fclose(file);
    }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    int result = 0;
    {
        CProgram program(g_services, ProgramOptions{});
        if (!program.InitInstance(instance, show)) {
            if (program.HandedOver()) {
                std::puts("Jux is already running from this folder; its window was brought to the front.");
                std::fflush(stdout);
            }
            return 0;
        }
        // A request to end (kill, Ctrl+C) closes the main window, as Quit does.
        HWND main = program.MainWindow();
        CQuitSignals quitSignals([main] { PostMessageW(main, WM_CLOSE, 0, 0); });
        ReportStarted();
        // What start-up decoded and parsed and then let go goes back to the system.
        malloc_trim(0);
        result = program.Run();
    }
    return result;
}

int main()
{
    // Every queue and connection has a thread; an allocator arena for each
    // would keep memory of its own. Two are plenty for a messenger.
    mallopt(M_ARENA_MAX, 2);
    return WinMain(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), nullptr, nullptr, SW_SHOW);
}
