// Operations on file and folder names: attributes, delete, move, copy,
// create and remove folders.
#include "CErrno.h"
#include "CFileInfo.h"
#include "CPathName.h"

#include "winbase.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool TwoPaths(LPCWSTR from, LPCWSTR to, std::string* source, std::string* target)
{
    // The first failure ends the work, and callers then return FALSE without setting an error of
    // their own.
    return CPathName::FromWide(from, source) && CPathName::FromWide(to, target);
}

BOOL FailWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// write may take fewer bytes than offered, so the loop goes on with the rest: of 65536 bytes with
// 40000 taken, 25536 remain. On failure errno still holds the cause, which CopyRegularFile reads.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies a regular file with its mode and times. A failed copy leaves no
// partial target behind.
BOOL CopyRegularFile(const std::string& source, const std::string& target, bool failIfExists)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the S_ISREG
    // test below then turns it down.
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return CErrno::Fail(errno, NotFoundErrorFor(source));
    struct stat info {};
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return FailWith(ERROR_ACCESS_DENIED);
    }
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        if (failIfExists) {
            close(in);
            return FailWith(ERROR_FILE_EXISTS);
        }
        // Same device and inode means both names lead to one file, also through a link. This has
        // to be found before the open below, whose O_TRUNC would empty the source.
        if (existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) {
            close(in);
            return FailWith(ERROR_SHARING_VIOLATION);
        }
    }
    // O_EXCL covers a target that appears after the stat above: the open then fails with EEXIST
    // instead of overwriting it.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = open(target.c_str(), flags, info.st_mode & 0777);
    if (out < 0) {
        // Saved first because close may change errno.
        const int error = errno;
        close(in);
        if (error == EEXIST)
            return FailWith(ERROR_FILE_EXISTS);
        return CErrno::Fail(error, NotFoundErrorFor(target));
    }
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<size_t>(n)))) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
    }
    // Set after the last write, since writing moves the modification time.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(out, times);
    // The umask can narrow the mode given to open; under 022 a 0664 source yields 0644, and this
    // restores 0664.
    fchmod(out, info.st_mode & 0777);
    // Some file systems report a failed write only at close, so that counts as a failed copy too;
    // an earlier error is kept.
    if (close(out) != 0 && error == 0)
        error = errno;
    close(in);
    if (error != 0) {
        unlink(target.c_str());
        return CErrno::Fail(error, ERROR_FILE_NOT_FOUND);
    }
    return TRUE;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    std::string path;
    if (!CPathName::FromWide(lpFileName, &path))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info {};
    // stat follows links, so the attributes are those of the file a link leads to, and a dangling
    // link counts as missing.
    if (stat(path.c_str(), &info) != 0) {
        CErrno::Fail(errno, NotFoundErrorFor(path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return CFileInfo::Attributes(info);
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path;
    if (!CPathName::FromWide(lpFileName, &path))
        return FALSE;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return CErrno::Fail(errno, NotFoundErrorFor(path));
    mode_t mode = info.st_mode & 07777;
    // Only the read-only flag has an effect. Setting it drops all three write bits (0664 becomes
    // 0444); clearing it gives back just the owner's (0444 becomes 0644).
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    if (chmod(path.c_str(), mode) != 0)
        return CErrno::Fail(errno, NotFoundErrorFor(path));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    std::string path;
    if (!CPathName::FromWide(lpFileName, &path))
        return FALSE;
    struct stat info {};
    // lstat looks at the link itself, so a link to a folder is deleted like a file while a real
    // folder is refused.
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return FailWith(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return CErrno::Fail(errno, NotFoundErrorFor(path));
    return TRUE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    std::string source, target;
    if (!TwoPaths(lpExistingFileName, lpNewFileName, &source, &target))
        return FALSE;
    const bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    int rc;
    if (replace) {
        rc = rename(source.c_str(), target.c_str());
    } else {
        // The kernel checks and renames in one step, so a target created at the last moment is not
        // overwritten.
        rc = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot refuse atomically; check first.
            struct stat existing {};
            if (lstat(target.c_str(), &existing) == 0)
                return FailWith(ERROR_ALREADY_EXISTS);
            rc = rename(source.c_str(), target.c_str());
        }
    }
    if (rc == 0) {
        if (dwFlags & MOVEFILE_WRITE_THROUGH)
            sync();
        return TRUE;
    }
    // rename cannot cross file systems (EXDEV). The copy takes regular files only, so a folder
    // fails here, and the source is removed only once the copy is complete.
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyRegularFile(source, target, !replace))
            return FALSE;
        unlink(source.c_str());
        return TRUE;
    }
    if (errno == EEXIST)
        return FailWith(ERROR_ALREADY_EXISTS);
    // ENOENT can mean a missing source or a missing target folder; looking at the source again
    // tells which.
    if (errno == ENOENT) {
        struct stat info {};
        return FailWith(lstat(source.c_str(), &info) != 0 ? NotFoundErrorFor(source) : ERROR_PATH_NOT_FOUND);
    }
    return CErrno::Fail(errno, ERROR_FILE_NOT_FOUND);
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string source, target;
    if (!TwoPaths(lpExistingFileName, lpNewFileName, &source, &target))
        return FALSE;
    return CopyRegularFile(source, target, bFailIfExists != FALSE);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    std::string path;
    if (!CPathName::FromWide(lpPathName, &path))
        return FALSE;
    // Mode 0700 leaves the new folder to its owner alone.
    if (mkdir(path.c_str(), 0700) != 0)
        return CErrno::Fail(errno, ERROR_PATH_NOT_FOUND);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    std::string path;
    if (!CPathName::FromWide(lpPathName, &path))
        return FALSE;
    if (rmdir(path.c_str()) != 0) {
        if (errno == ENOTDIR)
            return FailWith(ERROR_DIRECTORY);
        if (errno == EEXIST)
            return FailWith(ERROR_DIR_NOT_EMPTY);
        return CErrno::Fail(errno, NotFoundErrorFor(path));
    }
    return TRUE;
}
