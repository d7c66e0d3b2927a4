// Status announcements on their way to the subscribers: at most Size of
// them, each counted from its firing until the last subscriber lets it go,
// so a flood of status changes cannot pile up in the subscribers' queues.
//
// Threads: the arguments are released on any thread, possibly inside the
// services manager's locks; they only count down under the window's own
// lock, which is never held while anything else is called.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

struct ContactStatus;
class CStatusEventArg;

class CStatusWindow : public std::enable_shared_from_this<CStatusWindow> {
public:
    static constexpr int Size = 500;

    // A new argument holding a copy of the status, counted while it lives;
    // null when memory runs out.
    CStatusEventArg* Counted(const ContactStatus& status);
    // Waits until fewer than Size are on their way, or ms passed.
    void WaitForRoom(int ms);
    int Live();

private:
    friend class CCountedStatusEventArg;
    void Released();

    std::mutex m_lock;
    std::condition_variable m_room;
    int m_live = 0;
};
