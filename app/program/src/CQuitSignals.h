// Turns SIGTERM and SIGINT into the program's normal exit: onQuit runs on a
// watcher thread of its own, where it may post to the GUI thread. The first
// of each signal asks; a second one of the same kind ends the program at once,
// as it would have without this.
//
// One instance at a time. The destructor stops and joins the watcher and
// gives the signals their earlier handlers back.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

class CQuitSignals {
public:
    explicit CQuitSignals(std::function<void()> onQuit);
    ~CQuitSignals();
    CQuitSignals(const CQuitSignals&) = delete;
    CQuitSignals& operator=(const CQuitSignals&) = delete;

private:
    void Watch();

    std::function<void()> m_onQuit;
    int m_pipe[2] = {-1, -1};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
    std::thread m_watcher;
};
