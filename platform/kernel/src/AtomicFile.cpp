/*
 * Replaces a file's contents so that a reader of the path finds the old contents or the new, not a
 * mix. The data goes to a temporary file beside the target, is synced, and is then renamed over
 * it.
 */
#include "jux/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace jux {

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        // A signal can interrupt write before it moves a byte; that call is repeated, while a
        // short write just advances data.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode)
{
    if (path.empty())
        return false;
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());  // left over from an interrupted save, or planted
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return false;
    // The umask trims the mode given to open, so fchmod sets it exactly. The sync comes before the
    // rename, so the new name can't reach disk ahead of its data.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, static_cast<const unsigned char*>(data), size) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    size_t slash = path.rfind('/');
    // Syncing the folder makes the rename itself durable; a failure here doesn't change the
    // result.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace jux
