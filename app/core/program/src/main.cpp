// The program's entry: the services manager made by static initialisation,
// then start-up, the message loop and shut-down.
#include <windows.h>

#include "CProgram.h"
#include "CServicesManager.h"

namespace {

Services::CServicesManager g_services;

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    int result = 0;
    {
        CProgram program(g_services, ProgramOptions{});
        if (!program.InitInstance(instance, show))
            return 0;
        result = program.Run();
    }
    return result;
}

int main()
{
    return WinMain(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), nullptr, nullptr, SW_SHOW);
}
