// "CL data": exact bytes, the reload order, damaged values, and what the save
// keeps of lists it did not load.
#include "ContactListTestSupport.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <sstream>

using namespace ContactListTest;

namespace {

using Bytes = std::vector<unsigned char>;

// One serialised property item, written out by hand.
Bytes Item(const std::string& name, const Bytes& value)
{
    // The layout is one byte of name length, the name, four bytes of value length, then the value.
    // Item("0", {}) gives 01 30 00 00 00 00. A value can itself be a run of items, which is how
    // groups and accounts nest.
    Bytes out;
    // The name length has a single byte, so a name may have at most 255 bytes.
    out.push_back(static_cast<unsigned char>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    uint32_t length = static_cast<uint32_t>(value.size());
    // Lowest byte first: a length of 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(length >> (8 * i)));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Str(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Props(const std::string& name)
{
    return Item("Account name", Str(name));
}

// These must equal what the fixture's GetAccountName returns with the protocol: the GUID text of
// ProtoA or ProtoB, then the name set in SetUp.
const std::string kAlice = "{A1A1A1A1-0001-0002-0102-030405060708}alice";
const std::string kCarol = "{B2B2B2B2-0001-0002-0102-030405060708}carol";

// The list of account "alice": groups G1 (members a, b) and G2, contact c.
Bytes ExampleList()
{
    // Members are numbered from 0 inside their group, and the top level has its own numbering
    // shared by groups and contacts. The "Group settings" item is what makes an entry a group.
    Bytes g1 = Cat({Item("0", Props("a")), Item("1", Props("b")), Item("Group settings", Props("G1"))});
    Bytes g2 = Item("Group settings", Props("G2"));
    return Item(kAlice, Cat({Item("0", g1), Item("1", g2), Item("2", Props("c"))}));
}

class StorageTest : public ContactListFixture {
protected:
    // The announcements of a load, with names in place of ids.
    std::vector<std::string> Named(const std::vector<std::string>& events)
    {
        std::vector<std::string> out;
        for (const std::string& event : events) {
            std::istringstream in(event);
            std::string word, next, ids;
            in >> word >> next >> ids;
            // Transaction announcements have two words and no ids, so they pass unchanged.
            if (ids.empty()) {
                out.push_back(event);
                continue;
            }
            // "Contact added 5/2" becomes "Contact added a/G1" when 5 is named a and 2 is named
            // G1; group 0 is the top level.
            std::string first = ids.substr(0, ids.find('/'));
            std::string line = word + " " + next + " " + Name(std::stoi(first));
            if (ids.find('/') != std::string::npos) {
                int group = std::stoi(ids.substr(ids.find('/') + 1));
                line += "/" + (group == 0 ? std::string("top") : Name(group));
            }
            out.push_back(line);
        }
        return out;
    }

    // Counts groups as well as contacts. The result of GetAccountItems is not checked, so an
    // account without a list counts as 0.
    size_t ItemCount(unsigned account)
    {
        CJuxArray<ContactListRef> items;
        list->GetAccountItems(account, items);
        return static_cast<size_t>(items.Count());
    }
};

TEST_F(StorageTest, SavesTheExampleByteForByteAndReloadsItsShape)
{
    Added(1);
    // G2 and c are made between a and b, so the expected bytes also show that entries are saved by
    // their place in the tree and not by age.
    int g1 = Group(1, "G1");
    Contact(1, g1, "a");
    Group(1, "G2");
    Contact(1, 0, "c");
    Contact(1, g1, "b");
    list->FindOrAddNotInList(1, CJuxString(u"stranger"));
    list->SaveAll();
    EXPECT_EQ(SavedList(), ExampleList());

    Restart();
    // Take(0) does not wait; it throws away what has arrived so far, so that the next seven events
    // are those of the load.
    recorder->Take(0);
    Added(1);
    EXPECT_EQ(Named(recorder->Take(7)),
              (std::vector<std::string>{"Transaction begin", "Group added G1", "Contact added a/G1",
                                        "Contact added b/G1", "Group added G2", "Contact added c/top",
                                        "Transaction end"}));
    // Two groups and three contacts; the stranger is not among them.
    EXPECT_EQ(ItemCount(1), 5u);
    EXPECT_EQ(list->FindOrAddNotInList(1, CJuxString(u"stranger")), static_cast<int>(0x80000004u))
        << "not-in-list contacts are not kept";
}

TEST_F(StorageTest, EntriesComeBackInTheTextOrderOfTheirPositions)
{
    Added(1);
    // Twelve entries are needed to reach two-digit positions, where text order and number order
    // differ: "10" and "11" sort before "2".
    for (int i = 0; i < 12; ++i)
        Contact(1, 0, "c" + std::to_string(i));
    Restart();
    Added(1);
    std::vector<std::string> names;
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(1, items);
    for (const ContactListRef& ref : items)
        names.push_back(Name(ref.contact));
    EXPECT_EQ(names, (std::vector<std::string>{"c0", "c1", "c10", "c11", "c2", "c3", "c4", "c5", "c6", "c7", "c8",
                                                "c9"}));
}

TEST_F(StorageTest, LoadingNeedsAValueAndTheAccountsItem)
{
    Added(3);
    EXPECT_FALSE(list->LoadAccount(3)) << "no CL data";
    WriteList(ExampleList());
    EXPECT_FALSE(list->LoadAccount(3)) << "no item for the account";
    EXPECT_FALSE(list->LoadAccount(9)) << "unknown to the protocols manager";
    // Here carol's item exists with a value of no bytes, unlike the case above, where the item is
    // absent.
    WriteList(Item(kCarol, {}));
    EXPECT_TRUE(list->LoadAccount(3)) << "an empty list is a list";
    EXPECT_EQ(ItemCount(3), 0u);
}

TEST_F(StorageTest, AValueCutAnywhereLoadsNothing)
{
    Added(1);
    const Bytes whole = ExampleList();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Every cut leaves the outer item shorter than its stated length, so the whole value is
        // refused and not loaded in part.
        WriteList(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(list->LoadAccount(1)) << cut;
        ASSERT_EQ(ItemCount(1), 0u) << cut;
    }
    EXPECT_TRUE(recorder->Settle().empty());
}

TEST_F(StorageTest, AValueDamagedAtAnyByteNeverGrowsTheList)
{
    Added(1);
    const Bytes whole = ExampleList();
    for (size_t at = 0; at < whole.size(); ++at) {
        Bytes damaged = whole;
        // The mask is not zero, so every byte really changes, be it a length, a name or a
        // property's text.
        damaged[at] ^= 0xA5;
        WriteList(damaged);
        // The result is ignored on purpose: damage to a contact's name may still load, while
        // damage to a length may not. Only the limit of five items, the undamaged count, holds for
        // all.
        list->LoadAccount(1);
        ASSERT_LE(ItemCount(1), 5u) << at;
        Report(Protocols::Events::AccountChanged, 1);
    }
}

TEST_F(StorageTest, DamagedEntriesAndGapsLoseOnlyWhatIsDamaged)
{
    // The last item claims a value of 255 bytes (FF 00 00 00) and has none, so the group cannot be
    // parsed, although its settings before that are whole.
    Bytes brokenGroup = Cat({Item("Group settings", Props("G")), {0x01, 'x', 0xFF, 0, 0, 0}});
    // Position 1 is missing, so reading the members stops there and m2 is not reached.
    Bytes gappy = Cat({Item("0", Props("m0")), Item("2", Props("m2")), Item("Group settings", Props("Gap"))});
    WriteList(Item(kAlice, Cat({Item("0", brokenGroup), Item("1", gappy), Item("2", Props("c"))})));
    Added(1);
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(1, items);
    std::vector<std::string> got;
    // A reference with contact 0 stands for the group itself.
    for (const ContactListRef& ref : items)
        got.push_back(ref.contact == 0 ? "group " + Name(ref.group) : Name(ref.contact));
    // Groups with their members are listed before top-level contacts, so Gap comes first although
    // the damaged entry has position 0. Name gives "?" for that one, which has no account name.
    EXPECT_EQ(got, (std::vector<std::string>{"group Gap", "m0", "?", "c"}))
        << "the damaged group is a contact without properties; members after a gap are lost";
}

TEST_F(StorageTest, SavingKeepsListsOfProtocolsThatDidNotReport)
{
    // Saved before: alice under an old name, bob, and carol (protocol B,
    // whose plug-in does not load this run).
    Bytes carol = Item(kCarol, Item("0", Props("kept")));
    Bytes old = Item("{A1A1A1A1-0001-0002-0102-030405060708}alice-before-rename", Item("0", Props("x")));
    Bytes bob = Item("{A1A1A1A1-0001-0002-0102-030405060708}bob", Item("0", Props("gone")));
    WriteList(Cat({old, bob, carol}));
    // Without carol no account of protocol B reports in this run, so the service cannot tell
    // whether her list is still wanted.
    protocols->RemoveAccount(3);
    Added(1);
    Added(2);
    Contact(1, 0, "new");
    Report(Protocols::Events::Deleted, 2);
    Stop();
    // Protocol A did report, so its lists without a current account go: the old name and the
    // deleted bob. Carol's bytes are kept as they were, after the lists of current accounts.
    EXPECT_EQ(SavedList(), Cat({Item(kAlice, Item("0", Props("new"))), carol}));
}

TEST_F(StorageTest, AccountNamesAreAskedWithoutHoldingTheLock)
{
    // While the account works out its name, another of its threads uses the
    // list; with the lock held that would wait for good.
    std::atomic<int> served{0};
    std::atomic<int> stuck{0};
    std::vector<std::thread> helpers;
    protocols->OnGetName([&] {
        // The helper shares ownership of the promise, so it can still set it after this handler
        // has given up waiting and returned.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        helpers.emplace_back([this, done] {
            // Account 7 is used so that the added contacts do not change the count of five checked
            // for account 1.
            list->AddContact(7, 0);
            done->set_value();
        });
        // The limited wait turns a held lock into a counted failure instead of a test that hangs.
        if (finished.wait_for(std::chrono::seconds(2)) == std::future_status::ready)
            ++served;
        else
            ++stuck;
    });
    WriteList(ExampleList());
    Added(1);  // loads on the service's thread
    EXPECT_EQ(ItemCount(1), 5u);
    list->SaveAll();
    // The hook adds to helpers, so it is taken out before the threads are joined.
    protocols->OnGetName(nullptr);
    for (std::thread& helper : helpers)
        helper.join();
    EXPECT_EQ(stuck.load(), 0);
    // At least one request for the name comes from the load and one from the save.
    EXPECT_GE(served.load(), 2);
}

// Saved soon after changes, not only at exit.

TEST_F(StorageTest, ChangesFromAnyThreadReachTheStoreSoon)
{
    Added(1);
    list->SaveSoon(10);
    int contact = 0;
    // The thread is joined at once, so contact is set before the lines below use it.
    std::thread([&] { contact = Contact(1, 0, "new"); }).join();
    EXPECT_TRUE(WaitUntil([&] { return SavedList() == Item(kAlice, Item("0", Props("new"))); }));

    list->SetString(contact, CJuxString(u"Account name"), Text("renamed"));
    EXPECT_TRUE(WaitUntil([&] { return SavedList() == Item(kAlice, Item("0", Props("renamed"))); }));

    int group = Group(1, "G");
    list->MoveContact(contact, group);
    // Once moved, the contact is numbered inside the group, and the group takes position 0 at the
    // top level.
    Bytes moved = Item(kAlice, Item("0", Cat({Item("0", Props("renamed")), Item("Group settings", Props("G"))})));
    EXPECT_TRUE(WaitUntil([&] { return SavedList() == moved; }));

    list->DeleteGroup(group);
    // Deleting the group takes its member along; the account keeps an item with an empty value.
    EXPECT_TRUE(WaitUntil([&] { return SavedList() == Item(kAlice, {}); }));

    // A stranger's properties are not saved and cause no save.
    WriteList({});
    list->SetString(list->FindOrAddNotInList(1, Text("stranger")), CJuxString(u"Alias"), Text("x"));
    // Gives an unwanted save time to happen. The store was emptied above, so any list written
    // would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(SavedList().empty());
}

// A list half-way through a transaction is not written; its end is.
TEST_F(StorageTest, ASaveDuringATransactionWaitsForItsEnd)
{
    Added(1);
    list->SaveSoon(10);
    list->BeginTransaction();
    Contact(1, 0, "first");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Contact(1, 0, "second");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Both pauses gave a save time to run, yet nothing was written, not even the first contact
    // alone.
    EXPECT_TRUE(SavedList().empty());
    list->EndTransaction();
    EXPECT_TRUE(WaitUntil(
        [&] { return SavedList() == Item(kAlice, Cat({Item("0", Props("first")), Item("1", Props("second"))})); }));
}

TEST_F(StorageTest, SavesBeforeExitKeepTheListsOfAccountsNotLoadedYet)
{
    Bytes bob = Item("{A1A1A1A1-0001-0002-0102-030405060708}bob", Item("0", Props("b")));
    Bytes carol = Item(kCarol, Item("0", Props("c")));
    WriteList(Cat({Item(kAlice, Item("0", Props("a"))), bob, carol}));
    Added(1);
    list->SaveSoon(10);
    Contact(1, 0, "new");
    Bytes alice = Item(kAlice, Cat({Item("0", Props("a")), Item("1", Props("new"))}));
    EXPECT_TRUE(WaitUntil([&] { return SavedList() == Cat({alice, bob, carol}); }))
        << "bob is of a protocol that reported, but not reported himself yet";

    // While bob's list is being read, a save keeps it as it was.
    std::atomic<bool> triggered{false};
    Bytes seenDuringLoad;
    protocols->OnGetName([&] {
        // The save awaited below asks for account names too and so enters this hook again; the
        // flag lets the body run only once.
        if (triggered.exchange(true))
            return;
        Bytes before = SavedList();
        // Changes alice's list in the middle of bob's load, so that a save falls due while his
        // entries are not in the service yet.
        list->AddContact(1, 0);
        WaitUntil([&] { return SavedList() != before; }, 5000);
        seenDuringLoad = SavedList();
    });
    Added(2);
    // The hook is replaced without a lock, so saving must have stopped before that; a running save
    // could be calling it.
    list->StopSaving();
    protocols->OnGetName(nullptr);
    ASSERT_TRUE(triggered.load());
    // Bob's item must appear in that save byte for byte, wherever it stands in the value.
    EXPECT_NE(std::search(seenDuringLoad.begin(), seenDuringLoad.end(), bob.begin(), bob.end()),
              seenDuringLoad.end());
    EXPECT_EQ(ItemCount(2), 1u);
}

}  // namespace
