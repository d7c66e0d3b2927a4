/*
 * Translates errno values into Windows-style error codes and stores them as the last error. ENOENT
 * alone can't tell a missing file from a missing folder, so the caller supplies that code, and
 * NotFoundErrorFor can work it out from the path.
 */
#include "CErrno.h"

#include "winbase.h"

#include <cerrno>

DWORD CErrno::ToError(int error, DWORD notFound)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return notFound;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EBUSY:
        return ERROR_BUSY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ELOOP:
        return ERROR_INVALID_NAME;
    default:
        // Any errno without a case of its own ends up here.
        return ERROR_INVALID_FUNCTION;
    }
}

BOOL CErrno::Fail(int error, DWORD notFound)
{
    SetLastError(ToError(error, notFound));
    return FALSE;
}

#include <sys/stat.h>

// The stat call can change errno, so save the errno of the failed operation before calling this.
DWORD NotFoundErrorFor(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    // For "/a" the part before the slash is empty, so the root is named explicitly.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}
