// One running copy per name: a lock file held with flock, and a datagram
// socket beside it on which later starts wake the holder.
#include "jux/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace jux {

namespace {

struct Instance {
    int lockFd = -1;
    int socketFd = -1;
    int stopPipe[2] = {-1, -1};
    std::string socketPath;
    std::thread listener;
};

std::mutex g_lock;
Instance* g_instance = nullptr;

// A folder only this user may use: the session's runtime folder, or one of
// our own under /tmp that is a real directory owned by us with mode 0700.
std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        return runtime;
    }
    std::string folder = "/tmp/jux-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

// Names may be long paths; the socket address is short, so files are named
// by a hash of the name.
std::string BaseName(const std::u16string& name) {
    uint64_t hash = 1469598103934665603ull;
    for (char16_t unit : name) {
        hash = (hash ^ (unit & 0xFF)) * 1099511628211ull;
        hash = (hash ^ (unit >> 8)) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("jux-") + text;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    return true;
}

void WakeHolder(const std::string& socketPath) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) {
        return;
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    static const char kRaise[] = "raise";
    sendto(fd, kRaise, sizeof kRaise - 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

void Listen(int socketFd, int stopFd, const std::function<void()>& onLaterStart) {
    pollfd fds[2] = {{socketFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            char buffer[16];
            if (recv(socketFd, buffer, sizeof buffer, MSG_DONTWAIT) > 0 && onLaterStart) {
                onLaterStart();
            }
        }
    }
}

void CloseAll(Instance& instance) {
    for (int fd : {instance.socketFd, instance.stopPipe[0], instance.stopPipe[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!instance.socketPath.empty()) {
        unlink(instance.socketPath.c_str());
    }
    if (instance.lockFd >= 0) {
        close(instance.lockFd);  // drops the flock
    }
}

}  // namespace

bool ClaimSingleInstance(const std::u16string& name, std::function<void()> onLaterStart) {
    std::lock_guard lock(g_lock);
    if (g_instance) {
        return false;
    }
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return false;
    }
    std::string base = folder + "/" + BaseName(name);
    auto instance = new Instance;
    instance->lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (instance->lockFd < 0 || flock(instance->lockFd, LOCK_EX | LOCK_NB) != 0) {
        bool held = instance->lockFd >= 0;
        CloseAll(*instance);
        delete instance;
        if (held) {
            WakeHolder(base + ".sock");
        }
        return false;
    }
    // The holder of the lock owns the socket's name: a stale one goes.
    std::string socketPath = base + ".sock";
    unlink(socketPath.c_str());
    sockaddr_un address;
    instance->socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (instance->socketFd >= 0 && FillAddress(socketPath, address) &&
        bind(instance->socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        pipe2(instance->stopPipe, O_CLOEXEC) == 0) {
        instance->socketPath = socketPath;
        instance->listener = std::thread(Listen, instance->socketFd, instance->stopPipe[0], std::move(onLaterStart));
    }
    // Without the socket the lock still keeps a second copy out; it just
    // cannot wake this one.
    g_instance = instance;
    return true;
}

void ReleaseSingleInstance() {
    Instance* instance;
    {
        std::lock_guard lock(g_lock);
        instance = g_instance;
        g_instance = nullptr;
    }
    if (!instance) {
        return;
    }
    if (instance->listener.joinable()) {
        char stop = 1;
        while (write(instance->stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        instance->listener.join();
    }
    CloseAll(*instance);
    delete instance;
}

}  // namespace jux
