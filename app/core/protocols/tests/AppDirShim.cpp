// Stand-in for GetAppDir while the shared library lacks it (see CMakeLists.txt).
#ifdef JUX_SHIM_APPDIR
#include <unistd.h>

#include <string>

#include "AppDir.h"

CJuxString GetAppDir()
{
    char path[4096] = {};
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, length > 0 ? static_cast<size_t>(length) : 0);
    return CJuxString(exe.substr(0, exe.find_last_of('/') + 1).c_str(), 65001);
}
#endif
