// Layout, hit testing, order and grid columns of the tree items.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CCLAccountItem.h"
#include "CCLContactItem.h"
#include "CCLGroupItem.h"
#include "CCLRootItem.h"
#include "CCLStatusGroupItem.h"
#include "IClItemHost.h"

namespace {

// Fixture for the item tests: it holds the two styles, makes contacts and reads back the order of
// children. Items are given pointers to these styles, so the styles must outlive them. They do,
// since fixture members are destroyed after the locals of the test body.
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pixel sizes expected below, 18 for a group row and 20 for a contact row, hold at 96
        // dots per inch.
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96;
        style.columns = 2;
        itemStyle.columns = 2;
    }
    // The density is global and one test raises it to 192, so it is put back here for the tests
    // that follow.
    void TearDown() override { g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 96; }

    // Status and unread are set before the contact is handed out, because its sorted place depends
    // on them when it is inserted. A test deletes a contact itself only after RemoveChild has
    // taken it out of its parent.
    CCLContactItem* Contact(int id, const char16_t* alias, int status = 0, bool unread = false)
    {
        auto* c = new CCLContactItem(id, 1, CJuxString(alias), &style);
        c->status.status = status;
        c->unread = unread ? 1 : 0;
        return c;
    }

    // Follows the next links from firstChild, so the result is the list order with hidden items
    // included, and is empty for a parent without children.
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
    // Five contacts in two columns fill three rows, the last one half empty: 18 + 60 = 78.
    EXPECT_EQ(group.GetHeight(), 18 + 3 * 20);
    group.SetOpenFlag(false);
    EXPECT_EQ(group.GetHeight(), 18);
    group.SetOpenFlag(true);
    // Nothing asks for a new layout after this change, so the heights have to follow the density
    // by themselves: 36 + 3 * 40 = 156.
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
    EXPECT_EQ(group.GetItemHeight(), 36);
    EXPECT_EQ(group.firstChild->GetItemHeight(), 40);
    EXPECT_EQ(group.GetHeight(), 36 + 3 * 40);
}

TEST_F(ItemsTest, StatusGroupReservesRowsForHiddenChildrenGroupDoesNot)
{
    CCLStatusGroupItem status(0, &itemStyle);
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    // Each parent gets contacts of its own, since an item carries a single set of parent and
    // sibling links.
    for (CCLItem* parent : {static_cast<CCLItem*>(&status), static_cast<CCLItem*>(&group)}) {
        for (int i = 1; i <= 3; ++i)
            parent->InsertChild(Contact(i, i == 1 ? u"a" : i == 2 ? u"b" : u"c"));
        parent->LastChild()->SetVisible(false);
    }
    // The status group still counts its hidden third child, so three cells take two rows. The
    // group counts the two visible ones and needs one row, giving 58 against 38.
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
    // Cells are 100 wide here, so x = 101 lies in the second column, and y = 23 is in the first
    // contact row, which spans 18 to 37.
    EXPECT_EQ(group.HitTest(width / 2 + 1, 18 + 5, width)->GetId(), 2);
    EXPECT_EQ(group.HitTest(10, 18 + 5, width)->GetId(), 1);
    EXPECT_EQ(group.HitTest(10, 18 + 25, width)->GetId(), 3);
    EXPECT_EQ(group.HitTest(width - 1, 18 + 25, width)->GetId(), 3);  // right of the incomplete row
    // Two rows end at 18 + 40 = 58, so y = 63 is below the group and hits nothing.
    EXPECT_EQ(group.HitTest(10, 18 + 45, width), nullptr);
    group.SetOpenFlag(false);
    EXPECT_EQ(group.HitTest(10, 18 + 5, width), nullptr);
}

