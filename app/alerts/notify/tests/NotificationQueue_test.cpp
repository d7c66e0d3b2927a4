#include <gtest/gtest.h>

#include <string>

#include "CNotificationQueue.h"

namespace {

// A record named by its title; its class from the first letter: W warning,
// I information, S status, M message, R reminder. The digit is the contact.
NotificationRecord* Make(const std::string& name)
{
    NotificationRecord* r = new NotificationRecord;
    r->title = CJuxString(name.c_str(), 0);
    switch (name[0]) {
    case 'W': r->kind = NotificationWarning; r->queueClass = ClassUrgent; break;
    case 'I': r->kind = NotificationStatus; r->queueClass = ClassUrgent; break;
    case 'S': r->kind = NotificationStatus; r->queueClass = ClassStatus; break;
    case 'M': r->kind = NotificationMessage; r->queueClass = ClassMessage; break;
    default: r->kind = NotificationReminder; r->queueClass = ClassReminder; break;
    }
    r->contact = name[1] - '0';
    return r;
}

std::string Title(const NotificationRecord* r)
{
    unsigned char* bytes = r->title.GetBuffer(0);
    std::string out = reinterpret_cast<const char*>(bytes);
    r->title.FreeBuffer(bytes);
    return out;
}

std::string Order(const CNotificationQueue& q)
{
    std::string out;
    for (const NotificationRecord* r : q.Snapshot())
        out += (out.empty() ? "" : " ") + Title(r);
    return out;
}

// Takes every record and gives them in the order they came out.
std::string Drain(CNotificationQueue& q)
{
    std::string out;
    while (NotificationRecord* r = q.TakeFirst()) {
        out += (out.empty() ? "" : " ") + Title(r);
        delete r;
    }
    return out;
}

}  // namespace

TEST(NotificationQueue, ClassesInPriorityOrderFirstComeFirstServed)
{
    struct Case {
        std::vector<std::string> pushed;
        std::string expected;
    } cases[] = {
        {{"M1", "M2", "M3", "W0"}, "W0 M1 M2 M3"},
        {{"M1", "S1", "W0", "M2", "R3", "I0", "S2", "W9"}, "W0 I0 W9 S1 S2 M1 M2 R3"},
        {{"R1", "R2", "M1", "S1"}, "S1 M1 R1 R2"},
        {{"W1", "W2", "W3"}, "W1 W2 W3"},
        {{"R1", "W0"}, "W0 R1"},
        {{"S1", "R1", "M2"}, "S1 M2 R1"},
    };
    for (const Case& c : cases) {
        CNotificationQueue q;
        for (const std::string& name : c.pushed)
            q.Push(Make(name));
        EXPECT_EQ(Order(q), c.expected);
        // Taking from the front keeps every later insertion in place.
        EXPECT_EQ(Drain(q), c.expected);
    }
}

TEST(NotificationQueue, PositionsFollowTakingAndInserting)
{
    CNotificationQueue q;
    for (const char* name : {"S1", "M1", "M2", "R1"})
        q.Push(Make(name));
    delete q.TakeFirst();  // S1: no status record left
    q.Push(Make("S2"));
    delete q.TakeFirst();  // S2
    delete q.TakeFirst();  // M1: M2 is now the first message
    q.Push(Make("S3"));
    q.Push(Make("M3"));
    EXPECT_EQ(Order(q), "S3 M2 M3 R1");
}

// A reminder that steps aside goes back in front of the other reminders, and
// new messages and statuses still go before it.
TEST(NotificationQueue, ReminderStepsAside)
{
    CNotificationQueue q;
    q.Push(Make("R1"));
    q.PushFrontReminder(Make("R2"));
    EXPECT_EQ(Order(q), "R2 R1");
    q.Push(Make("M3"));
    q.Push(Make("S4"));
    q.Push(Make("R5"));  // a timed-out message: to the end
    EXPECT_EQ(Order(q), "S4 M3 R2 R1 R5");
}

TEST(NotificationQueue, RemoveContactMovesPositions)
{
    CNotificationQueue q;
    for (const char* name : {"W0", "S1", "S2", "M1", "M2", "M1", "R1", "R2"})
        q.Push(Make(name));
    EXPECT_EQ(q.RemoveContact(1), 4);
    EXPECT_EQ(Order(q), "W0 S2 M2 R2");
    // The positions moved to the next record of the same class.
    q.Push(Make("S3"));
    q.Push(Make("M3"));
    q.PushFrontReminder(Make("R3"));
    EXPECT_EQ(Order(q), "W0 S2 S3 M2 M3 R3 R2");
    // A class emptied by the removal takes new records at its place.
    EXPECT_EQ(q.RemoveContact(2), 3);
    q.Push(Make("M4"));
    q.Push(Make("S4"));
    EXPECT_EQ(Order(q), "W0 S3 S4 M3 M4 R3");
    EXPECT_EQ(q.RemoveContact(7), 0);
}

// A contact's waiting status record is found at once, and the oldest waiting
// status can be dropped; the class positions stay right.
TEST(NotificationQueue, StatusRecordsAreFoundByContactAndDroppedOldestFirst)
{
    CNotificationQueue q;
    for (const char* name : {"W0", "S1", "M1", "S2", "S3", "R2"})
        q.Push(Make(name));
    EXPECT_EQ(q.StatusCount(), 3u);
    ASSERT_NE(q.FindStatus(2), nullptr);
    EXPECT_EQ(Title(q.FindStatus(2)), "S2");
    EXPECT_EQ(q.FindStatus(4), nullptr);
    EXPECT_EQ(q.FindStatus(0), nullptr) << "a warning is no status";
    q.DropOldestStatus();
    EXPECT_EQ(Order(q), "W0 S2 S3 M1 R2");
    EXPECT_EQ(q.FindStatus(1), nullptr);
    EXPECT_EQ(q.StatusCount(), 2u);
    q.Push(Make("S1"));
    EXPECT_EQ(Drain(q), "W0 S2 S3 S1 M1 R2");
    EXPECT_EQ(q.StatusCount(), 0u);
}
