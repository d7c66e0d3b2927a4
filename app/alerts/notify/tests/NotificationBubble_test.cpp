// A message bubble with a smiley through the real shell, with the shipped
// smiley set and skin; saved as bubble_smiley.png.
#include "NotificationTestSupport.h"

#include <thread>

#include "CAppearanceManager.h"

using namespace AlertsTest;

using Bubble = NotificationFixture;

TEST_F(Bubble, MessageWithASmileyOnTheScreen)
{
    const CJuxString programDir = Wide(JUX_PROGRAM_FOLDER);
    CAppearanceManager appearance(nullptr, &programDir);
    ASSERT_GT(appearance.GetSmileySet()->Count(), 30);

    NotificationHooks hooks;
    hooks.textSmileys = [] { return false; };
    NotificationOptions options;
    options.dontBlink = 1;  // a steady icon for the picture
    Start(options, hooks);
    m_manager->NotifyMessage(5, 22, 1, Wide("See you at <b>noon</b> :-)\r\nBring the cake ;-)"));
    ASSERT_TRUE(WaitShown(1));
    const ShownBubble shown = Shown()[0];
    EXPECT_EQ(shown.title, "Contact 1");
    const std::string smile = Utf8(appearance.GetSmileySet()->At(0)->path);
    const std::string wink = Utf8(appearance.GetSmileySet()->At(1)->path);
    EXPECT_EQ(shown.html, "See you at &lt;b&gt;noon&lt;/b&gt; <img src=\"file:\\\\" + smile +
                              "\" style=\"vertical-align:middle\" border=\"0\" /><br>Bring the cake <img "
                              "src=\"file:\\\\" + wink + "\" style=\"vertical-align:middle\" border=\"0\" />");

    // What the shell holds: our class id and id, the soft keys to our window.
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    ASSERT_EQ(SHNotificationGetData(&NotificationClsid, CNotificationsManager::BubbleId, &data), 0);
    EXPECT_EQ(data.hwndSink, m_manager->GetTargetWindow());
    EXPECT_EQ(data.rgskn[0].skc.wpCmd, NotificationCmdOpen);
    EXPECT_EQ(data.rgskn[1].skc.wpCmd, NotificationCmdHide);
    EXPECT_EQ(data.csDuration, static_cast<DWORD>(-1));
    EXPECT_TRUE(data.hicon);

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jux::test::RunUntilIdle();
    EXPECT_TRUE(jux::test::SaveScreenshot("bubble_smiley.png"));
    m_manager->RemoveContact(1);
    EXPECT_TRUE(WaitFor([&] { return !m_manager->GetShown(nullptr, nullptr); }));
    m_manager.reset();
}