TEST_F(ItemsTest, ContactsSortUnreadThenOnlineThenNameInAnyInsertOrder)
{
    // Starts sorted because next_permutation returns false once it wraps round; from here the loop
    // covers all 24 insert orders.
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
        // The unread contact 13 leads although its status is 0. Then come the two with status 2,
        // by name, and contact 12 is last.
        EXPECT_EQ(Ids(group), (std::vector<int>{13, 11, 10, 12}));
        // The unread contact with status 0 counts here together with the two that have status 2.
        EXPECT_EQ(group.GetOnlineCount(), 3);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ItemsTest, EqualContactsKeepInsertionOrderAndStatusOneIsNeither)
{
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    group.InsertChild(Contact(1, u"same", 1));
    group.InsertChild(Contact(2, u"SAME", 0));
    group.InsertChild(Contact(3, u"same", 2));
    // Contact 3 comes in last and passes contact 2, as status 2 sorts before status 0, but it does
    // not pass the status 1 contact that was there first.
    EXPECT_EQ(Ids(group), (std::vector<int>{1, 3, 2}));
}

// A large group filled in mixed order, with items taken out, changed and put
// back the way the control re-sorts them: the links, the order and the
// look-up by id stay right.
TEST_F(ItemsTest, ManyContactsStaySortedThroughRemovalsAndReinserts)
{
    CCLGroupItem group(5, CJuxString(u"Friends"), &itemStyle);
    std::vector<CCLContactItem*> items;
    // 7919 leaves 15 when divided by 26, so the first letters run a, p, e, t and all 26 turn up
    // before one repeats. With 600 contacts many share a name, which brings ties into the sorting.
    for (int i = 0; i < 600; ++i) {
        std::u16string alias(1, static_cast<char16_t>(u'a' + (i * 7919) % 26));
        items.push_back(Contact(i + 1, alias.c_str(), i % 3 == 0 ? 2 : 0, i % 50 == 0));
        group.InsertChild(items.back());
    }
    // The status changes only while the contact is out of the list. InsertChild picks the place
    // from the current values, so a change made in place would leave the contact where its old
    // status put it.
    for (int i = 0; i < 600; i += 4) {
        ASSERT_TRUE(group.RemoveChild(items[i]));
        EXPECT_EQ(group.ChildById(i + 1), nullptr);
        items[i]->status.status = items[i]->status.status ? 0 : 2;
        group.InsertChild(items[i]);
    }
    // Index 1 is no multiple of 4, so this contact was not moved by the loop above. Its id is 2,
    // as ids are the index plus one.
    ASSERT_TRUE(group.RemoveChild(items[1]));
    CCLItem* previous = nullptr;
    int count = 0;
    for (CCLItem* c = group.firstChild; c; c = c->next, ++count) {
        EXPECT_EQ(c->prev, previous);
        EXPECT_EQ(c->parent, &group);
        // Equal neighbours are allowed, hence at most 0 and not strictly below it.
        if (previous)
            EXPECT_LE(previous->Compare(c), 0) << count;
        EXPECT_EQ(group.ChildById(c->GetId()), c);
        previous = c;
    }
    EXPECT_EQ(count, 599);
    EXPECT_EQ(group.ChildById(2), nullptr);
    // The contact was taken out of the group above, so the test has to delete it.
    delete items[1];
}

TEST_F(ItemsTest, GroupsKeepAddOrderWithNotInListLast)
{
    CCLAccountItem account(1, CJuxString(u"acc"), style);
    account.InsertChild(new CCLGroupItem(5, CJuxString(u"five"), &itemStyle));
    account.InsertChild(new CCLGroupItem(0, CJuxString(u"Not in list"), &itemStyle));
    account.InsertChild(new CCLGroupItem(7, CJuxString(u"seven"), &itemStyle));
    // Group 7 is added after the group with id 0 and still lands before it; the others stay in the
    // order they were added.
    EXPECT_EQ(Ids(account), (std::vector<int>{5, 7, 0}));
}

