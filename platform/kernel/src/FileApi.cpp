// Open files: CreateFile, ReadFile, WriteFile and friends over descriptors.
#include "CErrno.h"
#include "CFileInfo.h"
#include "CFileObject.h"
#include "CFileShares.h"
#include "CHandleTable.h"
#include "CPathName.h"

#include "winbase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

HANDLE FailHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Opens the file, creating it (mode 0600, or 0400 for a read-only file) when
// the disposition allows. *created tells whether it was made now.
int OpenForDisposition(const std::string& path, int flags, DWORD disposition, mode_t mode, bool* created)
{
    *created = false;
    switch (disposition) {
    case CREATE_NEW: {
        // O_EXCL makes the existence check and the creation one step, so success proves the file
        // is new.
        const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        *created = fd >= 0;
        return fd;
    }
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Opening first and creating exclusively second tells an existing file from a new one,
        // which O_CREAT alone would not. If the file appears between the two calls, the create
        // fails with EEXIST and the loop starts over. The bound also ends the loop for a dangling
        // symbolic link, where both calls fail this way every time.
        for (int attempt = 0; attempt < 16; ++attempt) {
            int fd = open(path.c_str(), flags);
            if (fd >= 0 || errno != ENOENT)
                return fd;
            fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST) {
                *created = fd >= 0;
                return fd;
            }
        }
        return -1;
    // TRUNCATE_EXISTING comes here too; the file is emptied later, in CreateFileW.
    default:
        return open(path.c_str(), flags);
    }
}

// The returned shared pointer keeps the file object alive for the whole call, even if another
// thread closes the handle meanwhile.
std::shared_ptr<CFileObject> FileOf(HANDLE handle)
{
    return CHandleTable::Instance().GetAs<CFileObject>(handle);
}

