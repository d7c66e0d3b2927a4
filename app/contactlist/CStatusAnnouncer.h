// Announces contacts' status changes on a thread of its own, with at most
// Window announcements on their way to the subscribers at a time (each
// counted from its firing until the last subscriber lets it go). A contact
// reported again while it waits keeps its place with its newest status, so
// a flood of status changes holds at most one status per contact and never
// piles up in the subscribers' queues.
//
// Threads: Report from any thread; the fire callback runs on the
// announcer's thread. The announcements are released on any thread,
// possibly inside the services manager's locks: they only count down under
// the announcer's own lock, which is never held while anything else is
// called.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct ContactStatus;
class CStatusEventArg;

class CStatusAnnouncer {
public:
    static constexpr int Window = 500;

    // fire raises the announcement (queued) or releases the argument; the
    // argument may be null when memory ran out.
    using Fire = std::function<void(int contact, CStatusEventArg* status)>;

    explicit CStatusAnnouncer(Fire fire);
    // Stops the thread; statuses still waiting are dropped.
    ~CStatusAnnouncer();
    CStatusAnnouncer(const CStatusAnnouncer&) = delete;
    CStatusAnnouncer& operator=(const CStatusAnnouncer&) = delete;

    void Report(int contact, const ContactStatus& status);

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        int live = 0;  // announcements on their way
        bool stop = false;
    };
    friend class CCountedStatusEventArg;

    void Run();

    Fire m_fire;
    std::shared_ptr<Shared> m_shared;
    // Under the shared lock: contacts in the order they first waited, and
    // the newest status of each.
    std::deque<int> m_order;
    std::map<int, CStatusEventArg*> m_waiting;
    std::thread m_thread;
};
