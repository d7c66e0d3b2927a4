// Maps errno values to the device's error codes.
#pragma once

#include "wintypes.h"

class CErrno
{
public:
    // notFound is the code for ENOENT (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND).
    static DWORD ToError(int error, DWORD notFound);
    // Sets the mapped code as the last error; returns FALSE for convenience.
    static BOOL Fail(int error, DWORD notFound);
};

#include <string>

// ERROR_FILE_NOT_FOUND when the folder of path exists, else ERROR_PATH_NOT_FOUND.
DWORD NotFoundErrorFor(const std::string& path);
