#include "NotificationTestSupport.h"

#include <set>
#include <thread>

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CSmileySet.h"
#include "ServiceGuids.h"
#include "jux/Leds.h"

using namespace AlertsTest;

using Notifications = NotificationFixture;

namespace {

std::vector<std::pair<int, int>>& Calls()
{
    static std::vector<std::pair<int, int>> calls;
    return calls;
}

void RecordCall(int eventId, int open)
{
    Calls().emplace_back(eventId, open);
}

}  // namespace

// A warning queued while three messages wait is shown before them.
TEST_F(Notifications, WarningJumpsAheadOfWaitingMessages)
{
    Start();
    m_manager->NotifyMessage(11, 22, 1, Wide("first"));
    ASSERT_TRUE(WaitShown(1));
    m_manager->NotifyMessage(12, 22, 2, Wide("second"));
    m_manager->NotifyMessage(13, 22, 3, Wide("third"));
    m_manager->NotifyMessage(14, 22, 4, Wide("fourth"));
    m_manager->NotifyWarning(Wide("Connection lost"));
    // The first message is read; the warning comes next, then the other
    // messages, each read as soon as it shows.
    m_manager->RemoveContact(1);
    ASSERT_TRUE(WaitShown(2));
    for (int contact = 2; contact <= 4; ++contact) {
        ASSERT_TRUE(WaitFor([&] { return Shown().back().contact == contact; })) << Titles();
        m_manager->RemoveContact(contact);
    }
    const std::vector<ShownBubble> shown = Shown();
    ASSERT_GE(shown.size(), 5u) << Titles();
    EXPECT_EQ(shown[0].contact, 1);
    EXPECT_EQ(shown[1].kind, NotificationWarning) << Titles();
    EXPECT_EQ(shown[1].title, "Warning");
    EXPECT_TRUE(shown[1].flags & SHNF_CRITICAL);
    EXPECT_EQ(shown[1].firstKey, NotificationCmdOk);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(shown[i].contact, i) << Titles();
    // Read messages leave no reminders.
    EXPECT_TRUE(WaitFor([&] { return !m_manager->GetShown(nullptr, nullptr) && m_manager->GetQueue().empty(); }));
}

// An unanswered message becomes a reminder in the title bar; a status
// notification makes it step aside and then it comes back.
TEST_F(Notifications, ReminderStepsAsideForAStatusAndReturns)
{
    NotificationOptions options;
    options.signOn = 1;
    Start(options);
    m_manager->NotifyMessage(21, 22, 5, Wide("hello"));
    ASSERT_TRUE(WaitShown(2));  // the message, then its reminder
    std::vector<ShownBubble> shown = Shown();
    EXPECT_EQ(shown[0].kind, NotificationMessage);
    EXPECT_EQ(shown[0].firstKey, NotificationCmdOpen);
    EXPECT_EQ(shown[0].secondKey, NotificationCmdHide);
    EXPECT_EQ(shown[1].kind, NotificationReminder);
    EXPECT_TRUE(shown[1].flags & SHNF_STRAIGHTTOTRAY);
    EXPECT_EQ(shown[1].eventId, 21);

    m_manager->NotifyContactOnline(6);
    ASSERT_TRUE(WaitShown(4)) << Titles();
    shown = Shown();
    EXPECT_EQ(shown[2].kind, NotificationStatus);
    EXPECT_EQ(shown[2].title, "Status");
    EXPECT_NE(shown[2].html.find("[ Contact 6 ]"), std::string::npos);
    EXPECT_EQ(shown[3].kind, NotificationReminder);
    EXPECT_EQ(shown[3].contact, 5);

    // Opening the contact's messages ends the reminder for good.
    m_manager->RemoveContact(5);
    EXPECT_TRUE(WaitFor([&] { return !m_manager->GetShown(nullptr, nullptr); }));
    EXPECT_TRUE(m_manager->GetQueue().empty());
}

// "Open" and "Hide" call back with the shown record's event id; "OK" calls nothing.
TEST_F(Notifications, SoftKeysEndTheBubbleAndCallBack)
{
    Start();
    Calls().clear();
    m_manager->openCallback = RecordCall;
    const HWND target = m_manager->GetTargetWindow();
    ASSERT_TRUE(target);

    m_manager->NotifyMessage(31, 22, 7, Wide("one"));
    ASSERT_TRUE(WaitShown(1));
    SendMessageW(target, WM_COMMAND, NotificationCmdOpen, 0);
    m_manager->NotifyMessage(32, 22, 8, Wide("two"));
    ASSERT_TRUE(WaitShown(2));
    ASSERT_TRUE(WaitFor([&] {
        int id = 0;
        return m_manager->GetShown(&id, nullptr) && id == 32;
    }));
    SendMessageW(target, WM_COMMAND, NotificationCmdHide, 0);
    m_manager->NotifyWarning(Wide("careful"));
    ASSERT_TRUE(WaitShown(3));
    ASSERT_TRUE(WaitFor([&] { return m_manager->GetShown(nullptr, nullptr); }));
    SendMessageW(target, WM_COMMAND, NotificationCmdOk, 0);
    EXPECT_EQ(Calls(), (std::vector<std::pair<int, int>>{{31, 1}, {32, 0}}));
    EXPECT_TRUE(WaitFor([&] { return !m_manager->GetShown(nullptr, nullptr); }));
    EXPECT_TRUE(m_manager->GetQueue().empty());  // answered messages leave no reminder
}

