// File attributes and times as the device reports them.
#pragma once

#include "wintypes.h"

#include <sys/stat.h>

#include <ctime>

class CFileInfo
{
public:
    static DWORD Attributes(const struct stat& info);
    static FILETIME ToFileTime(const timespec& when);
};
