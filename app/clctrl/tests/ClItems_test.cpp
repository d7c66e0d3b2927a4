// Layout, hit testing, order and grid columns of the tree items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCLAccountItem.h"
#include "CCLContactItem.h"
#include "CCLGroupItem.h"
#include "CCLRootItem.h"
#include "CCLStatusGroupItem.h"

namespace {

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96;
        style.columns = 2;
        itemStyle.columns = 2;
    }
    void TearDown() override { g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96; }

    CCLContactItem* Contact(int id, const char16_t* alias, int status = 0, bool unread = false)
    {
        auto* c = new CCLContactItem(id, 1, CJuxString(alias), &style);
        c->status.status = status;
        c->unread = unread ? 1 : 0;
        return c;
    }

    static std::vector<int> Ids(const CCLItem& parent)
    {
        std::vector<int> out;
        for (CCLItem* c = parent.firstChild; c; c = c->next)
            out.push_back(c->GetId());
        return out;
    }

    AccountStyle style;
    ItemStyle itemStyle;
};

TEST_F(ItemsTest, GroupHeightFollowsColumnsOpenStateAndDensity)
{
    CCLGroupItem group(5, CJuxString(u"Friends"), &itemStyle);
    for (int i = 1; i <= 5; ++i)
        group.InsertChild(Contact(i, u"x"));
    EXPECT_EQ(group.GetHeight(), 18 + 3 * 20);
    group.SetOpenFlag(false);
    EXPECT_EQ(group.GetHeight(), 18);
    group.SetOpenFlag(true);
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
    EXPECT_EQ(group.GetItemHeight(), 36);
    EXPECT_EQ(group.firstChild->GetItemHeight(), 40);
    EXPECT_EQ(group.GetHeight(), 36 + 3 * 40);
}

TEST_F(ItemsTest, StatusGroupReservesRowsForHiddenChildrenGroupDoesNot)
{
    CCLStatusGroupItem status(0, &itemStyle);
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    for (CCLItem* parent : {static_cast<CCLItem*>(&status), static_cast<CCLItem*>(&group)}) {
        for (int i = 1; i <= 3; ++i)
            parent->InsertChild(Contact(i, i == 1 ? u"a" : i == 2 ? u"b" : u"c"));
        parent->LastChild()->SetVisible(false);
    }
    EXPECT_EQ(status.GetHeight(), 18 + 2 * 20);
    EXPECT_EQ(group.GetHeight(), 18 + 1 * 20);
}

TEST_F(ItemsTest, GridHitTestFindsCellsAndTheRowsLastContactOwnsTheRest)
{
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    group.InsertChild(Contact(1, u"a"));
    group.InsertChild(Contact(2, u"b"));
    group.InsertChild(Contact(3, u"c"));
    const int width = 200;
    EXPECT_EQ(group.HitTest(10, 5, width), &group);
    EXPECT_EQ(group.HitTest(width / 2 + 1, 18 + 5, width)->GetId(), 2);
    EXPECT_EQ(group.HitTest(10, 18 + 5, width)->GetId(), 1);
    EXPECT_EQ(group.HitTest(10, 18 + 25, width)->GetId(), 3);
    EXPECT_EQ(group.HitTest(width - 1, 18 + 25, width)->GetId(), 3);  // right of the incomplete row
    EXPECT_EQ(group.HitTest(10, 18 + 45, width), nullptr);
    group.SetOpenFlag(false);
    EXPECT_EQ(group.HitTest(10, 18 + 5, width), nullptr);
}