// "Turn off": no status notifications; a message shows no bubble, but the LED
// blinks until the contact's messages are read.
TEST_F(Notifications, TurnedOffKeepsOnlyTheLed)
{
    NotificationOptions options;
    options.turnOff = 1;
    options.signOn = 1;
    options.signOff = 1;
    Start(options);
    m_manager->NotifyContactOnline(1);
    m_manager->NotifyContactOffline(1);
    EXPECT_TRUE(m_manager->GetQueue().empty());

    m_manager->NotifyMessage(41, 22, 9, Wide("quiet"));
    ASSERT_TRUE(WaitFor([] { return jux::GetLedMode(jux::kNotificationLed) == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the message's time
    EXPECT_EQ(jux::GetLedMode(jux::kNotificationLed), 2);
    EXPECT_TRUE(Shown().empty());
    m_manager->RemoveContact(9);
    EXPECT_TRUE(WaitFor([] { return jux::GetLedMode(jux::kNotificationLed) != 2; }));
    EXPECT_TRUE(Shown().empty());
}

// Whether a message bubble pops up or goes straight to the title-bar icon.
TEST_F(Notifications, PopUpOrStraightToTheTitleBar)
{
    struct Case {
        int showMsg, occupied, active, wakeUp;
        int status;
        bool programActive;
        bool popUp, critical;
    } cases[] = {
        {1, 1, 1, 0, 13, false, false, false},  // occupied
        {1, 1, 1, 0, 12, false, false, false},
        {1, 1, 1, 0, 0, false, true, false},
        {1, 1, 1, 0, 0, true, false, false},    // program in front
        {1, 0, 0, 0, 13, true, true, false},
        {0, 0, 0, 1, 0, false, false, false},   // "Show msg" off: no critical flag either
        {1, 0, 0, 1, 0, false, true, true},
    };
    for (const Case& c : cases) {
        NotificationOptions options;
        options.showMsg = c.showMsg;
        options.dontShowIfOccupied = c.occupied;
        options.dontShowIfActive = c.active;
        options.wakeUp = c.wakeUp;
        NotificationHooks hooks;
        hooks.summaryStatus = [c](int* status) {
            *status = c.status;
            return true;
        };
        hooks.programActive = [c] { return c.programActive; };
        m_shown.clear();
        Start(options, hooks);
        m_manager->NotifyMessage(1, 22, 3, Wide("hi"));
        ASSERT_TRUE(WaitShown(1));
        const ShownBubble b = Shown()[0];
        EXPECT_EQ((b.flags & SHNF_STRAIGHTTOTRAY) == 0, c.popUp) << c.status << c.programActive;
        EXPECT_EQ((b.flags & SHNF_CRITICAL) != 0, c.critical) << c.showMsg << c.wakeUp;
        EXPECT_TRUE(b.flags & SHNF_SILENT);
        m_manager.reset();
    }
}

// Notifications queued from many threads while the worker shows them; the
// manager goes away with records still queued and one shown.
TEST_F(Notifications, QueuedFromManyThreads)
{
    NotificationOptions options;
    options.signOn = 1;
    Start(options);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) {
                if (i % 3 == 0)
                    m_manager->NotifyContactOnline(t);
                else if (i % 3 == 1)
                    m_manager->NotifyMessage(i, 22, t, Wide("m"));
                else
                    m_manager->RemoveContact(t);
            }
        });
    }
    m_manager->NotifyWarning(Wide("w"));
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(WaitShown(1));
    m_manager.reset();
}

// A flood of status notices: one waiting bubble a contact, and no more than
// MaxWaitingStatuses waiting.
TEST_F(Notifications, AFloodOfStatusesWaitsBounded)
{
    NotificationOptions options;
    options.signOn = 1;
    options.signOff = 1;
    Start(options);
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            m_manager->NotifyContactOnline(i % 300);
        else
            m_manager->NotifyContactOffline(i % 300);
    }
    std::set<int> contacts;
    size_t statuses = 0;
    for (const NotificationRecord& record : m_manager->GetQueue()) {
        if (record.queueClass != ClassStatus)
            continue;
        ++statuses;
        EXPECT_TRUE(contacts.insert(record.contact).second) << record.contact;
    }
    EXPECT_GT(statuses, 0u);
    EXPECT_LE(statuses, CNotificationsManager::MaxWaitingStatuses);
    m_manager.reset();
}

