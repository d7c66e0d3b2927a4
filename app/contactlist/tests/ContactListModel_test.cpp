// The model: ids, orders, the typed property rules, not-in-list contacts and
// the records that travel with the events.
#include "ContactListTestSupport.h"

#include "CMessageEventArg.h"

using namespace ContactListTest;

namespace {

// Reports accounts 1 and 2 first, because AddGroup refuses an account that is not known.
class ModelTest : public ContactListFixture {
protected:
    void SetUp() override
    {
        ContactListFixture::SetUp();
        Added(1);
        Added(2);
    }
};

// Groups count 1, 2 and so on. Contacts have a counter of their own that starts at 0x80000001, the
// same bits as -2147483647, and is shared by all accounts and by contacts in and not in the list:
// the three made here get 1, 2 and 3 above bit 31.
TEST_F(ModelTest, IdsCountFromOneAndFromBit31AcrossListAndNotInList)
{
    EXPECT_EQ(list->AddGroup(1), 1);
    EXPECT_EQ(list->AddGroup(2), 2);
    int first = list->AddContact(1, 0);
    EXPECT_EQ(static_cast<unsigned>(first), 0x80000001u);
    EXPECT_EQ(first, -2147483647);
    EXPECT_EQ(static_cast<unsigned>(list->FindOrAddNotInList(1, CJuxString(u"x"))), 0x80000002u);
    EXPECT_EQ(static_cast<unsigned>(list->AddContact(2, 2)), 0x80000003u);
}

// What the list control reads of contacts it shows, for many at once: an
// alias or none, and account 0 for one that is gone or never was.
TEST_F(ModelTest, LabelsOfManyContactsAreReadTogether)
{
    const int named = Contact(1, list->AddGroup(1), "a");
    list->SetString(named, CJuxString(u"CL Alias"), CJuxString(u"Ann"));
    const int plain = Contact(2, 0, "b");
    const int gone = Contact(1, 0, "c");
    // Takes effect before it returns, so the labels can be read without waiting for the queue.
    list->DeleteContactNow(gone);
    // One label comes back for each id, in the order asked, so a contact that is gone still takes
    // its place and the others keep theirs.
    const std::vector<ContactLabel> labels = list->GetLabels({named, plain, gone, 12345});
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].account, 1u);
    EXPECT_TRUE(labels[0].alias == u"Ann");
    EXPECT_EQ(labels[1].account, 2u);
    EXPECT_EQ(labels[1].alias.GetLength(), 0);
    EXPECT_EQ(labels[2].account, 0u);
    EXPECT_EQ(labels[3].account, 0u);
}

TEST_F(ModelTest, AccountItemsListGroupsWithMembersThenTopLevelContacts)
{
    int g1 = list->AddGroup(1);
    int c5 = list->AddContact(1, 0);  // made before the members, listed after them
    int g2 = list->AddGroup(1);
    int c3 = list->AddContact(1, g1);
    int c4 = list->AddContact(1, g1);
    list->AddContact(2, 0);

    CJuxArray<ContactListRef> items;
    items.Append(ContactListRef{7, 7});  // kept: the array is not emptied
    ASSERT_TRUE(list->GetAccountItems(1, items));
    std::vector<std::pair<int, int>> got;
    for (const ContactListRef& ref : items)
        got.emplace_back(ref.group, ref.contact);
    // A group appears as its id with contact 0, followed by its members under the same group id;
    // top-level contacts come last with group 0. The empty group g2 is listed too, and the contact
    // of account 2 is not.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{7, 7}, {g1, 0}, {g1, c3}, {g1, c4}, {g2, 0}, {0, c5}}));

    CJuxArray<ContactListRef> none;
    EXPECT_FALSE(list->GetAccountItems(9, none));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ModelTest, AddingChecksAccountsAndGroups)
{
    // Account 5 was never reported: no group, but a top-level contact makes it known.
    EXPECT_EQ(list->AddGroup(5), 0);
    // A top-level contact is accepted for an unknown account and makes it known, which is why the
    // same AddGroup call succeeds afterwards.
    int loose = list->AddContact(5, 0);
    EXPECT_NE(loose, 0);
    EXPECT_NE(list->AddGroup(5), 0);

    int g1 = list->AddGroup(1);
    int c1 = list->AddContact(1, g1);
    EXPECT_EQ(list->AddContact(2, g1), 0) << "group of another account";
    EXPECT_EQ(list->AddContact(1, c1), 0) << "a contact is no group";
    EXPECT_EQ(list->AddContact(1, 999), 0);
    EXPECT_EQ(list->GetContactAccount(c1), 1u);
    EXPECT_EQ(list->GetContactAccount(g1), 1u);
    EXPECT_EQ(list->GetContactAccount(0x7FFF), 0u);
    EXPECT_EQ(list->GetContactGroup(c1), g1);
    EXPECT_EQ(list->GetContactGroup(loose), 0);
    // A group id is no contact, so it gives 0, just like a contact at the top level.
    EXPECT_EQ(list->GetContactGroup(g1), 0);
}

