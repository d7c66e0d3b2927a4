// Announcements, the requests carried out on the queue "CL", transactions
// and the protocols manager's account events, seen by a real subscriber.
#include "ContactListTestSupport.h"

#include <atomic>
#include <map>

#include "CStatusAnnouncer.h"

using namespace ContactListTest;

namespace {

// Contact ids have bit 31 set, so they appear as negative numbers in the expected events, such as
// -2147483647 for the first one.
std::string S(int id)
{
    return std::to_string(id);
}

// Reports two accounts, so that tests can try entries of one account against groups of the other.
class EventsTest : public ContactListFixture {
protected:
    void SetUp() override
    {
        ContactListFixture::SetUp();
        Added(1);
        Added(2);
    }
};

TEST_F(EventsTest, NotifyOperationsAnnounceOnlyEntriesOfTheirKindInTheList)
{
    int g = Group(1, "g");
    int c = Contact(1, g, "c");
    int top = Contact(1, 0, "top");
    ContactStatus status;
    status.status = 5;

    list->NotifyGroupAdded(g);
    list->NotifyGroupChanged(g);
    list->NotifyContactAdded(c);
    list->NotifyContactAdded(top);
    list->NotifyContactChanged(c);
    list->NotifyContactStatusChanged(c, status);
    // None of these ids is in the list; -5 has bit 31 set and so looks like a contact id, yet it
    // must be ignored too.
    for (int unknown : {0, 999, -5})
        list->NotifyContactChanged(unknown);
    // Ids of the wrong kind, a contact given as a group and a group as a contact, must stay silent
    // as well.
    list->NotifyGroupAdded(c);
    list->NotifyContactAdded(g);
    EXPECT_EQ(recorder->Settle(),
              (std::vector<std::string>{"Group added " + S(g), "Group changed " + S(g),
                                        "Contact added " + S(c) + "/" + S(g), "Contact added " + S(top) + "/0",
                                        "Contact changed " + S(c), "Contact status changed " + S(c) + " 5"}));
}

// While a subscriber is busy, a flood of status changes fills no more than
// a window of its queue; the rest wait as the newest of each contact.
TEST_F(EventsTest, AFloodOfStatusesWaitsAsTheNewestOfEachContact)
{
    int g = Group(1, "g");
    int c = Contact(1, g, "c");
    int d = Contact(1, g, "d");
    std::mutex gate;
    // Held by the test thread during the whole flood, so the subscriber stays stuck in its first
    // status and that announcement keeps its place in the window.
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> statuses{0};
    // Only the first status waits at the gate; the counter lets the later ones run through once it
    // opens.
    recorder->OnEach([&](const Seen& seen, CEventArg*, CEventArg*) {
        if (seen.name == "Contact status changed" && statuses++ == 0)
            std::lock_guard<std::mutex> wait(gate);
    });
    ContactStatus status;
    constexpr int kFlood = 20000;
    for (int n = 1; n <= kFlood; ++n) {
        // Odd numbers go to c and even ones to d, so the newest statuses are 19999 for c and 20000
        // for d.
        status.status = n;
        list->NotifyContactStatusChanged(n % 2 ? c : d, status);
    }
    closed.unlock();
    const std::vector<std::string> seen = recorder->Settle();
    // The window takes 500, and the two contacts wait with one status each: 502 events, with one
    // to spare in the bound. Without the limit there would be 20000.
    EXPECT_LE(seen.size(), static_cast<size_t>(CStatusAnnouncer::Window) + 3);
    std::map<std::string, std::string> last;
    for (const std::string& event : seen)
        last[event.substr(0, event.rfind(' '))] = event.substr(event.rfind(' ') + 1);
    EXPECT_EQ(last, (std::map<std::string, std::string>{{"Contact status changed " + S(c), S(kFlood - 1)},
                                                        {"Contact status changed " + S(d), S(kFlood)}}));
}

TEST_F(EventsTest, DeletingAGroupAnnouncesEachMemberThenTheGroupWhileTheyCanStillBeRead)
{
    int g = Group(1, "friends");
    int c1 = Contact(1, g, "ann");
    int c2 = Contact(1, g, "ben");
    std::mutex lock;
    std::vector<std::string> readable;
    recorder->OnEach([&](const Seen& seen, CEventArg*, CEventArg*) {
        // Reads the name from inside the callback, which works only if the entry is still in the
        // model while its deletion is being announced. The list is asked before the test's own
        // lock is taken, so no list call is made under it.
        std::string name = Name(static_cast<int>(seen.first));
        std::lock_guard<std::mutex> hold(lock);
        readable.push_back(name);
    });

    list->DeleteGroup(g);
    Drain();
    // A member that goes with its group is shown with "-" in place of the group; a contact deleted
    // by itself shows the group it leaves, or 0.
    EXPECT_EQ(recorder->Take(3), (std::vector<std::string>{"Contact delete " + S(c1) + "/-",
                                                             "Contact delete " + S(c2) + "/-",
                                                             "Group delete " + S(g)}));
    EXPECT_EQ(readable, (std::vector<std::string>{"ann", "ben", "friends"}));
    for (int id : {g, c1, c2})
        EXPECT_EQ(list->GetContactAccount(id), 0u);
    CJuxArray<ContactListRef> items;
    // True with no items: the account stays known after its last entry is gone.
    EXPECT_TRUE(list->GetAccountItems(1, items));
    EXPECT_EQ(items.Count(), 0);
}

TEST_F(EventsTest, ContactsAddedToAGroupWhileItIsDeletedGoWithIt)
{
    int g = Group(1, "g");
    int c1 = Contact(1, g, "c1");
    std::atomic<int> duringMember{0};
    std::atomic<int> duringGroup{0};
    recorder->OnEach([&](const Seen& seen, CEventArg*, CEventArg*) {
        // Adds for c1 only. Reacting to each deleted contact would add another member for each one
        // announced, and the group would never run empty.
        if (seen.name == "Contact delete" && seen.first == c1)
            duringMember = list->AddContact(1, g);
        if (seen.name == "Group delete")
            duringGroup = list->AddContact(1, g);
    });

    list->DeleteGroup(g);
    Drain();
    ASSERT_NE(duringMember.load(), 0);
    ASSERT_NE(duringGroup.load(), 0);
    // The contact added during c1's event is still announced before the group. The one added
    // during the group's own event can only follow it, but it must go too, or it would be left in
    // a group that no longer exists.
    EXPECT_EQ(recorder->Take(4), (std::vector<std::string>{"Contact delete " + S(c1) + "/-",
                                                             "Contact delete " + S(duringMember) + "/-",
                                                             "Group delete " + S(g),
                                                             "Contact delete " + S(duringGroup) + "/-"}));
    for (int id : {g, c1, duringMember.load(), duringGroup.load()})
        EXPECT_EQ(list->GetContactAccount(id), 0u) << id;
    EXPECT_EQ(list->GetContactGroup(duringMember), 0);
}

TEST_F(EventsTest, DeletingAContactNamesTheGroupItLeaves)
{
    int g = Group(1, "g");
    int inGroup = Contact(1, g, "a");
    int top = Contact(1, 0, "b");
    int stranger = list->FindOrAddNotInList(1, CJuxString(u"s"));
    list->DeleteContact(top);
    list->DeleteContact(inGroup);
    // The last three requests must change nothing: a not-in-list contact, a group given as a
    // contact, and a contact given as a group.
    list->DeleteContact(stranger);
    list->DeleteContact(g);
    list->DeleteGroup(inGroup);
    Drain();
    EXPECT_EQ(recorder->Settle(), (std::vector<std::string>{"Contact delete " + S(top) + "/0",
                                                              "Contact delete " + S(inGroup) + "/" + S(g)}));
    EXPECT_EQ(list->GetContactAccount(top), 0u);
    EXPECT_EQ(list->GetContactAccount(inGroup), 0u);
    EXPECT_TRUE(list->IsNotInList(stranger));
    EXPECT_EQ(list->GetContactAccount(g), 1u);
}

TEST_F(EventsTest, MovesTakeContactsIntoGroupsOfTheirAccountOnly)
{
    int g1 = Group(1, "g1");
    int g2 = Group(1, "g2");
    int other = Group(2, "other");
    int c = Contact(1, g1, "c");
    int top = Contact(1, 0, "top");
    int topTarget = Contact(1, 0, "not a group");

    struct Case {
        const char* what;
        int contact, target;
        std::vector<std::string> events;
        int groupAfter;
    };
    // The cases run in order on one list and build on each other: the first leaves c in g2, where
    // "same group" and the refused moves expect to find it.
    std::vector<Case> cases = {
        {"group to group", c, g2, {"Contact delete " + S(c) + "/" + S(g1), "Contact added " + S(c) + "/" + S(g2)}, g2},
        {"same group", c, g2, {"Contact delete " + S(c) + "/" + S(g2), "Contact added " + S(c) + "/" + S(g2)}, g2},
        {"top level into a group", top, g1, {"Contact delete " + S(top) + "/-", "Contact added " + S(top) + "/" + S(g1)}, g1},
        {"out to the top level", c, 0, {}, g2},
        {"into another account's group", c, other, {}, g2},
        {"onto a contact", c, topTarget, {}, g2},
        {"unknown contact", -77, g1, {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The result is 1 for refused moves and unknown contacts too, so only the events and the
        // group afterwards show whether anything moved.
        EXPECT_EQ(list->MoveContact(test.contact, test.target), 1);
        Drain();
        // A move is seen as a deletion followed by an addition, even into the group the contact is
        // already in. Refused moves announce nothing.
        EXPECT_EQ(recorder->Settle(), test.events);
        EXPECT_EQ(list->GetContactGroup(test.contact), test.groupAfter);
    }
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(1, items);
    std::vector<std::pair<int, int>> got;
    for (const ContactListRef& ref : items)
        got.emplace_back(ref.group, ref.contact);
    // The moved contacts are listed under their new groups, and only the contact that never moved
    // is left at the top level. The group of account 2 does not appear.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{g1, 0}, {g1, top}, {g2, 0}, {g2, c}, {0, topTarget}}));
}

TEST_F(EventsTest, NestedTransactionsAnnounceOnlyTheOuterPairAndNeverGoBelowZero)
{
    list->BeginTransaction();
    list->BeginTransaction();
    list->EndTransaction();
    list->EndTransaction();
    // The depth runs 1, 2, 1, 0 and must stay at 0 here. At -1 the next BeginTransaction would
    // only bring it back to 0, and its pair would go unannounced.
    list->EndTransaction();  // unmatched: ignored
    list->BeginTransaction();
    list->EndTransaction();
    EXPECT_EQ(recorder->Settle(), (std::vector<std::string>{"Transaction begin", "Transaction end",
                                                              "Transaction begin", "Transaction end"}));
}

TEST_F(EventsTest, RemovedAccountLosesItsListInsideOneTransaction)
{
    int g1 = Group(1, "g1");
    int g2 = Group(1, "g2");
    int c1 = Contact(1, 0, "c1");
    // Made between the two top-level contacts, yet announced before both: groups go first, each
    // after its members, and then the top level.
    int m = Contact(1, g1, "m");
    int c2 = Contact(1, 0, "c2");
    int keep = Contact(2, 0, "other account");
    int stranger = list->FindOrAddNotInList(1, CJuxString(u"s"));

    Report(Protocols::Events::Deleted, 1);
    EXPECT_EQ(recorder->Take(7),
              (std::vector<std::string>{"Transaction begin", "Contact delete " + S(m) + "/-", "Group delete " + S(g1),
                                        "Group delete " + S(g2), "Contact delete " + S(c1) + "/0",
                                        "Contact delete " + S(c2) + "/0", "Transaction end"}));
    CJuxArray<ContactListRef> items;
    // False because the account itself is forgotten, not just emptied. The other account and the
    // not-in-list contact are left alone.
    EXPECT_FALSE(list->GetAccountItems(1, items));
    EXPECT_EQ(list->GetContactAccount(keep), 2u);
    EXPECT_TRUE(list->IsNotInList(stranger));
}

// Differs from a deleted account only in what remains: the entries go inside one transaction in
// the same way, but the account stays known and can take new groups.
TEST_F(EventsTest, ChangedAccountStartsOverWithAnEmptyList)
{
    int c = Contact(1, 0, "c");
    Report(Protocols::Events::AccountChanged, 1);
    EXPECT_EQ(recorder->Take(3), (std::vector<std::string>{"Transaction begin", "Contact delete " + S(c) + "/0",
                                                             "Transaction end"}));
    CJuxArray<ContactListRef> items;
    EXPECT_TRUE(list->GetAccountItems(1, items));
    EXPECT_EQ(items.Count(), 0);
    EXPECT_NE(list->AddGroup(1), 0) << "the account is still known";
    // Not even an empty transaction is announced for it. The group added above is silent as well,
    // since adding announces nothing until NotifyGroupAdded is called.
    Report(Protocols::Events::Deleted, 7);  // unknown account: nothing
    EXPECT_TRUE(recorder->Settle().empty());
}

TEST_F(EventsTest, MessagesReachSubscribersOnlyForContactsInTheList)
{
    int c = Contact(1, 0, "c");
    int stranger = list->FindOrAddNotInList(1, CJuxString(u"s"));
    std::atomic<CEventArg*> kept{nullptr};
    recorder->OnEach([&](const Seen& seen, CEventArg*, CEventArg* second) {
        if (seen.name == "Message received") {
            // The subscriber's own reference keeps the argument alive after the callback returns,
            // so its count can still be read at the end.
            second->AddRef();
            kept = second;
        }
    });
    MessageRecord message;
    message.contact = c;
    message.text = CJuxString(u"hello");
    // Neither a not-in-list contact nor an unknown id may lead to an event; the same goes for the
    // acknowledgement below.
    list->PostMessageReceived(stranger, message);
    list->PostMessageReceived(-12345, message);
    list->PostMessageReceived(c, message);
    list->PostMessageAck(stranger, 6);
    list->PostMessageAck(c, 7);
    Drain();
    EXPECT_EQ(recorder->Settle(), (std::vector<std::string>{"Message received " + S(c) + " hello",
                                                              "Message ack received " + S(c) + "/7"}));
    // Every reference but the subscriber's own has been given back, once.
    ASSERT_NE(kept.load(), nullptr);
    // Polls because the other references may be given back on another thread a little after the
    // event was seen. The one left is the subscriber's, and its release ends the test.
    EXPECT_TRUE(WaitUntil([&] { return kept.load()->GetRefCount() == 1; }));
    kept.load()->Release();
}

TEST_F(EventsTest, AccountsChangeTheirListsWhileTheServiceDeletes)
{
    constexpr int kThreads = 4;
    constexpr int kContacts = 100;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads 0 and 2 share account 1, threads 1 and 3 share account 2, so they compete
            // both for the list as a whole and for the same account.
            unsigned account = t % 2 + 1;
            list->BeginTransaction();
            int g = list->AddGroup(account);
            for (int i = 0; i < kContacts; ++i) {
                int c = list->AddContact(account, g);
                list->SetString(c, CJuxString(u"CL Alias"), Text("c" + std::to_string(i)));
                list->NotifyContactAdded(c);
                if (i % 3 == 0)
                    list->DeleteContact(c);
                // Where i divides by both 3 and 5, such as 0, 15 and 30, the move follows a
                // deletion already asked for, so it may meet a contact that is gone.
                if (i % 5 == 0)
                    list->MoveContact(c, g);
                unsigned char b = 0;
                if (list->GetContactAccount(c) != account && list->GetByte(c, CJuxString(u"x"), b))
                    ++failures;
            }
            list->EndTransaction();
            // Takes along the members not deleted one by one; no contact was made outside the
            // group, which is why both accounts must end up empty.
            list->DeleteGroup(g);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Drain();
    EXPECT_EQ(failures.load(), 0);
    for (unsigned account : {1u, 2u}) {
        CJuxArray<ContactListRef> items;
        EXPECT_TRUE(list->GetAccountItems(account, items));
        EXPECT_EQ(items.Count(), 0);
    }
}

}  // namespace
