// Incoming and outgoing messages, pending entries, bubbles and status alerts.
#include "ClCtrlTestSupport.h"

namespace ClCtrlTest {
namespace {

class ClPendingTest : public ClCtrlFixture {
protected:
    void Fill()
    {
        AddAccount(1);
        friends = Group(1, "Friends");
        Settle();
        ann = Contact(1, friends, "ann");
        bob = Contact(1, friends, "bob");
        Settle();
        messages.Take();
        alerts.Take();
    }
    std::string N(int v) { return std::to_string(v); }
    // A stranger's contact of account 1, named.
    int Stranger(const std::string& name)
    {
        int id = list->AddStrangerContact(1);
        list->SetString(id, CJuxString(ContactList::Keys::Alias), Text(name));
        list->NotifyContactAdded(id);
        return id;
    }
    // Runs the loop (timers included) until done() or 3 s have passed.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int waited = 0; waited < 3000 && !done(); waited += 50)
            jux::test::RunFor(50);
        return done();
    }
    int friends = 0, ann = 0, bob = 0;
};

TEST_F(ClPendingTest, MessageWithoutChatIsPendingMovesUpAndRings)
{
    Fill();
    ctrl->SetMode(0);
    Receive(bob, "hi");
    Settle();
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"bubble " + N(bob) + " 22 hi", "sound 2"}));
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"history " + N(bob) + " in hi"}));
    EXPECT_EQ(Rows(), "{0}* bob {1} ann");
    ctrl->SetMode(1);
    EXPECT_EQ(Rows(), "[alice]* <Friends> bob ann");
    EXPECT_EQ(ctrl->GetPendingImage(bob), 22);
    EXPECT_TRUE(ctrl->HasUnreadInGroup(friends));
    EXPECT_TRUE(ctrl->HasUnreadForAccount(1));

    // Opening the chat shows the pending message from the history, after the rest of it.
    ctrl->OpenChatWithPending(bob);
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + N(bob) + " 1"}));
    EXPECT_EQ(ctrl->MarkRead(bob), 1);
    EXPECT_EQ(ctrl->GetPendingImage(bob), -1);
    ctrl->SetMode(0);
    EXPECT_EQ(Rows(), "{0}* {1} ann bob");
}

// A flood to a closed chat keeps only the newest few messages whole: the
// others are counted, and their texts are left to the history, from which
// the chat shows them. Without a history the texts are kept, and the chat
// gets every one of them, in order.
TEST_F(ClPendingTest, FloodToAClosedChatIsCountedNotHeld)
{
    Fill();
    const int total = 1000;
    for (bool history : {true, false}) {
        const int contact = history ? ann : bob;
        messages.historyOn = history;
        for (int n = 0; n < total; ++n)
            Receive(contact, "m" + N(n));
        Settle();
        messages.Take();
        alerts.Take();
        std::vector<std::string> kept;
        for (const PendingEntry& entry : ctrl->GetPending()) {
            if (entry.contact == contact)
                kept.push_back(Utf8(entry.text));
        }
        ASSERT_EQ(kept.size(), CPendingMessages::KeptWhole);
        EXPECT_EQ(kept.back(), "m" + N(total - 1));
        EXPECT_EQ(ctrl->GetPendingCount(contact), total);
        EXPECT_EQ(ctrl->GetUnreadCount(contact), total);
        EXPECT_EQ(ctrl->GetPendingImage(contact), 22);

        ctrl->OpenChatWithPending(contact);
        std::vector<std::string> expected{"open " + N(contact) + " " + N(history ? total : 0)};
        for (int n = 0; !history && n < total; ++n)
            expected.push_back("item " + N(contact) + " kind 0 image 22 " + (history ? "ann" : "bob") + ": m" + N(n));
        EXPECT_EQ(messages.Take(), expected) << (history ? "with" : "without") << " history";
        // Shown once: opening again adds nothing.
        ctrl->OpenChatWithPending(contact);
        EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + N(contact) + " " + N(history ? total : 0)}));
        EXPECT_EQ(ctrl->MarkRead(contact), total);
        EXPECT_EQ(ctrl->GetPendingImage(contact), -1);
    }
    EXPECT_FALSE(ctrl->HasAnyUnread());

    // A history that lost them (moved aside, deleted): the kept ones come as items.
    messages.historyOn = true;
    messages.historyHas = 0;
    Receive(ann, "lost 1");
    Receive(ann, "lost 2");
    Settle();
    messages.Take();
    ctrl->OpenChatWithPending(ann);
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + N(ann) + " 2", "item " + N(ann) + " kind 0 image 22 ann: lost 1",
                                                          "item " + N(ann) + " kind 0 image 22 ann: lost 2"}));
}

