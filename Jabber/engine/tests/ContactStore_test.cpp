// The contact store's rules: JIDs, resources, the resource a message goes
// to, and how resource statuses fold into the displayed one.
#include <gtest/gtest.h>

#include "ContactStore.h"
#include "JabberAccount.h"

namespace {

// A user's JID loses its resource and is matched without regard to case, so the second Add returns
// the first record. A JID with no user part keeps its resource, yet is found without it.
TEST(ContactStore, AddKeepsBareJidsAndGatewayResources)
{
    ContactStore store;
    store.Init();
    ContactRecord* ann = store.Add(u"ann@example.org/home");
    EXPECT_EQ(ann->jid, u"ann@example.org");
    EXPECT_EQ(store.Add(u"ANN@example.org/work"), ann);
    EXPECT_EQ(ann->lastMessageResource, -1);
    ContactRecord* gateway = store.Add(u"icq.example.org/registered");
    EXPECT_EQ(gateway->jid, u"icq.example.org/registered");
    EXPECT_EQ(store.Find(u"icq.example.org"), gateway);
    // Zero means not found, as positions count from 1.
    EXPECT_EQ(store.IndexOf(u"nobody@x"), 0);
    EXPECT_EQ(store.GetContactId(nullptr), 0);
    store.Remove(u"ann@example.org");
    EXPECT_EQ(store.Find(u"ann@example.org"), nullptr);
    // Three Adds made two records, and one of them was removed.
    EXPECT_EQ(store.Count(), 1);
}

// UpdateResource returns true only when it adds a resource, so the false results here cover a
// known one, an empty name and an unknown contact.
TEST(ContactStore, ResourcesAndTheOneAMessageGoesTo)
{
    ContactStore store;
    store.Init();
    ContactRecord* bob = store.Add(u"bob@x");
    EXPECT_TRUE(store.UpdateResource(u"bob@x/A", 2, u"hi", 5));
    EXPECT_TRUE(store.UpdateResource(u"bob@x/B", 11, nullptr, 5));
    EXPECT_FALSE(store.UpdateResource(u"bob@x/B", 14, nullptr, 5));
    EXPECT_FALSE(store.UpdateResource(u"bob@x/", 3, nullptr, 1));
    EXPECT_FALSE(store.UpdateResource(u"nobody@x/A", 2, nullptr, 1));
    EXPECT_EQ(bob->resources.size(), 2u);
    EXPECT_EQ(store.CurrentResource(u"bob@x"), u"A");  // equal priority: the first
    // Index 1 is B. The resource last written from wins over A, although both have priority 5.
    bob->lastMessageResource = 1;
    EXPECT_EQ(store.CurrentResource(u"bob@x"), u"B");
    store.RemoveResource(u"bob@x/b");  // removal compares exactly, as updates do
    EXPECT_EQ(bob->resources.size(), 2u);
    store.RemoveResource(u"bob@x/B");
    // The remembered resource itself is gone, so the index is reset rather than left pointing past
    // the end.
    EXPECT_EQ(bob->lastMessageResource, -1);
    EXPECT_EQ(store.CurrentResource(u"bob@x"), u"A");
    // Updates compare exactly: a differently cased name is another resource.
    EXPECT_TRUE(store.UpdateResource(u"bob@x/a", 2, nullptr, 9));
    EXPECT_EQ(store.CurrentResource(u"bob@x"), u"a");  // the higher priority
    // Adding "a" left "A" with its own status and text.
    EXPECT_EQ(store.FindResource(u"bob@x/A")->status, 2);
    EXPECT_EQ(std::u16string(store.FindResource(u"bob@x/A")->statusText), u"hi");
    // Without a slash the bare entry is meant; with a slash and no name, nothing matches.
    EXPECT_EQ(store.FindResource(u"bob@x"), &bob->bare);
    EXPECT_EQ(store.FindResource(u"bob@x/"), nullptr);
    store.UpdateResource(u"bob@x", 11, u"bare", 0);
    EXPECT_EQ(bob->bare.status, 11);
}

// Removing a resource moves the ones behind it; lookups, the message
// resource and the per-status counts follow.
TEST(ContactStore, ResourceLookupsFollowRemovals)
{
    ContactStore store;
    store.Init();
    for (const char16_t* jid : {u"carl@x", u"Dora@X", u"eve@x"})
        store.Add(jid);
    // Dora was added second, and neither case nor the resource matters to the lookup.
    EXPECT_EQ(store.IndexOf(u"dora@x/any"), 2);
    ContactRecord* carl = store.Find(u"CARL@x");
    ASSERT_NE(carl, nullptr);
    store.UpdateResource(u"carl@x/A", 11, nullptr, 0);
    store.UpdateResource(u"carl@x/B", 14, nullptr, 0);
    store.UpdateResource(u"carl@x/C", 14, nullptr, 0);
    EXPECT_EQ(carl->ResourcesWithStatus(14), 2);
    // B moves from 14 to 2, so the count for 14 falls from two to one and the count for 2 rises to
    // one.
    store.SetResourceStatus(u"carl@x/B", 2);
    EXPECT_EQ(carl->ResourcesWithStatus(14), 1);
    EXPECT_EQ(carl->ResourcesWithStatus(2), 1);
    store.MarkMessageResource(u"carl@x/C");
    EXPECT_EQ(carl->lastMessageResource, 2);
    // A was at index 0, so C, the message resource, moves from 2 to 1 and its index must move
    // along.
    store.RemoveResource(u"carl@x/A");
    EXPECT_EQ(carl->lastMessageResource, 1);
    EXPECT_EQ(store.CurrentResource(u"carl@x"), u"C");
    EXPECT_EQ(carl->ResourcesWithStatus(11), 0);
    // Must reach C at its new place; a lookup still holding index 2 would miss it.
    store.UpdateResource(u"carl@x/C", 5, nullptr, 0);
    EXPECT_EQ(carl->resources[1].status, 5);
    EXPECT_EQ(store.FindResource(u"carl@x/B"), &carl->resources[0]);
    store.MarkMessageResource(u"carl@x/B");
    EXPECT_EQ(carl->lastMessageResource, 0);
    store.ClearResources(carl);
    EXPECT_TRUE(carl->resources.empty());
    EXPECT_EQ(carl->lastMessageResource, -1);
    // The counts must be emptied together with the list, or later updates would build on stale
    // numbers.
    EXPECT_EQ(carl->ResourcesWithStatus(5) + carl->ResourcesWithStatus(2), 0);
    EXPECT_EQ(store.FindResource(u"carl@x/B"), nullptr);
    EXPECT_TRUE(store.UpdateResource(u"carl@x/B", 2, nullptr, 0));  // new again after the clear
    store.Remove(u"DORA@x");
    EXPECT_EQ(store.Find(u"dora@x"), nullptr);
    // Eve was third and moves up once Dora is removed.
    EXPECT_EQ(store.IndexOf(u"eve@x"), 2);
}

// A flood of new resources keeps the newest MaxResources; the one last
// written from stays, and lookups and counts follow the shifts.
TEST(ContactStore, AFloodOfResourcesKeepsTheNewest)
{
    ContactStore store;
    store.Init();
    ContactRecord* fay = store.Add(u"fay@x");
    // The oldest resource is the marked one, so dropping strictly by age would lose it. Its status
    // 14 differs from the flood's 2, which lets the counts tell them apart.
    store.UpdateResource(u"fay@x/phone", 14, nullptr, 0);
    store.MarkMessageResource(u"fay@x/phone");
    constexpr int kFlood = 1000;
    for (int n = 0; n < kFlood; ++n) {
        // The last character makes each name unique: n = 37 gives "r7" followed by U+0125. That is
        // why every update below must report a new resource.
        const std::u16string name = u"fay@x/r" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)) +
                                    std::u16string(1, static_cast<char16_t>(0x100 + n));
        EXPECT_TRUE(store.UpdateResource(name, 2, nullptr, 0));
        ASSERT_LE(fay->resources.size(), ContactStore::MaxResources);
    }
    EXPECT_EQ(fay->resources.size(), ContactStore::MaxResources);
    EXPECT_EQ(store.CurrentResource(u"fay@x"), u"phone");
    EXPECT_EQ(fay->ResourcesWithStatus(14), 1);
    // All places but the phone's are held by the flood.
    EXPECT_EQ(fay->ResourcesWithStatus(2), static_cast<int>(ContactStore::MaxResources) - 1);
    // The newest name ends in 0x100 + 999, which is U+04E7.
    EXPECT_EQ(fay->resources.back().resource.back(), static_cast<char16_t>(0x100 + kFlood - 1));
    // Checks every survivor, since a single index not adjusted after a drop would return a
    // neighbour.
    for (size_t i = 0; i < fay->resources.size(); ++i)
        EXPECT_EQ(store.FindResource(u"fay@x/" + fay->resources[i].resource), &fay->resources[i]);
    // The phone was first, and everything dropped came from behind it, so its index never changes.
    EXPECT_EQ(fay->lastMessageResource, 0);
}

