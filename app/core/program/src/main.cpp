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

// Benchmarks learn when the main window has been painted: the monotonic
// clock in nanoseconds goes to the file that JUX_STARTED_FILE names.
void ReportStarted()
{
    const char* path = std::getenv("JUX_STARTED_FILE");
    if (!path || !*path)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(file);
    }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    int result = 0;
    {
        CProgram program(g_services, ProgramOptions{});
        if (!program.InitInstance(instance, show))
            return 0;
        // A request to end (kill, Ctrl+C) closes the main window, as Quit does.
        HWND main = program.MainWindow();
        CQuitSignals quitSignals([main] { PostMessageW(main, WM_CLOSE, 0, 0); });
        // What start-up decoded and parsed and then let go goes back to the system.
        malloc_trim(0);
        ReportStarted();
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
