// Hands warnings of other threads (connection workers, plug-in accounts) and
// the update check's news of a newer build to the notifications manager, until
// the manager goes. Held by every sender, so a worker that outlives the
// program's services still finds it. Made before the manager: warnings that
// come before Attach wait for it.
//
// Threads: Warn and NewVersion from any thread; Detach on the GUI thread
// before the manager is destroyed. The lock is held while a notice is queued,
// which never waits.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "CJuxString.h"

class CNotificationsManager;

class CWarningRelay {
public:
    explicit CWarningRelay(CNotificationsManager* target = nullptr) : m_target(target) {}

    void Warn(const CJuxString& text);
    void NewVersion(int build);
    // Warnings kept so far go to target now.
    void Attach(CNotificationsManager* target);
    // Later warnings are dropped.
    void Detach();

private:
    std::mutex m_lock;
    CNotificationsManager* m_target;
    bool m_detached = false;
    std::vector<CJuxString> m_waiting;
};
