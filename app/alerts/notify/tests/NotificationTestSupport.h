// A notifications manager with short timings whose shown bubbles are recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CNotificationsManager.h"
#include "SmileyFolder.h"
#include "jux/TestScreen.h"

namespace AlertsTest {

// Copied out of the record and the shell data inside the shown hook, so tests can check a bubble
// without holding on to the manager's record.
struct ShownBubble {
    int eventId;
    int kind;
    int contact;
    std::string title;
    std::string html;
    DWORD flags;
    WPARAM firstKey;
    WPARAM secondKey;
};

class NotificationFixture : public ::testing::Test {
protected:
    void SetUp() override { jux::test::UseHeadlessScreen("480x640@192"); }
    // The manager must go first: its shown hook uses m_mutex, m_changed and m_shown, which are
    // declared after it and so would be destroyed before it.
    void TearDown() override { m_manager.reset(); }

    // Step 20 ms, messages 300 ms, warnings 300 ms, statuses 5 steps.
    void Start(NotificationOptions options = {}, NotificationHooks hooks = {})
    {
        // contactAlias and shown replace whatever the test passed; textSmileys is set only if the
        // test left it empty.
        hooks.contactAlias = [](int contact) { return Wide("Contact " + std::to_string(contact)); };
        hooks.shown = [this](const NotificationRecord& r, const SHNOTIFICATIONDATA& d) {
            // Shown and WaitShown read the list from the test's thread under the same lock.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_shown.push_back(ShownBubble{r.eventId, r.kind, r.contact, Utf8(r.title), Utf8(r.html), d.grfFlags,
                                          d.rgskn[0].skc.wpCmd, d.rgskn[1].skc.wpCmd});
            m_changed.notify_all();
        };
        if (!hooks.textSmileys)
            hooks.textSmileys = [] { return true; };
        NotificationTimings timings;
        timings.stepMs = 20;
        timings.messageMs = 300;
        timings.warningMs = 300;
        timings.statusSteps = 5;
        timings.pauseMs = 10;
        m_manager = std::make_unique<CNotificationsManager>(nullptr, std::move(hooks), timings);
        m_manager->SetOptions(options);
    }

    // Waits up to 5 s until `count` bubbles have been shown.
    bool WaitShown(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts the bubbles recorded so far, not those on screen: after one bubble, waiting for
        // the next takes a count of 2.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_shown.size() >= count; });
    }

    template <typename Condition>
    static bool WaitFor(Condition condition)
    {
        // Up to 1500 sleeps of 10 ms, about 15 s. The condition is called once more for the
        // result, so it must still hold then and must bear repeated calls.
        for (int i = 0; i < 1500 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    std::vector<ShownBubble> Shown()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_shown;
    }

    std::string Titles()
    {
        std::string out;
        for (const ShownBubble& b : Shown())
            out += (out.empty() ? "" : ", ") + b.title + "/" + std::to_string(b.kind);
        return out;
    }

    std::unique_ptr<CNotificationsManager> m_manager;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ShownBubble> m_shown;
};

}  // namespace AlertsTest