// A flood of strangers keeps their records bounded: the roster's records,
// the held ones and the newest stay; the oldest others go first.
TEST(ContactStore, AFloodOfStrangersKeepsTheirRecordsBounded)
{
    ContactStore store;
    store.Init();
    for (int n = 0; n < 50; ++n)
        store.Add(u"friend" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) +
                  std::u16string(1, static_cast<char16_t>(0x100 + n)) + u"@x");
    // Stands in for the caller's rule on which strangers must stay; here it is the record with
    // contact id 7.
    auto keep = [](const ContactRecord& record) { return record.contactId == 7; };
    auto stranger = [&](int n) {
        ContactRecord* record = store.Add(u"s" + std::u16string(1, static_cast<char16_t>(0x100 + n)) + u"@spam/r");
        // The mark and the id are set before StrangerAdded, so they are in place when the store
        // applies its limit and the predicate.
        record->stranger = true;
        if (n == 1)
            store.SetContactId(record, 7);  // shown, with a chat open
        store.StrangerAdded(record, keep);
        return record;
    };
    constexpr int kFlood = 2000;
    for (int n = 0; n < kFlood; ++n) {
        stranger(n);
        // The bound is 50 friends, MaxStrangers strangers and one more for the held record.
        ASSERT_LE(store.Count(), 50 + static_cast<int>(ContactStore::MaxStrangers) + 1);
    }
    int roster = 0;
    // Friends never had the mark set, so all 50 must still be counted after the flood.
    for (int i = 0; i < store.Count(); ++i)
        roster += store.At(i)->stranger ? 0 : 1;
    EXPECT_EQ(roster, 50);
    // Stranger 1 is nearly the oldest but held, so it stays; stranger 0 has no such hold and is
    // gone, while the last one added is present.
    EXPECT_NE(store.Find(u"s" + std::u16string(1, static_cast<char16_t>(0x101)) + u"@spam"), nullptr);
    EXPECT_EQ(store.Find(u"s" + std::u16string(1, static_cast<char16_t>(0x100)) + u"@spam"), nullptr);
    EXPECT_NE(store.Find(u"s" + std::u16string(1, static_cast<char16_t>(0x100 + kFlood - 1)) + u"@spam"), nullptr);
    // One dropped who writes again is simply new.
    EXPECT_EQ(stranger(0)->contactId, 0);
}

// The rank follows neither the numbers nor the argument order: 2 beats 11, but 14 beats 13, and 0
// beats 1 while 1 beats 4. The winner stands first in some rows and second in others, so simply
// returning one side would fail.
TEST(ContactStore, StatusesMergeByRank)
{
    struct Case {
        int a, b, merged;
    } cases[] = {{11, 2, 2}, {14, 13, 14}, {3, 12, 12}, {0, 11, 11}, {1, 0, 0}, {1, 4, 1}, {5, 2, 5}, {6, 14, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(JabberAccount::MergeStatus(c.a, c.b), c.merged) << c.a << " " << c.b;
}

}  // namespace