TEST_F(ItemsTest, ContactsSortUnreadThenOnlineThenNameInAnyInsertOrder)
{
    std::vector<int> order = {0, 1, 2, 3};
    do {
        CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
        for (int i : order) {
            switch (i) {
            case 0: group.InsertChild(Contact(10, u"b", 2)); break;
            case 1: group.InsertChild(Contact(11, u"A", 2)); break;
            case 2: group.InsertChild(Contact(12, u"c", 0)); break;
            default: group.InsertChild(Contact(13, u"d", 0, true)); break;
            }
        }
        EXPECT_EQ(Ids(group), (std::vector<int>{13, 11, 10, 12}));
        EXPECT_EQ(group.GetOnlineCount(), 3);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ItemsTest, EqualContactsKeepInsertionOrderAndStatusOneIsNeither)
{
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    group.InsertChild(Contact(1, u"same", 1));
    group.InsertChild(Contact(2, u"SAME", 0));
    group.InsertChild(Contact(3, u"same", 2));
    EXPECT_EQ(Ids(group), (std::vector<int>{1, 3, 2}));
}

// A large group filled in mixed order, with items taken out, changed and put
// back the way the control re-sorts them: the links, the order and the
// look-up by id stay right.
TEST_F(ItemsTest, ManyContactsStaySortedThroughRemovalsAndReinserts)
{
    CCLGroupItem group(5, CJuxString(u"Friends"), &itemStyle);
    std::vector<CCLContactItem*> items;
    for (int i = 0; i < 600; ++i) {
        std::u16string alias(1, static_cast<char16_t>(u'a' + (i * 7919) % 26));
        items.push_back(Contact(i + 1, alias.c_str(), i % 3 == 0 ? 2 : 0, i % 50 == 0));
        group.InsertChild(items.back());
    }
    for (int i = 0; i < 600; i += 4) {
        ASSERT_TRUE(group.RemoveChild(items[i]));
        EXPECT_EQ(group.ChildById(i + 1), nullptr);
        items[i]->status.status = items[i]->status.status ? 0 : 2;
        group.InsertChild(items[i]);
    }
    ASSERT_TRUE(group.RemoveChild(items[1]));
    CCLItem* previous = nullptr;
    int count = 0;
    for (CCLItem* c = group.firstChild; c; c = c->next, ++count) {
        EXPECT_EQ(c->prev, previous);
        EXPECT_EQ(c->parent, &group);
        if (previous)
            EXPECT_LE(previous->Compare(c), 0) << count;
        EXPECT_EQ(group.ChildById(c->GetId()), c);
        previous = c;
    }
    EXPECT_EQ(count, 599);
    EXPECT_EQ(group.ChildById(2), nullptr);
    delete items[1];
}

TEST_F(ItemsTest, GroupsKeepAddOrderWithNotInListLast)
{
    CCLAccountItem account(1, CJuxString(u"acc"), style);
    account.InsertChild(new CCLGroupItem(5, CJuxString(u"five"), &itemStyle));
    account.InsertChild(new CCLGroupItem(0, CJuxString(u"Not in list"), &itemStyle));
    account.InsertChild(new CCLGroupItem(7, CJuxString(u"seven"), &itemStyle));
    EXPECT_EQ(Ids(account), (std::vector<int>{5, 7, 0}));
}

TEST_F(ItemsTest, ColumnsRectsAndLastVisible)
{
    CCLRootItem root(nullptr);
    auto* account = new CCLAccountItem(1, CJuxString(u"acc"), style);
    account->style.columns = 2;
    root.InsertChild(account);
    auto* first = new CCLGroupItem(5, CJuxString(u"g"), &itemStyle);
    auto* last = new CCLGroupItem(6, CJuxString(u"h"), &itemStyle);
    account->InsertChild(first);
    account->InsertChild(last);
    const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e"};
    std::vector<CCLContactItem*> contacts;
    for (int i = 0; i < 5; ++i) {
        contacts.push_back(new CCLContactItem(i + 1, 1, CJuxString(names[i]), &account->style));
        first->InsertChild(contacts.back());
    }
    contacts[1]->SetVisible(false);
    EXPECT_EQ(contacts[2]->GetColumn(), 1);  // b hidden: c is the second visible
    EXPECT_EQ(contacts[3]->GetColumn(), 0);
    RECT rect = {0, 0, 100, 0};
    contacts[3]->GetRect(rect);
    EXPECT_EQ(rect.top, 18 + 18 + 20);  // account row, group row, one grid row
    EXPECT_EQ(rect.bottom, rect.top + 20);

    last->SetOpenFlag(false);
    EXPECT_EQ(account->GetLastVisible(), last);
    last->SetOpenFlag(true);
    last->InsertChild(new CCLContactItem(9, 1, CJuxString(u"z"), &account->style));
    last->InsertChild(new CCLContactItem(10, 1, CJuxString(u"zz"), &account->style));
    last->LastChild()->SetVisible(false);
    EXPECT_EQ(account->GetLastVisible()->GetId(), 9);
    EXPECT_TRUE(first->RemoveChild(contacts[0]));
    EXPECT_FALSE(first->RemoveChild(contacts[0]));
    delete contacts[0];
}

}  // namespace