TEST_F(ItemsTest, ColumnsRectsAndLastVisible)
{
    CCLRootItem root(nullptr);
    auto* account = new CCLAccountItem(1, CJuxString(u"acc"), style);
    // The contacts below are given the account's style while the groups use itemStyle, so both are
    // kept at two columns.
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
    // d is the third visible contact, index 2, so it starts the second row in column 0.
    EXPECT_EQ(contacts[3]->GetColumn(), 0);
    RECT rect = {0, 0, 100, 0};
    // GetRect works out top and bottom from the item's place in the whole tree: 18 + 18 + 20 = 56
    // for the top and 76 for the bottom.
    contacts[3]->GetRect(rect);
    EXPECT_EQ(rect.top, 18 + 18 + 20);  // account row, group row, one grid row
    EXPECT_EQ(rect.bottom, rect.top + 20);

    last->SetOpenFlag(false);
    // A closed group is itself the last row on show.
    EXPECT_EQ(account->GetLastVisible(), last);
    last->SetOpenFlag(true);
    last->InsertChild(new CCLContactItem(9, 1, CJuxString(u"z"), &account->style));
    last->InsertChild(new CCLContactItem(10, 1, CJuxString(u"zz"), &account->style));
    // The last child is zz with id 10, which sorts after z, so hiding it leaves contact 9 as the
    // last visible item.
    last->LastChild()->SetVisible(false);
    EXPECT_EQ(account->GetLastVisible()->GetId(), 9);
    EXPECT_TRUE(first->RemoveChild(contacts[0]));
    // A contact that has already left is reported as not found, and the group stays as it was.
    EXPECT_FALSE(first->RemoveChild(contacts[0]));
    delete contacts[0];
}

// Records the contacts painted: a contact asks for its status when first
// painted.
class PaintLog : public IClItemHost {
public:
    // Apart from RequestContactStatus, the callbacks do nothing or give fixed answers, so painted
    // changes only when a contact asks for its status.
    void StoreStatusGroupOpen(int, bool) override {}
    void StoreGroupOpen(int, bool) override {}
    void StoreAccountOpen(int, bool) override {}
    int GetPendingImage(int) override { return -1; }
    bool HasUnreadInGroup(int) override { return false; }
    bool HasUnreadForAccount(int) override { return false; }
    bool BlinkVisible() override { return true; }
    bool StatusOnly() override { return false; }
    // A set keeps one entry per contact, however often it asks.
    void RequestContactStatus(int, int contact) override { painted.insert(contact); }
    COLORREF GetColor(int) override { return 0; }
    void DrawImage(int, HDC, int, int, int, int) override {}
    void FillMenu(const CCLItem&, CMenuInfo&) override {}
    void ShowMenu(const CCLItem&, HWND, int, int) override {}
    void OpenChat(int) override {}

    std::set<int> painted;
};

// Both trees of the control, changed at random the way the control changes
// them; after every change the counts, heights, places, columns, hit tests
// and the rows painted agree with what a walk over the plain links gives.
class TreeBookkeepingTest : public ItemsTest, public ::testing::WithParamInterface<int> {
protected:
    // Divides evenly by one, two and three columns, so the cells are exactly 300, 150 or 100 wide.
    static constexpr int Width = 300;

