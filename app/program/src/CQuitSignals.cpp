/*
 * Carries SIGTERM and SIGINT out of the signal handler through a pipe: the handler writes a byte,
 * and the watcher thread, blocked in a read, runs the callback for it or ends on the destructor's
 * stop byte.
 */
#include "CQuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char kQuit = 'q';
constexpr char kStop = 's';

// The write end of the watcher's pipe, for the handler.
volatile sig_atomic_t g_quitFd = -1;

// Only what is safe in a handler: one write.
void OnSignal(int)
{
    // The write may change errno while the interrupted code still needs its old value.
    int saved = errno;
    int fd = g_quitFd;
    if (fd >= 0) {
        char byte = kQuit;
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

}  // namespace

CQuitSignals::CQuitSignals(std::function<void()> onQuit) : m_onQuit(std::move(onQuit))
{
    if (pipe2(m_pipe, O_CLOEXEC) != 0)
        return;
    g_quitFd = m_pipe[1];
    // The pipe and watcher exist before the handlers are installed, so even an immediate signal is
    // picked up.
    m_watcher = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGINT, &action, &m_oldInt);
}

CQuitSignals::~CQuitSignals()
{
    // Without a pipe no handler or thread was set up.
    if (m_pipe[0] < 0)
        return;
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGINT, &m_oldInt, nullptr);
    char byte = kStop;
    while (write(m_pipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    m_watcher.join();
    g_quitFd = -1;
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void CQuitSignals::Watch()
{
    for (;;) {
        char byte = 0;
        ssize_t got = read(m_pipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kStop)
            return;
        if (m_onQuit)
            m_onQuit();
    }
}
