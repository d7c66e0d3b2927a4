/*
 * Finds the folder of the running executable by cutting its full path after the last slash of
 * either kind; the result keeps that slash.
 */
#include "AppDir.h"

#include <vector>

CJuxString GetAppDir()
{
    // Grow the buffer until the whole path fits.
    for (DWORD size = MAX_PATH; size <= 65536; size *= 4) {
        std::vector<WCHAR> path(size);
        const DWORD length = GetModuleFileName(nullptr, path.data(), size);
        if (length == 0)
            return CJuxString();
        // A filled buffer may hold a cut-off path, so the next, four times larger size is tried.
        if (length >= size - 1)
            continue;
        int end = -1;
        for (DWORD i = 0; i < length; ++i) {
            if (path[i] == u'/' || path[i] == u'\\')
                end = static_cast<int>(i);
        }
        if (end < 0)
            return CJuxString();
        path[static_cast<size_t>(end) + 1] = 0;
        return CJuxString(path.data());
    }
    return CJuxString();
}
