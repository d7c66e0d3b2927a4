// Saves soon after changes: Changed() from any thread asks for a save, which
// runs delayMs later on the saver's own thread; changes in between go into
// that same save. onFailure runs on that thread when a save fails, once until
// a save succeeds again.
//
// Threads: Changed and Stop may be called from any thread; save and onFailure
// run on the saver's thread only, never two at once. Stop (also the
// destructor) carries out a pending save first and joins the thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CDelayedSaver {
public:
    CDelayedSaver(int delayMs, std::function<bool()> save, std::function<void()> onFailure = {});
    ~CDelayedSaver();
    CDelayedSaver(const CDelayedSaver&) = delete;
    CDelayedSaver& operator=(const CDelayedSaver&) = delete;

    void Changed();
    void Stop();

private:
    void Loop();

    const int m_delayMs;
    const std::function<bool()> m_save;
    const std::function<void()> m_onFailure;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_dirty = false;
    bool m_stop = false;
    std::thread m_thread;
};