    // Heights and places the slow way, from the links alone.
    static int GridColumnsOf(const CCLItem* item)
    {
        // The two kinds keep their style in separate classes, so the cast must match the kind.
        // Call this only for items that pass IsGrid. The lower bound of 1 keeps the divisions by
        // the column count valid.
        const ItemStyle* itemStyle = item->GetKind() == CCLItem::Kind::Group
                                         ? static_cast<const CCLGroupItem*>(item)->style
                                         : static_cast<const CCLStatusGroupItem*>(item)->style;
        return std::max(1, itemStyle->columns);
    }
    static bool IsGrid(const CCLItem* item)
    {
        return item->GetKind() == CCLItem::Kind::Group || item->GetKind() == CCLItem::Kind::StatusGroup;
    }
    // Adds up an item's height from the links and flags. Grids count cells and round up to whole
    // rows, so five cells in two columns give (5 + 1) / 2 = 3 rows. Other items add the height of
    // each visible child in turn.
    static int Height(const CCLItem* item)
    {
        int height = item->GetItemHeight();
        if (!item->IsOpen())
            return height;
        if (IsGrid(item)) {
            int n = 0;
            // In a status group hidden children count too, in a group only the visible ones.
            for (CCLItem* c = item->firstChild; c; c = c->next)
                n += item->GetKind() == CCLItem::Kind::StatusGroup || c->IsVisible() ? 1 : 0;
            int columns = GridColumnsOf(item);
            // With no cells firstChild may be null, so it is read only when n is above 0.
            return height + (n ? item->firstChild->GetItemHeight() * ((n + columns - 1) / columns) : 0);
        }
        for (CCLItem* c = item->firstChild; c; c = c->next)
            height += c->IsVisible() ? Height(c) : 0;
        return height;
    }
    // Counts visible siblings in front of the item. The item's own visibility plays no part, so
    // hidden items get a place as well.
    static int VisibleBefore(const CCLItem* item)
    {
        int k = 0;
        for (CCLItem* s = item->prev; s; s = s->prev)
            k += s->IsVisible() ? 1 : 0;
        return k;
    }
    // Adds the parent's top and own row to the space taken by earlier siblings. A contact moves
    // down one row per full set of columns: with three visible contacts before it and two columns
    // it is in row 3 / 2 = 1. Whether the parents are open is not considered.
    static int Top(const CCLItem* item)
    {
        if (!item->parent)
            return 0;
        int top = Top(item->parent) + item->parent->GetItemHeight();
        if (item->GetKind() == CCLItem::Kind::Contact)
            return top + item->GetItemHeight() * (VisibleBefore(item) / item->GetColumnCount());
        for (CCLItem* s = item->prev; s; s = s->prev)
            top += s->IsVisible() ? Height(s) : 0;
        return top;
    }
    // An item is on show only if it is visible and each ancestor, the root included, is open and
    // visible.
    static bool Shown(const CCLItem* item)
    {
        for (const CCLItem* above = item->parent; above; above = above->parent) {
            if (!above->IsOpen() || !above->IsVisible())
                return false;
        }
        return item->IsVisible();
    }

    // Compares one tree with the slow helpers, then paints it and compares the contacts that asked
    // for their status. A failed ASSERT leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void Check(CCLRootItem& root, const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(root.GetHeight(), Height(&root));
        std::set<int> expectedPaint;
        // A band 120 pixels high. It may lie wholly below a short tree, and then no contact is
        // expected to paint.
        const RECT clip = {0, clipTop, Width, clipTop + 120};
        std::vector<CCLItem*> items;
        // Three levels cover both trees. In simple mode the contacts are already on the second
        // level and the innermost loop finds nothing.
        for (CCLItem* a = root.firstChild; a; a = a->next) {
            items.push_back(a);
            for (CCLItem* g = a->firstChild; g; g = g->next) {
                items.push_back(g);
                for (CCLItem* c = g->firstChild; c; c = c->next)
                    items.push_back(c);
            }
        }
        for (CCLItem* item : items) {
            int all = 0, visible = 0;
            for (CCLItem* c = item->firstChild; c; c = c->next, ++all)
                visible += c->IsVisible() ? 1 : 0;
            ASSERT_EQ(item->GetChildCount(), all);
            ASSERT_EQ(item->GetVisibleChildCount(), visible);
            ASSERT_EQ(item->LastChild(), item->firstChild ? [&] {
                CCLItem* last = item->firstChild;
                while (last->next)
                    last = last->next;
                return last;
            }() : nullptr);
            ASSERT_EQ(item->GetHeight(), Height(item)) << item->GetId();
            RECT rect = {0, 0, Width, 0};
            item->GetRect(rect);
            ASSERT_EQ(rect.top, Top(item)) << item->GetId();
            ASSERT_EQ(rect.bottom, rect.top + Height(item));
            int columns = std::max(1, item->GetColumnCount());
            // For a visible item this is the number of visible siblings before it modulo the
            // columns. A hidden item gets the column of the last visible one before it: with four
            // before it and three columns, (4 + 2) % 3 = 0. With none before it, the result is the
            // last column.
            int column = (VisibleBefore(item) + (item->IsVisible() ? 1 : 0) + columns - 1) % columns;
            ASSERT_EQ(item->GetColumn(), column) << item->GetId();
            CCLItem* nextVisible = item->next;
            while (nextVisible && !nextVisible->IsVisible())
                nextVisible = nextVisible->next;
            ASSERT_EQ(item->NextVisible(), nextVisible);
            CCLItem* prevVisible = item->prev;
            while (prevVisible && !prevVisible->IsVisible())
                prevVisible = prevVisible->prev;
            ASSERT_EQ(item->PrevVisible(), prevVisible);
            // Places, columns and neighbours are checked for hidden items too, but these cannot be
            // hit or painted.
            if (!Shown(item))
                continue;
            // A tap just inside the item's row, in its cell, finds it.
            int x = 1;
            // One pixel inside the left edge of the cell: column 2 of three gives 300 / 3 * 2 + 1
            // = 201.
            if (item->GetKind() == CCLItem::Kind::Contact)
                x = Width / GridColumnsOf(item->parent) * column + 1;
            ASSERT_EQ(root.HitTest(x, static_cast<unsigned>(rect.top + 1), Width), item) << item->GetId();
            if (item->GetKind() == CCLItem::Kind::Contact && !nextVisible)  // the last owns the rest of its row
                ASSERT_EQ(root.HitTest(Width - 1, static_cast<unsigned>(rect.top + 1), Width), item);
            RECT row = {x - 1, rect.top, Width, rect.top + item->GetItemHeight()};
            // Both comparisons are strict, so a row that only touches the edge of the clip is not
            // expected to paint.
            if (item->GetKind() == CCLItem::Kind::Contact && row.top < clip.bottom && row.bottom > clip.top)
                expectedPaint.insert(item->GetId());
        }
        // The rows end just above y = GetHeight(), so this is the first point below the tree.
        ASSERT_EQ(root.HitTest(1, static_cast<unsigned>(root.GetHeight()), Width), nullptr);
        log.painted.clear();
        // Marks each contact as still waiting for its status. Without this, one that asked in an
        // earlier step could be painted without showing up in the log.
        for (CCLItem* item : items) {
            if (item->GetKind() == CCLItem::Kind::Contact)
                static_cast<CCLContactItem*>(item)->statusPending = 1;
        }
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds only a monochrome bitmap. The
        // pixels are not read; only the log counts.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, Width, 200);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT whole = {0, 0, Width, root.GetHeight()};
        root.Paint(dc, whole, clip, true);
        // A bitmap must not be deleted while it is selected into a DC, so the old one goes back
        // first. The comparison waits until the handles are freed, as a failing ASSERT returns at
        // once.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ASSERT_EQ(log.painted, expectedPaint);
    }

    PaintLog log;
    // Set anew in each step and read by Check, so the painted band moves over the tree.
    int clipTop = 0;
};