// A flood of messages: one waiting notice a contact, carrying the newest
// message's event id and text.
TEST_F(Notifications, AFloodOfMessagesWaitsOneNoticeAContact)
{
    Start();
    for (int i = 0; i < 3000; ++i)
        m_manager->NotifyMessage(i + 1, 22, i % 3 + 1, Wide("m" + std::to_string(i)));
    std::set<int> contacts;
    for (const NotificationRecord& record : m_manager->GetQueue()) {
        if (record.queueClass != ClassMessage)
            continue;  // one the worker showed meanwhile, now a reminder
        EXPECT_TRUE(contacts.insert(record.contact).second) << record.contact;
        EXPECT_EQ(record.eventId, 2997 + record.contact) << record.contact;
        EXPECT_EQ(record.html, Wide("m" + std::to_string(2996 + record.contact)));
    }
    EXPECT_FALSE(contacts.empty());
    m_manager.reset();
}

// The Events page replaces the options (on its own thread) while the worker
// shows messages and statuses and other threads queue them.
TEST_F(Notifications, OptionsReplacedWhileAlertsAreShown)
{
    NotificationOptions options;
    options.signOn = 1;
    Start(options);
    std::atomic<bool> done{false};
    std::thread queuing([&] {
        for (int i = 0; i < 30; ++i) {
            m_manager->NotifyMessage(i, 22, i % 3, Wide("m"));
            m_manager->NotifyContactOnline(i % 3);
        }
        done = true;
    });
    for (int i = 0; !done || i < 50; ++i) {
        NotificationOptions changed = m_manager->GetOptions();
        changed.dontBlink = i % 2;
        changed.showMsg = i % 3 != 0;
        changed.useBlinking = i % 2;
        m_manager->SetOptions(changed);
        std::this_thread::yield();
    }
    queuing.join();
    EXPECT_TRUE(WaitShown(2));
    m_manager.reset();
}

// Options come from the settings store (any non-zero byte is 1) and go back
// at destruction; "Smailes Num" 0 keeps smileys as text in bubbles.
TEST_F(Notifications, OptionsAndSmileyAllowanceFromTheSettings)
{
    ProgramFolder dir;
    dir.Write("Smilies/Set/_define.ini", std::string(":-)\n"));
    dir.WriteSmiley("Set", "a.gif", MakeGif(4, 4, {{0, 0, 4, 4, 1}}));
    const CJuxString programDir = dir.Dir();
    CSmileySet set(u"Set", &programDir);
    set.WaitLoaded();

    Services::CServicesManager services;
    auto store = std::make_unique<CSettingsManager>(services, Wide(dir.Path() + "settings.jux"));
    const char five = 5, zero = 0;
    store->WriteByte(GuiGuid, CJuxString(u"Sign on"), &five);
    store->WriteByte(GuiGuid, CJuxString(u"Show msg"), &zero);
    const int none = 0, three = 3;
    store->WriteDword(GuiGuid, CJuxString(u"Smailes Num"), &none);

    NotificationHooks hooks;
    hooks.smileySet = [&set] { return &set; };
    hooks.textSmileys = [] { return false; };
    auto manager = std::make_unique<CNotificationsManager>(&services, hooks);
    EXPECT_EQ(manager->GetOptions().signOn, 1);
    EXPECT_EQ(manager->GetOptions().showMsg, 0);
    EXPECT_EQ(manager->GetOptions().useBlinking, 1);  // absent: the default
    EXPECT_EQ(Utf8(manager->BuildMessageHtml(Wide("a:-)"))), "a:-)");
    store->WriteDword(GuiGuid, CJuxString(u"Smailes Num"), &three);
    EXPECT_NE(Utf8(manager->BuildMessageHtml(Wide("a:-)"))).find("<img"), std::string::npos);

    NotificationOptions turnedOff = manager->GetOptions();
    turnedOff.turnOff = 1;
    manager->SetOptions(turnedOff);
    manager.reset();
    char value = 0;
    ASSERT_TRUE(store->ReadByte(GuiGuid, CJuxString(u"Turn off"), &value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(store->ReadByte(GuiGuid, CJuxString(u"Sign on"), &value));
    EXPECT_EQ(value, 1);

    CNotificationsManager defaults;
    EXPECT_EQ(defaults.GetOptions().showMsg, 1);
    EXPECT_EQ(defaults.GetOptions().dontShowIfActive, 1);
    EXPECT_EQ(defaults.GetOptions().turnOff, 0);
}