TEST_F(ModelTest, TypedReadsNeedTheirExactWidth)
{
    int c = list->AddContact(1, 0);
    const CJuxString key(u"k");
    struct Case {
        const char* what;
        std::function<void()> set;
        bool byte, word, dword, string;
    };
    // Each case overwrites the same key, so the width left by the one before must be replaced.
    // Typed reads want exactly 1, 2 or 4 bytes; a string read takes any length but zero, so an
    // empty string reads like a missing value.
    std::vector<Case> cases = {
        {"byte", [&] { list->SetByte(c, key, 0xAB); }, true, false, false, true},
        {"word", [&] { list->SetWord(c, key, short(0x1234)); }, false, true, false, true},
        {"dword", [&] { list->SetDword(c, key, 0x01020304); }, false, false, true, true},
        {"empty string", [&] { list->SetString(c, key, CJuxString()); }, false, false, false, false},
        {"three bytes", [&] { list->SetBinary(c, key, "abc", 3); }, false, false, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.set();
        unsigned char b = 0;
        short w = 0;
        int d = 0;
        // A marker: a failed read must leave the caller's string as it was.
        CJuxString s(u"unchanged");
        EXPECT_EQ(list->GetByte(c, key, b), test.byte);
        EXPECT_EQ(list->GetWord(c, key, w), test.word);
        EXPECT_EQ(list->GetDword(c, key, d), test.dword);
        EXPECT_EQ(list->GetString(c, key, s), test.string);
        if (!test.string) {
            EXPECT_EQ(Utf8(s), "unchanged");
        }
    }
    list->SetWord(c, key, short(0x1234));
    short w = 0;
    ASSERT_TRUE(list->GetWord(c, key, w));
    EXPECT_EQ(w, 0x1234);
    unsigned char raw[2] = {};
    unsigned size = 2;
    ASSERT_TRUE(list->GetBinary(c, key, raw, size));
    // 0x1234 is kept as the bytes 34 12, so the low byte comes first.
    EXPECT_EQ(raw[0], 0x34) << "little-endian";

    list->SetString(c, key, CJuxString(u"Zoë"));
    unsigned char buffer[8] = {};
    unsigned small = 3;  // "Zoë" is 4 bytes of UTF-8
    // A buffer too small fails as a whole: no part is copied, and the size stays 3, so the caller
    // does not learn that 4 are needed.
    EXPECT_FALSE(list->GetBinary(c, key, buffer, small));
    EXPECT_EQ(small, 3u);
    EXPECT_EQ(buffer[0], 0) << "nothing copied";
    // Exactly the 4 bytes are enough; no room for a terminator is asked for.
    unsigned exact = 4;
    EXPECT_TRUE(list->GetBinary(c, key, buffer, exact));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "Zo\xc3\xab");

    CJuxString s;
    EXPECT_FALSE(list->GetString(c, CJuxString(u"missing"), s));
    EXPECT_FALSE(list->GetString(0x1234, key, s));
    // Setting a property must not create an entry for an id that does not exist.
    list->SetByte(0x1234, key, 1);  // unknown id: nothing
    EXPECT_EQ(list->GetContactAccount(0x1234), 0u);
}