// Notices of folded messages still reach their contact: "Hide" reads the
// folded ones, the contact stays unread while a kept one is unread.
TEST_F(ClPendingTest, NoticesOfFoldedMessagesFindTheirContact)
{
    Fill();
    Receive(ann, "first");
    Settle();
    const int first = ctrl->GetPending().front().serial;
    for (size_t n = 0; n < CPendingMessages::KeptWhole + 5; ++n)
        Receive(ann, "more " + N(static_cast<int>(n)));
    Settle();
    ASSERT_NE(ctrl->GetPending().front().serial, first);
    messages.Take();
    ctrl->OnNotificationAction(first, false);
    EXPECT_EQ(ctrl->GetUnreadCount(ann), static_cast<int>(CPendingMessages::KeptWhole));
    EXPECT_EQ(ctrl->GetPendingImage(ann), 22);
    messages.Take();
    ctrl->OnNotificationAction(first, true);
    EXPECT_EQ(messages.Take().at(0), "open " + N(ann) + " " + N(static_cast<int>(CPendingMessages::KeptWhole) + 6));
}

// Two contacts whose messages came in turn: the notice of any message, folded
// or kept, opens its own contact's chat, and "Hide" reads only that contact's.
TEST_F(ClPendingTest, InterleavedNoticesActOnTheirOwnContact)
{
    Fill();
    constexpr int kEach = 20;
    std::vector<std::pair<int, int>> notices;  // serial, contact
    for (int n = 0; n < kEach; ++n) {
        for (int contact : {bob, ann}) {
            Receive(contact, "m" + N(n));
            Settle();
            notices.emplace_back(ctrl->GetPending().back().serial, contact);
        }
    }
    messages.Take();
    for (const auto& [serial, contact] : notices) {
        ctrl->OnNotificationAction(serial, true);
        const std::vector<std::string> log = messages.Take();
        ASSERT_FALSE(log.empty()) << serial;
        EXPECT_EQ(log[0], "open " + N(contact) + " " + N(kEach)) << "serial " << serial;
    }

    // Ann's 11th is folded, amid bob's folded ones: hiding its notice reads
    // ann's up to it, bob's stay unread until his own is hidden.
    const int kept = static_cast<int>(CPendingMessages::KeptWhole);
    ASSERT_LT(kept, kEach - 11);
    ctrl->OnNotificationAction(notices[2 * 10 + 1].first, false);
    EXPECT_EQ(ctrl->GetUnreadCount(ann), kept);
    EXPECT_EQ(ctrl->GetUnreadCount(bob), kEach);
    ctrl->OnNotificationAction(notices[2 * 11].first, false);
    EXPECT_EQ(ctrl->GetUnreadCount(bob), kept);
    EXPECT_EQ(ctrl->GetUnreadCount(ann), kept);
}

// A long run of messages in turn keeps the spans of folded serials bounded:
// the older ones are joined, the newer still tell their contact exactly.
TEST(PendingMessagesTest, InterleavedSerialsStayExactForTheNewerFolded)
{
    CPendingMessages pending;
    constexpr int kEach = 5000;
    for (int serial = 1; serial <= 2 * kEach; ++serial) {
        PendingEntry entry;
        entry.serial = serial;
        entry.contact = serial % 2 ? 7 : 8;
        entry.stored = 1;
        pending.Add(entry);
    }
    const int folded = 2 * (kEach - static_cast<int>(CPendingMessages::KeptWhole));
    for (int serial = 1; serial <= 2 * kEach; ++serial) {
        const int contact = pending.ContactOf(serial);
        if (serial > folded - 1000)
            ASSERT_EQ(contact, serial % 2 ? 7 : 8) << serial;
        else
            ASSERT_NE(contact, 0) << serial;
    }
    EXPECT_TRUE(pending.MarkRead(folded - 1));
    EXPECT_EQ(pending.UnreadCount(7), static_cast<int>(CPendingMessages::KeptWhole));
    EXPECT_EQ(pending.UnreadCount(8), kEach);
}

