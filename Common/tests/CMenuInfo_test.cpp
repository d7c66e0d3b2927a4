/*
 * Pins how menu items and menus hold their contents: the type and defaults an item constructor
 * gives, indexing beyond the last item, and who sees later changes to a submenu. The callback is a
 * plain function without an object, so it reports its arguments through two globals. The submenu
 * test wraps a menu in an item, then copies items and menus to show that the wrapped menu is a
 * snapshot to which the item copies point together.
 */
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"

#include <gtest/gtest.h>

namespace {

int g_lastOwner = 0;
INT_PTR g_lastParam = 0;

int Callback(int owner, INT_PTR param)
{
    g_lastOwner = owner;
    g_lastParam = param;
    return 1;
}

}  // namespace

TEST(CMenuItemInfo, Constructors)
{
    const CMenuItemInfo separator;
    EXPECT_EQ(separator.type, CMenuItemInfo::Separator);
    EXPECT_EQ(separator.icons.Count(), 0);

    const CMenuItemInfo title(CMenuItemInfo::Title, u"Head");
    EXPECT_EQ(title.type, CMenuItemInfo::Title);
    EXPECT_TRUE(title.text == u"Head");
    EXPECT_EQ(title.id, 0u);
    EXPECT_EQ(title.data, nullptr);
    EXPECT_EQ(title.subMenu, nullptr);

    CMenuItemInfo withCallback(u"Run", reinterpret_cast<void*>(&Callback), 1);
    EXPECT_EQ(withCallback.type, CMenuItemInfo::Item);
    EXPECT_EQ(withCallback.id, 0u);  // automatic id
    EXPECT_EQ(withCallback.checked, 1);
    // The value needs more than 32 bits, so with a 64-bit INT_PTR a cut on the way to the callback
    // would show.
    withCallback.param = static_cast<INT_PTR>(0x123456789LL);
    withCallback.GetCallback()(0x10000001, withCallback.param);
    EXPECT_EQ(g_lastOwner, 0x10000001);
    EXPECT_EQ(g_lastParam, static_cast<INT_PTR>(0x123456789LL));

    const CMenuItemInfo command(u"Quit", static_cast<DWORD>(40001), 0);
    EXPECT_EQ(command.id, 40001u);
    EXPECT_EQ(command.data, nullptr);
    // Text and id both rise here; an id compared as signed would turn 0xFFFFFFFF into -1 and
    // reverse the order.
    EXPECT_TRUE(CMenuItemInfo(u"a", static_cast<DWORD>(1), 0) < CMenuItemInfo(u"b", static_cast<DWORD>(0xFFFFFFFF), 0));
}

TEST(CMenuInfo, ArraySpareSlotsAreSeparators)
{
    CMenuInfo menu;
    menu.Append(CMenuItemInfo(u"One", static_cast<DWORD>(1), 0));
    EXPECT_EQ(menu.Count(), 1);
    EXPECT_EQ(menu.Capacity(), 10);
    // Growing past the first 10 slots and then emptying the menu must not disturb the next
    // appends, which start again at index 0.
    menu.Reserve(12);
    menu.RemoveAll();
    menu.Append(CMenuItemInfo(u"Two", static_cast<DWORD>(2), 0));
    menu.Append(CMenuItemInfo());
    EXPECT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu[5].type, CMenuItemInfo::Separator);  // clipped to the last item
    EXPECT_TRUE(menu.title == u"");
}

TEST(CMenuInfo, SubMenuIsACopySharedByItemCopies)
{
    CMenuInfo sub;
    sub.title = u"Status";
    sub.Append(CMenuItemInfo(u"Online", static_cast<DWORD>(1), 1));
    CMenuItemInfo item(u"Status", sub);
    sub.Append(CMenuItemInfo(u"Away", static_cast<DWORD>(2), 0));  // later change is not seen
    ASSERT_NE(item.subMenu, nullptr);
    EXPECT_EQ(item.type, CMenuItemInfo::SubMenu);
    EXPECT_EQ(item.subMenu->Count(), 1);
    EXPECT_TRUE(item.subMenu->title == u"Status");

    item.icons.Append(7);
    CMenuItemInfo copy1(item);
    CMenuItemInfo copy2;
    // Copy construction and assignment both have to take over the same subMenu pointer.
    copy2 = item;
    EXPECT_EQ(copy1.subMenu, item.subMenu);
    EXPECT_EQ(copy2.subMenu, item.subMenu);
    EXPECT_EQ(copy2.icons.Count(), 1);

    // The shared copy outlives the item it was made for.
    CMenuInfo root;
    {
        // By now sub holds Online and Away, so this snapshot has the two items checked at the end.
        CMenuItemInfo temporary(u"More", sub);
        root.Append(temporary);
    }
    CMenuInfo rootCopy(root);
    // Root lets go of its items by clearing and by assignment, and temporary is gone already, so
    // rootCopy alone must keep the submenu alive.
    root.RemoveAll();
    root = CMenuInfo();
    ASSERT_NE(rootCopy[0].subMenu, nullptr);
    EXPECT_EQ(rootCopy[0].subMenu->Count(), 2);
    EXPECT_TRUE((*rootCopy[0].subMenu)[1].text == u"Away");
}