TEST_P(TreeBookkeepingTest, CountsHeightsPlacesAndPaintFollowEveryChange)
{
    const int columns = GetParam();
    style.columns = itemStyle.columns = columns;
    CCLRootItem groups(&log);
    CCLRootItem simple(&log);
    std::vector<CCLGroupItem*> groupItems;
    std::vector<CCLStatusGroupItem*> statusGroups;
    for (int a = 1; a <= 2; ++a) {
        auto* account = new CCLAccountItem(a, CJuxString(u"acc"), style);
        account->style.columns = columns;
        groups.InsertChild(account);
        for (int g = 0; g < 3; ++g) {
            // The third group of both accounts has id 0. The others get 10 and 11 in the first
            // account, 20 and 21 in the second.
            groupItems.push_back(new CCLGroupItem(g == 2 ? 0 : a * 10 + g, CJuxString(u"g"), &itemStyle));
            account->InsertChild(groupItems.back());
        }
    }
    for (int i = 0; i < 3; ++i) {
        statusGroups.push_back(new CCLStatusGroupItem(i, &itemStyle));
        simple.InsertChild(statusGroups.back());
    }
    // The seed depends only on the column count, so a failing run repeats exactly.
    std::mt19937 random(7u + static_cast<unsigned>(columns));
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Parallel lists: one index holds the contact of the same id in both trees, so additions and
    // removals must be made to both.
    std::vector<CCLContactItem*> grouped, listed;
    int nextId = 100;
    for (int step = 0; step < 400; ++step) {
        clipTop = pick(400);
        int action = pick(8);
        // Three of the eight actions add a contact and one removes one, so the trees tend to grow.
        // With no contacts left, any action becomes an addition.
        if (action <= 2 || grouped.empty()) {
            std::u16string alias(1, static_cast<char16_t>(u'a' + pick(26)));
            int status = pick(3);
            for (auto* list : {&grouped, &listed}) {
                auto* c = Contact(nextId, alias.c_str(), status, pick(10) == 0);
                c->SetVisible(pick(5) != 0);  // some come in hidden
                list->push_back(c);
                if (list == &grouped)
                    groupItems[static_cast<size_t>(pick(6))]->InsertChild(c);
                else
                    statusGroups[static_cast<size_t>(pick(3))]->InsertChild(c);
            }
            ++nextId;
        } else {
            size_t i = static_cast<size_t>(pick(static_cast<int>(grouped.size())));
            for (auto* list : {&grouped, &listed}) {
                CCLContactItem* c = (*list)[i];
                // Read before any removal, because the parent is still needed to put the contact
                // back or look up its id.
                CCLItem* parent = c->parent;
                switch (action) {
                case 3:  // a status change: out and back in its sorted place
                    ASSERT_TRUE(parent->RemoveChild(c));
                    c->status.status = pick(3);
                    parent->InsertChild(c);
                    break;
                case 4:
                    c->SetVisible(!c->IsVisible());
                    break;
                case 5:
                    parent->SetVisible(!parent->IsVisible());
                    break;
                case 6:
                    parent->SetOpen(!parent->IsOpen());
                    // Only a group has a grandparent; the parent of a status group is the root.
                    // The test thus opens and closes accounts but leaves the root alone.
                    if (pick(2) && parent->parent->parent)
                        parent->parent->SetOpenFlag(!parent->parent->IsOpen());
                    break;
                default:
                    ASSERT_TRUE(parent->RemoveChild(c));
                    ASSERT_EQ(parent->ChildById(c->GetId()), nullptr);
                    delete c;
                    list->erase(list->begin() + static_cast<long>(i));
                    break;
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(Check(groups, "group mode"));
        ASSERT_NO_FATAL_FAILURE(Check(simple, "simple mode"));
    }
    // Another number of columns takes effect once the trees are laid out again.
    itemStyle.columns = columns % 3 + 1;
    // Counts 1, 2 and 3 have become 2, 3 and 1, so each run really changes. The accounts carry a
    // style of their own and need the new number as well.
    for (CCLItem* a = groups.firstChild; a; a = a->next)
        static_cast<CCLAccountItem*>(a)->style.columns = itemStyle.columns;
    style.columns = itemStyle.columns;
    // Check reads the new column count straight from the styles, so both trees must be laid out
    // again before it runs.
    groups.RelayoutAll();
    simple.RelayoutAll();
    ASSERT_NO_FATAL_FAILURE(Check(groups, "group mode, new columns"));
    ASSERT_NO_FATAL_FAILURE(Check(simple, "simple mode, new columns"));
}

INSTANTIATE_TEST_SUITE_P(Columns, TreeBookkeepingTest, ::testing::Values(1, 2, 3));

// Items of one id in one parent: the first in the list answers for the id,
// and the next one takes over when it leaves.
TEST_F(ItemsTest, SameIdsAnswerInListOrder)
{
    CCLGroupItem group(5, CJuxString(u"g"), &itemStyle);
    auto* later = Contact(1, u"b");
    auto* earlier = Contact(1, u"a");
    auto* last = Contact(1, u"c");
    group.InsertChild(later);
    group.InsertChild(last);
    group.InsertChild(earlier);
    // In the list the contact named a stands before this one, yet the look-up stays with the
    // contact that was inserted first.
    EXPECT_EQ(group.ChildById(1), later);  // the first inserted
    ASSERT_TRUE(group.RemoveChild(later));
    // Now the front of the list answers: a, although c was inserted before it.
    EXPECT_EQ(group.ChildById(1), earlier);
    // Taking out a contact that does not answer for the id leaves the answer unchanged.
    ASSERT_TRUE(group.RemoveChild(last));
    EXPECT_EQ(group.ChildById(1), earlier);
    ASSERT_TRUE(group.RemoveChild(earlier));
    EXPECT_EQ(group.ChildById(1), nullptr);
    delete later;
    delete earlier;
    delete last;
}

}  // namespace
