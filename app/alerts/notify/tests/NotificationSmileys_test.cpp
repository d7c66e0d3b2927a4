// Message bubbles are built on the contact-list control's thread while the
// GUI thread may replace the smiley set: the builder keeps its set alive.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CAppearanceManager.h"
#include "CNotificationsManager.h"
#include "SmileyFolder.h"
#include "jux/TestScreen.h"

using namespace AlertsTest;

TEST(NotificationSmileys, BubbleBuiltWhileTheSetIsReplaced)
{
    jux::test::UseHeadlessScreen("240x320@96");
    ProgramFolder dir;
    for (const char* set : {"One", "Two"}) {
        dir.Write(std::string("Smilies/") + set + "/_define.ini", std::string(":-)\n"));
        dir.WriteSmiley(set, "a.gif", MakeGif(4, 4, {{0, 0, 4, 4, 1}}));
    }
    const CJuxString programDir = dir.Dir();
    CAppearanceManager appearance(nullptr, &programDir);
    NotificationHooks hooks;
    hooks.textSmileys = [] { return false; };
    hooks.maxSmileys = [] { return 5; };
    CNotificationsManager manager(nullptr, hooks);

    std::atomic<bool> done{false};
    std::atomic<int> withPicture{0};
    std::thread builder([&] {
        while (!done.load()) {
            std::string html = Utf8(manager.BuildMessageHtml(Wide("hi :-)")));
            if (html.find("a.gif") != std::string::npos)
                ++withPicture;
        }
    });
    AppearanceSettings settings = appearance.GetSettings();
    for (int i = 0; i < 30; ++i) {
        settings.smileys = CJuxString(i % 2 ? u"One" : u"Two");
        appearance.ApplySettings(settings);
    }
    // The builder goes on with the last set until a bubble shows its picture
    // (a loaded machine may not have given it a turn with one yet).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (withPicture.load() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done = true;
    builder.join();
    EXPECT_GT(withPicture.load(), 0);
}