TEST_F(ClPendingTest, MessageToTheChatInFrontIsNotPending)
{
    Fill();
    messages.AddChat(ann);
    messages.SetCurrent(ann, true);
    Receive(ann, "seen");
    Settle();
    EXPECT_TRUE(ctrl->GetPending().empty());
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"sound 2"}));
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"history " + N(ann) + " in seen",
                                                          "item " + N(ann) + " kind 0 image 22 ann: seen"}));
}

TEST_F(ClPendingTest, DefaultImagesAndServiceTexts)
{
    Fill();
    struct Case {
        int kind;
        int image;
        int expected;
    };
    for (const Case& c : {Case{0, -1, 22}, Case{1, -1, 25}, Case{0, 70, 70}}) {
        Receive(ann, "m", c.kind, c.image);
        Settle();
        std::vector<PendingEntry> pending = ctrl->GetPending();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending.back().image, c.expected) << "kind " << c.kind;
    }
    ctrl->MarkRead(ann);
    messages.Take();
    alerts.Take();
    Receive(bob, "service", 2, 5);
    Settle();
    EXPECT_TRUE(ctrl->GetPending().empty());
    EXPECT_TRUE(alerts.Take().empty());
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + N(bob) + " 0",
                                                          "item " + N(bob) + " kind 2 image 5 service: "}));
}

TEST_F(ClPendingTest, HideMarksOneEntryReadAndTheContactStaysUnreadUntilTheLast)
{
    Fill();
    Receive(ann, "one");
    Receive(ann, "two");
    Settle();
    std::vector<PendingEntry> pending = ctrl->GetPending();
    ASSERT_EQ(pending.size(), 2u);
    ctrl->OnNotificationAction(pending[0].serial, false);
    EXPECT_EQ(ctrl->GetPendingImage(ann), 22);
    {
        CJuxLock lock(ctrl->TreeLock());
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        ASSERT_TRUE(ctrl->FindContactItem(ann, a, g, c));
        EXPECT_TRUE(c->unread);
    }
    ctrl->OnNotificationAction(pending[1].serial, false);
    EXPECT_EQ(ctrl->GetPendingImage(ann), -1);
    EXPECT_FALSE(ctrl->HasAnyUnread());
    EXPECT_EQ(ctrl->GetPending().size(), 2u) << "read entries stay until the chat is shown";
    {
        CJuxLock lock(ctrl->TreeLock());
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        ASSERT_TRUE(ctrl->FindContactItem(ann, a, g, c));
        EXPECT_FALSE(c->unread);
    }
    messages.Take();
    ctrl->OnNotificationAction(pending[0].serial, true);
    EXPECT_EQ(messages.Take()[0], "open " + N(ann) + " 2");
    ctrl->OnNotificationAction(12345678, true);  // unknown serial
    EXPECT_TRUE(messages.Take().empty());
}

// Messages that came while a contact's notice waited joined it: hiding that
// notice reads them all.
TEST_F(ClPendingTest, HidingTheNewestNoticeReadsTheContactsOlderMessages)
{
    Fill();
    Receive(ann, "one");
    Receive(ann, "two");
    Receive(bob, "three");
    Settle();
    std::vector<PendingEntry> pending = ctrl->GetPending();
    ASSERT_EQ(pending.size(), 3u);
    int newestOfAnn = 0;
    for (const PendingEntry& entry : pending) {
        if (entry.contact == ann)
            newestOfAnn = std::max(newestOfAnn, entry.serial);
    }
    ctrl->OnNotificationAction(newestOfAnn, false);
    EXPECT_EQ(ctrl->GetPendingImage(ann), -1);
    EXPECT_NE(ctrl->GetPendingImage(bob), -1) << "another contact's message stays unread";
}