TEST_F(ModelTest, NotInListContactsAreFoundByNameAndKeptApart)
{
    int g = list->AddGroup(1);
    int member = Contact(1, g, "friend");
    // The lookup tries the account's contacts in the list before it makes a new one, so a friend
    // never gets a second, not-in-list entry.
    EXPECT_EQ(list->FindOrAddNotInList(1, CJuxString(u"friend")), member) << "contacts in the list first";

    int s1 = list->FindOrAddNotInList(1, CJuxString(u"stranger"));
    EXPECT_EQ(list->FindOrAddNotInList(1, CJuxString(u"stranger")), s1);
    // Names are looked up within one account: the same name in account 2 is another contact.
    int s2 = list->FindOrAddNotInList(2, CJuxString(u"stranger"));
    EXPECT_NE(s2, s1);
    EXPECT_TRUE(list->IsNotInList(s1));
    EXPECT_FALSE(list->IsNotInList(member));
    EXPECT_EQ(list->GetContactAccount(s2), 2u);
    EXPECT_EQ(list->GetContactGroup(s1), 0);
    EXPECT_EQ(Name(s1), "stranger");

    list->NotifyContactAdded(s1);
    list->NotifyContactChanged(s1);
    EXPECT_TRUE(recorder->Settle().empty()) << "not-in-list contacts are never announced";

    list->DeleteNotInList(member);
    EXPECT_EQ(list->GetContactAccount(member), 1u) << "only not-in-list contacts go";
    list->DeleteNotInList(s1);
    EXPECT_EQ(list->GetContactAccount(s1), 0u);
    int other = list->FindOrAddNotInList(1, CJuxString(u"other"));
    // Clears the not-in-list contacts of account 1 only; its contacts in the list and the
    // strangers of account 2 stay.
    list->DeleteAccountNotInList(1);
    EXPECT_FALSE(list->IsNotInList(other));
    EXPECT_EQ(list->GetContactAccount(member), 1u);
    EXPECT_TRUE(list->IsNotInList(s2)) << "other accounts keep theirs";

    // Found by the name it has now: a renamed contact, the one of the two
    // of a name that comes first in the list, a gone stranger no more.
    list->SetString(member, CJuxString(u"Account name"), CJuxString(u"renamed"));
    EXPECT_EQ(list->FindOrAddNotInList(1, CJuxString(u"renamed")), member);
    const int early = Contact(1, 0, "twin");
    const int grouped = Contact(1, g, "twin");
    // The twin at the top level was made first and has the lower id, but the order of the list
    // decides, not the age.
    EXPECT_EQ(list->FindOrAddNotInList(1, CJuxString(u"twin")), grouped) << "groups come before the top level";
    EXPECT_NE(early, grouped);
    // The stranger of this name was deleted above, so the lookup must make a new contact and not
    // return the old id.
    int again = list->FindOrAddNotInList(1, CJuxString(u"stranger"));
    EXPECT_NE(again, s1);
    EXPECT_TRUE(list->IsNotInList(again));
    // The old name no longer leads to the renamed contact; a new one is made for it.
    EXPECT_NE(list->FindOrAddNotInList(1, CJuxString(u"friend")), member);
}

TEST_F(ModelTest, AFloodOfStrangersKeepsOnlyTheNewestNotInListContacts)
{
    const size_t limit = CContactList::MaxNotInList;
    int first = list->FindOrAddNotInList(1, CJuxString(u"s0"));
    int last = 0;
    // Together with "s0" this makes limit + 1 strangers, one too many, so exactly the oldest has
    // to go.
    for (size_t i = 1; i <= limit; ++i)
        last = list->FindOrAddNotInList(1, Text("s" + std::to_string(i)));
    EXPECT_FALSE(list->IsNotInList(first)) << "the oldest went";
    EXPECT_EQ(list->GetContactAccount(first), 0u);
    // Ids are handed out in sequence, so this is "s1", the second oldest, which must still be
    // there.
    EXPECT_TRUE(list->IsNotInList(first + 1));
    EXPECT_TRUE(list->IsNotInList(last));
    EXPECT_EQ(Name(last), "s" + std::to_string(limit));
}

TEST(ContactListRecords, CopiesOwnTheirData)
{
    ContactStatus status;
    status.status = 3;
    CJuxArray<int> place;
    place.Append(10);
    place.Append(11);
    status.statusImages.Append(place);
    status.extraImages.Append(place);
    CStatusEventArg* arg = CreateStatusEventArg(status);
    ASSERT_NE(arg, nullptr);
    arg->AddRef();
    status.status = 0;
    // Changes a number inside the nested array: a copy that shared its inner arrays with the
    // original would show 99 below.
    status.statusImages[0][0] = 99;
    status.statusImages.Append(place);
    status.extraImages.RemoveAll();
    const ContactStatus& copy = arg->GetStatus();
    EXPECT_EQ(copy.status, 3);
    ASSERT_EQ(copy.statusImages.Count(), 1);
    EXPECT_EQ(copy.statusImages[0].Count(), 2);
    EXPECT_EQ(copy.statusImages[0][0], 10);
    EXPECT_EQ(copy.extraImages.Count(), 1);
    EXPECT_EQ(copy.statusImages.GrowBy(), 10);
    // No spare room in a copy that may wait in a queue.
    EXPECT_EQ(copy.statusImages.Capacity(), 1);
    EXPECT_EQ(copy.statusImages[0].Capacity(), 2);
    EXPECT_EQ(copy.extraImages.Capacity(), 1);
    arg->Release();

    MessageRecord message;
    message.kind = 2;
    message.text = CJuxString(u"away");
    message.secondText = CJuxString(u"Title");
    CMessageEventArg* held = CreateMessageEventArg(message);
    held->AddRef();
    // Emptying the original's text after the copy was made must not reach the text held by the
    // argument.
    message.secondText = CJuxString();
    EXPECT_EQ(Utf8(held->GetMessage().secondText), "Title");
    EXPECT_EQ(held->GetMessage().kind, 2);
    held->Release();
}

}  // namespace
