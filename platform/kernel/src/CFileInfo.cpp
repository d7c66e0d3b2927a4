/*
 * Derives Windows file attributes and times from stat data.
 */
#include "CFileInfo.h"

#include "CCivilTime.h"

#include "winbase.h"

DWORD CFileInfo::Attributes(const struct stat& info)
{
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's write bit counts, whoever runs the process.
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is reported only when no other attribute applies.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME CFileInfo::ToFileTime(const timespec& when)
{
    const int64_t ticks =
        CCivilTime::kUnixEpochTicks + static_cast<int64_t>(when.tv_sec) * CCivilTime::kTicksPerSecond + when.tv_nsec / 100;
    // Times before 1601 would wrap to huge unsigned values, so they become 0.
    return CCivilTime::ToFileTime(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}