// EBADF on an open descriptor means the handle lacks that access.
BOOL FailIo(int error)
{
    SetLastError(error == EBADF ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : CErrno::ToError(error, ERROR_FILE_NOT_FOUND));
    return FALSE;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    std::string path;
    if (!CPathName::FromWide(lpFileName, &path))
        return INVALID_HANDLE_VALUE;
    // GENERIC_ALL counts as both read and write; a request for neither still opens with O_RDONLY.
    const bool read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
    const bool write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !write))
        return FailHandle(ERROR_INVALID_PARAMETER);

    // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    int flags = (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    // Matters only when the open creates the file; an existing file keeps its permissions.
    const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
    bool created = false;
    const int fd = OpenForDisposition(path, flags, dwCreationDisposition, mode, &created);
    if (fd < 0) {
        if (errno == EEXIST && dwCreationDisposition == CREATE_NEW)
            return FailHandle(ERROR_FILE_EXISTS);
        return FailHandle(CErrno::ToError(errno, NotFoundErrorFor(path)));
    }
    // Only regular files; the non-blocking open keeps a FIFO from hanging us.
    struct stat info {};
    // Checks the open descriptor rather than the path, so the answer is about the very file that
    // was opened. A directory can be opened read-only and is turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return FailHandle(ERROR_ACCESS_DENIED);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // Shares are keyed by device and inode, so two hard links to one file still conflict. This
    // must come before the truncation below, or a refused open would already have emptied a file
    // in use. A token of zero means refusal.
    const uint64_t token = CFileShares::Instance().Add(info.st_dev, info.st_ino, dwDesiredAccess, dwShareMode);
    if (token == 0) {
        close(fd);
        return FailHandle(ERROR_SHARING_VIOLATION);
    }
    // The object now carries both descriptor and token, so later failures return without an
    // explicit close.
    auto file = std::make_shared<CFileObject>(fd, token);
    const bool existed = !created;
    if ((dwCreationDisposition == CREATE_ALWAYS && existed) || dwCreationDisposition == TRUNCATE_EXISTING) {
        // ftruncate needs a writable descriptor. CREATE_ALWAYS without write access therefore
        // falls back to truncating by path, while with write access the first failure is final.
        if (ftruncate(fd, 0) != 0 && (write || truncate(path.c_str(), 0) != 0))
            return FailHandle(CErrno::ToError(errno, ERROR_FILE_NOT_FOUND));
    }
    HANDLE handle = CHandleTable::Instance().Add(std::move(file));
    // Success sets the last error too: ERROR_ALREADY_EXISTS is how the caller learns that the file
    // was there before.
    const bool reportExisting =
        existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    // Cleared before the checks, so a call rejected early still reports zero bytes.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    // Repeats after short reads, so a count below the request means end of file: asking for 100
    // bytes with 30 left returns TRUE and 30.
    while (done < nNumberOfBytesToRead) {
        const ssize_t n = read(file->Fd(), out + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailIo(errno);
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        const ssize_t n = write(file->Fd(), in + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The bytes written before the error are already in the file, so their count is
            // reported along with the failure.
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return FailIo(errno);
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (fsync(file->Fd()) != 0)
        return FailIo(errno);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // Without a high part the low part is signed, so -1 moves back one byte. With one, the low
    // part is an unsigned half: high 1 and low 0 give 4294967296, high -1 and low -16 give -16.
    // The cast through uint32_t stops a negative low part from spreading its sign over the high
    // half.
    const int64_t distance = lpDistanceToMoveHigh
                                 ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                        static_cast<uint32_t>(lDistanceToMove))
                                 : static_cast<int64_t>(lDistanceToMove);
    int whence;
    switch (dwMoveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = lseek(file->Fd(), static_cast<off_t>(distance), whence);
    if (position < 0) {
        // The move method is known to be valid by now, so EINVAL is taken to mean a position
        // before the start.
        SetLastError(errno == EINVAL ? static_cast<DWORD>(ERROR_NEGATIVE_SEEK) : CErrno::ToError(errno, ERROR_FILE_NOT_FOUND));
        return INVALID_SET_FILE_POINTER;
    }
    const auto low = static_cast<DWORD>(static_cast<uint64_t>(position));
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    // Position 4294967295 has the same low half as the failure value. Clearing the last error lets
    // the caller tell the two apart.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(NO_ERROR);
    return low;
}

BOOL SetEndOfFile(HANDLE hFile)
{
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    if (!file)
        return FALSE;
    // A zero move from SEEK_CUR reads the position without changing it. The file is then cut or
    // extended to that length.
    const off_t position = lseek(file->Fd(), 0, SEEK_CUR);
    // ftruncate reports EINVAL for a descriptor not open for writing; passing EBADF makes FailIo
    // answer with access denied.
    if (position < 0 || ftruncate(file->Fd(), position) != 0)
        return FailIo(errno == EINVAL ? EBADF : errno);
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    struct stat info {};
    if (!file)
        return INVALID_FILE_SIZE;
    if (fstat(file->Fd(), &info) != 0) {
        FailIo(errno);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    // A 5 GiB file, 5368709120 bytes, gives 1 here and returns 1073741824.
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    // A real size can end in this low half, so the cleared error marks it as success.
    if (static_cast<DWORD>(size) == INVALID_FILE_SIZE)
        SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    std::shared_ptr<CFileObject> file = FileOf(hFile);
    struct stat info {};
    if (!file)
        return FALSE;
    if (fstat(file->Fd(), &info) != 0)
        return FailIo(errno);
    // No creation time here: the earlier of the last change and the last
    // write stands in for it.
    if (lpCreationTime) {
        // Nanoseconds decide only when the seconds are equal: a change at 10.5 s and a write at
        // 10.2 s yield 10.2 s.
        const bool changedFirst = info.st_ctim.tv_sec < info.st_mtim.tv_sec ||
                                  (info.st_ctim.tv_sec == info.st_mtim.tv_sec && info.st_ctim.tv_nsec < info.st_mtim.tv_nsec);
        *lpCreationTime = CFileInfo::ToFileTime(changedFirst ? info.st_ctim : info.st_mtim);
    }
    if (lpLastAccessTime)
        *lpLastAccessTime = CFileInfo::ToFileTime(info.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = CFileInfo::ToFileTime(info.st_mtim);
    return TRUE;
}