// An answered request's notice is read at once; an ordinary message of the
// same contact keeps blinking until its own turn, and nothing else is touched.
TEST_F(ClPendingTest, AnsweredRequestReadsOnlyItsOwnNotice)
{
    Fill();
    Receive(ann, "Authorization request: ann", 0, 70);
    Receive(ann, "hello");
    Receive(bob, "Authorization request: bob", 0, 70);
    Settle();
    messages.Take();
    alerts.Take();
    Receive(ann, "", MessageRecord::KindAnswered, 70);
    Settle();
    EXPECT_EQ(ctrl->GetPendingImage(ann), 22);
    EXPECT_EQ(ctrl->GetPendingImage(bob), 70);
    EXPECT_TRUE(alerts.Take().empty());
    EXPECT_TRUE(messages.Take().empty()) << "no history, no chat item for an answer";
    EXPECT_EQ(ctrl->GetPending().size(), 3u);

    Receive(bob, "", MessageRecord::KindAnswered, 70);
    Settle();
    EXPECT_EQ(ctrl->GetPendingImage(bob), -1);
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"remove " + N(bob)}));
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"update " + N(bob) + " stop"}));
    Receive(bob, "", MessageRecord::KindAnswered, 70);  // answered twice: nothing more
    Settle();
    EXPECT_TRUE(alerts.Take().empty());
}

TEST_F(ClPendingTest, DeletedContactDropsItsPendingMessagesAndChat)
{
    Fill();
    messages.AddChat(bob);
    Receive(bob, "bye");
    Settle();
    ASSERT_EQ(ctrl->GetPending().size(), 1u);
    messages.Take();
    alerts.Take();
    list->DeleteContact(bob);
    Settle();
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"close " + N(bob)}));
    EXPECT_TRUE(WaitFor([&] { return ctrl->GetPending().empty(); }));
    EXPECT_FALSE(ctrl->HasAnyUnread());
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"remove " + N(bob)}));
}

TEST_F(ClPendingTest, MovedContactKeepsItsUnreadMessages)
{
    Fill();
    int work = Group(1, "Work");
    Settle();
    Receive(bob, "hi");
    Settle();
    alerts.Take();
    list->MoveContact(bob, work);
    Settle();
    jux::test::RunFor(600);  // past the sweep
    std::vector<PendingEntry> pending = ctrl->GetPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].group, work);
    EXPECT_TRUE(ctrl->HasUnreadInGroup(work));
    EXPECT_FALSE(ctrl->HasUnreadInGroup(friends));
    EXPECT_EQ(ctrl->GetPendingImage(bob), 22);
    EXPECT_TRUE(alerts.Take().empty());
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann <Work> bob");
    ctrl->SetMode(0);
    EXPECT_EQ(Rows(), "{0}* bob {1} ann");

    // Gone for good: the messages and their bubble go too.
    list->DeleteContact(bob);
    Settle();
    EXPECT_TRUE(WaitFor([&] { return ctrl->GetPending().empty(); }));
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"remove " + N(bob)}));
}

// A flood of strangers let through: beyond the cap the oldest go with their
// unread messages and history files, a tab never looked at with them, but
// not the one whose chat the user saw; strangers taken into a group no longer
// count. The user is told once, when the flood is over, how many went.
TEST_F(ClPendingTest, StrangersBeyondTheCapGoOldestFirstUnlessLookedAt)
{
    Fill();
    std::vector<int> ids;
    for (int n = 0; n < 5; ++n)
        ids.push_back(Stranger("s" + N(n)));
    Settle();
    Receive(ids[1], "unread");
    messages.AddChat(ids[2]);
    ASSERT_TRUE(list->MoveContact(ids[3], friends));
    Receive(ids[4], "seen");
    Settle();
    EXPECT_EQ(ctrl->MarkRead(ids[4]), 1);
    ASSERT_FALSE(list->IsStranger(ids[3]));
    messages.Take();
    alerts.Take();
    const size_t extra = 10;
    for (size_t n = 0; n < CContactListCtrl::MaxStrangers + extra; ++n)
        ids.push_back(Stranger("s" + N(static_cast<int>(n) + 5)));
    Settle();

    // ids[0], ids[1], ids[2] (a tab never looked at) and the oldest of the
    // flood, as many as are past the cap.
    const size_t droppedNew = extra;
    std::vector<std::string> deleted;
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool dropped = i < 3 || (i >= 5 && i < 5 + droppedNew);
        EXPECT_EQ(list->GetContactAccount(ids[i]) == 0, dropped) << i;
        if (dropped)
            deleted.push_back("delete history " + N(ids[i]));
    }
    deleted.push_back("close " + N(ids[2]));
    EXPECT_EQ(messages.Take(), deleted);
    EXPECT_EQ(ctrl->GetPendingCount(ids[1]), 0) << "its unread message went with it";
    EXPECT_FALSE(list->IsStranger(ids[4])) << "seen: a contact like any other now";
    EXPECT_TRUE(list->IsStranger(ids.back()));

    std::vector<std::string> warned;
    for (int waited = 0; waited < 8000 && warned.empty(); waited += 100) {
        jux::test::RunFor(100);
        for (const std::string& line : alerts.Take()) {
            if (line.rfind("warn ", 0) == 0)
                warned.push_back(line);
        }
    }
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find(" " + N(static_cast<int>(droppedNew) + 3) + " "), std::string::npos) << warned[0];
    // Told once: nothing more once the notice's quiet time has passed again.
    jux::test::RunFor(static_cast<int>(CContactListCtrl::StrangersDroppedNoticeMs) + 1000);
    for (const std::string& line : alerts.Take())
        EXPECT_NE(line.rfind("warn ", 0), 0u) << line;
}

