// Limits "Contact status changed" announcements on their way to the
// subscribers to Window at a time (each counted from its firing until the
// last subscriber lets it go). Beyond that a contact's status waits, and a
// contact reported again while it waits keeps its place with its newest
// status; a thread of its own announces the waiting ones as room frees. A
// flood of status changes thus holds at most one status per contact and
// never piles up in the subscribers' queues, while an ordinary change is
// announced at once.
//
// Threads: Report and TakeNext are called under the contact list's lock;
// the fire callback runs on the announcer's thread and takes that lock
// itself. The announcements are released on any thread, possibly inside the
// services manager's locks: they only count down under the announcer's own
// lock, which is never held while anything else is called.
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

    // fireNext takes the contact list's lock and announces what TakeNext
    // gives, if anything.
    explicit CStatusAnnouncer(std::function<void()> fireNext);
    ~CStatusAnnouncer();
    // Stops the thread (waiting for a fireNext that runs); statuses still
    // waiting are dropped.
    void Stop();
    CStatusAnnouncer(const CStatusAnnouncer&) = delete;
    CStatusAnnouncer& operator=(const CStatusAnnouncer&) = delete;

    // True and the argument to announce now (null when memory ran out), or
    // false when the status waits.
    bool Report(int contact, const ContactStatus& status, CStatusEventArg*& now);
    // The next waiting status when there is room: its contact and argument.
    bool TakeNext(int& contact, CStatusEventArg*& status);

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        int live = 0;  // announcements on their way
        bool stop = false;
    };
    friend class CCountedStatusEventArg;

    void Run();
    // A counted copy of the status, or null; under the shared lock.
    CStatusEventArg* Counted(const ContactStatus& status);

    std::function<void()> m_fireNext;
    std::shared_ptr<Shared> m_shared;
    // Under the shared lock: contacts in the order they first waited, and
    // the newest status of each.
    std::deque<int> m_order;
    std::map<int, CStatusEventArg*> m_waiting;
    std::thread m_thread;
};
