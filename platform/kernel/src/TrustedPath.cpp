/*
 * Decides from owners and permission bits whether other users could replace a file or folder. The
 * target is checked first, then each folder above it up to the root. Owners must be root or the
 * effective user. Symbolic links are refused as folders, because lstat looks at the link itself.
 */
#include "jux/TrustedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace jux {

namespace {

bool OwnedSafely(const struct stat& info)
{
    return info.st_uid == 0 || info.st_uid == ::geteuid();
}

bool IsSafeFolder(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedSafely(info))
        return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    // The sticky bit stops users from renaming or deleting entries they do not own, so a shared
    // folder passes as an ancestor.
    return (info.st_mode & S_ISVTX) != 0;
}

// Every folder above path (the parent of its last part) up to the root.
bool FoldersAboveAreSafe(const std::string& path)
{
    // For /usr/lib/a.so this checks /usr/lib, /usr and /. The path must be absolute, which both
    // callers test, or no slash ends the loop.
    for (std::string::size_type slash = path.find_last_of('/');; slash = path.find_last_of('/', slash - 1)) {
        if (!IsSafeFolder(slash == 0 ? std::string("/") : path.substr(0, slash)))
            return false;
        if (slash == 0)
            return true;
    }
}

}  // namespace

bool IsTrustedFolder(const std::string& path, bool closed)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (path == "/")
        return IsSafeFolder(path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedSafely(info))
        return false;
    bool open = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // closed also refuses sticky folders, where others can still add files.
    if (open && (closed || (info.st_mode & S_ISVTX) == 0))
        return false;
    return FoldersAboveAreSafe(path);
}

bool OpenTrustedFile(const std::string& path, int* fd)
{
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return false;
    }
    int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info {};
    // Checks the open descriptor, so the result holds for the very file handed back.
    bool trusted = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && OwnedSafely(info) &&
                   (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    // Every folder above the file, the root included.
    trusted = trusted && FoldersAboveAreSafe(path);
    if (!trusted) {
        ::close(file);
        // Set after close, which may change errno itself.
        errno = EACCES;
        return false;
    }
    if (fd != nullptr)
        *fd = file;
    else
        ::close(file);
    return true;
}

}  // namespace jux