// A stranger's messages reach the history as they arrive, his chat never
// opened, as a contact's do; the chat, once opened, reads them from there.
TEST_F(ClPendingTest, AStrangersMessagesReachTheHistoryAsTheyArrive)
{
    Fill();
    const int stranger = Stranger("new");
    Settle();
    Receive(stranger, "one");
    Receive(stranger, "two");
    Settle();
    EXPECT_EQ(messages.Take(),
              (std::vector<std::string>{"history " + N(stranger) + " in one", "history " + N(stranger) + " in two"}));
    EXPECT_EQ(ctrl->GetPendingCount(stranger), 2);
    ctrl->OpenChatWithPending(stranger);
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + N(stranger) + " 2"}));
}

TEST_F(ClPendingTest, OnlineAlertsOnlyAfterTheFirstMinuteOfTheConnection)
{
    Fill();
    CTime now;
    protocols->connectTime = CTime(static_cast<DWORD>(now.GetUnixTime() - 30));
    SetStatus(ann, 2);
    Settle();
    EXPECT_TRUE(alerts.Take().empty());
    SetStatus(ann, 0);
    Settle();
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"offline " + N(ann)}));
    protocols->connectTime = CTime(static_cast<DWORD>(now.GetUnixTime() - 61));
    SetStatus(ann, 2);
    Settle();
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"sound 4", "online " + N(ann)}));
    protocols->accountStatus = 0;
    SetStatus(ann, 0);
    Settle();
    EXPECT_TRUE(alerts.Take().empty()) << "no bubble while the account is offline";
}

// A program killed at any moment has in its history every message that its
// chats showed: the history is written before the chat item is posted.
TEST_F(ClPendingTest, MessagesReachTheHistoryBeforeTheChat)
{
    Fill();
    messages.AddChat(ann);
    messages.SetCurrent(ann, true);
    messages.historyDelayMs = 300;
    std::vector<std::string> log;
    auto collect = [&](size_t count) {
        for (int waited = 0; waited < 5000 && log.size() < count; waited += 20) {
            jux::test::RunFor(20);  // the window takes its items as they come
            for (std::string& line : messages.Take())
                log.push_back(line);
        }
    };
    Receive(ann, "in");
    collect(2);
    MessageRecord sent;
    sent.contact = ann;
    sent.messageId = 9;
    sent.text = Text("out");
    services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(u"Message sent"), new CEventArgInt(1),
                        new CMessageEventArg(sent), false);
    collect(4);
    EXPECT_EQ(log, (std::vector<std::string>{"history " + N(ann) + " in in", "item " + N(ann) + " kind 0 image 22 ann: in",
                                             "history " + N(ann) + " out out",
                                             "item " + N(ann) + " kind 1 image 23 me: out"}));
}

TEST_F(ClPendingTest, SentMessagesAndAcksReachTheChat)
{
    Fill();
    messages.AddChat(ann);
    MessageRecord sent;
    sent.contact = ann;
    sent.messageId = 9;
    sent.text = Text("out");
    services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(u"Message sent"), new CEventArgInt(1),
                        new CMessageEventArg(sent), true);
    list->PostMessageAck(ann, 9);
    Settle();
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"history " + N(ann) + " out out",
                                                          "item " + N(ann) + " kind 1 image 23 me: out",
                                                          "ack " + N(ann) + " 9 24"}));
}

}  // namespace
}  // namespace ClCtrlTest
