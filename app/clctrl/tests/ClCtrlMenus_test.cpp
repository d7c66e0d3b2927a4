// Context menus of accounts, groups and contacts, their commands, and the
// popup menus built from menu descriptions.
#include "ClCtrlTestSupport.h"
#include "ClPopupMenus.h"

namespace ClCtrlTest {
namespace {

// Runs menu commands against the fixture's control and checks the requests, questions and rows
// that come of them.
class ClMenusTest : public ClCtrlFixture {
protected:
    // Two named groups with one contact each, and zed in group 0, which the rows show as "Not in
    // list". Tests that set up the protocol's plug-in items do so before calling this.
    void Fill()
    {
        AddAccount(1);
        friends = Group(1, "Friends");
        work = Group(1, "Work");
        Settle();
        ann = Contact(1, friends, "ann");
        eve = Contact(1, work, "eve");
        zed = Contact(1, 0, "zed");
        Settle();
    }

    // "id text" of each top-level entry ("-" for a separator, "id text >" for a sub-menu).
    static std::vector<std::string> Describe(const CMenuInfo& menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu.Count(); ++i) {
            const CMenuItemInfo& item = menu[i];
            if (item.type == CMenuItemInfo::Separator) {
                // The separator's id is written too, so a test also sees the numbers that
                // separators take up.
                out.push_back("-" + std::to_string(item.id));
                continue;
            }
            std::string line = std::to_string(item.id) + " " + Utf8(item.text);
            if (item.type == CMenuItemInfo::SubMenu)
                line += " >";
            out.push_back(line);
        }
        return out;
    }

    // The menu of an item, as the popup or the soft key shows it.
    CMenuInfo MenuOf(CCLItem::Kind kind, int id, int* firstAutoId = nullptr)
    {
        CMenuInfo menu;
        // The item pointer is used only under the tree lock; the menu goes back by value and stays
        // usable after the lock is gone.
        CJuxLock lock(ctrl->TreeLock());
        CCLItem* item = ctrl->FindByRef(kind, id);
        // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
        // value. A missing item gives an empty menu.
        EXPECT_NE(item, nullptr);
        if (item) {
            item->FillContextMenu(menu);
            if (firstAutoId)
                *firstAutoId = CContactListCtrl::FirstAutoId(*item, menu);
        }
        return menu;
    }

    // Takes the two steps of a real choice: the menu is filled first, then the command runs with
    // the item named by kind and id, not by pointer. Settle follows, so the next call sees the
    // outcome.
    void Choose(CCLItem::Kind kind, int id, DWORD command)
    {
        int first = 0;
        CMenuInfo menu = MenuOf(kind, id, &first);
        ctrl->RunMenuCommand(kind, id, menu, command, first);
        Settle();
    }

    int friends = 0, work = 0, ann = 0, eve = 0, zed = 0;
};

TEST_F(ClMenusTest, AccountMenuNumbersPluginItemsAfterItsOwn)
{
    protocols->pluginItems = 3;
    Fill();
    CMenuInfo menu = MenuOf(CCLItem::Kind::Account, 1);
    EXPECT_EQ(Utf8(menu.title), "Account");
    // The account's own entries and separators use 1000 to 1005, so the three plug-in items get
    // 1006 to 1008.
    EXPECT_EQ(Describe(menu), (std::vector<std::string>{"1000 Open groups", "1001 Close groups", "-1002",
                                                         "1003 Create new group", "-1004", "1005 Network settings",
                                                         "1006 plug-in", "1007 plug-in", "1008 plug-in"}));
}

TEST_F(ClMenusTest, GroupAndContactMenusLeaveOutWhatDoesNotApply)
{
    Fill();
    EXPECT_EQ(Describe(MenuOf(CCLItem::Kind::Group, friends)),
              (std::vector<std::string>{"2000 Open groups", "2001 Close groups", "-2002", "2003 Create new group",
                                        "2004 Rename group", "2005 Delete group"}));
    {
        // The "Not in list" group: found as the current item.
        CJuxLock lock(ctrl->TreeLock());
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        ASSERT_TRUE(ctrl->FindGroupItem(0, 1, a, g));
        // Group 0 has no id of its own to search by, so the test makes it current. The block ends
        // the lock before MenuOf takes it.
        ctrl->SetCurrentItem(g);
    }
    EXPECT_EQ(Describe(MenuOf(CCLItem::Kind::Group, 0)),
              (std::vector<std::string>{"2000 Open groups", "2001 Close groups", "-2002", "2003 Create new group",
                                        "2005 Delete group"}));
    EXPECT_EQ(Describe(MenuOf(CCLItem::Kind::Contact, zed)),
              (std::vector<std::string>{"4001 Send message", "-4003", "4004 Contact details", "4005 Message history",
                                        "4007 Copy contact name", "-4008", "4010 Delete contact"}));
    int first = 0;
    CMenuInfo contact = MenuOf(CCLItem::Kind::Contact, ann, &first);
    EXPECT_EQ(Describe(contact).back(), "4011 Move to group >");
    ASSERT_NE(contact.Last().subMenu, nullptr);
    // ann's own group, Friends, is left out, so Work alone is offered, with the first id after the
    // sub-menu's 4011. The automatic ids then start at 4013.
    EXPECT_EQ(Describe(*contact.Last().subMenu), (std::vector<std::string>{"4012 Work"}));
    EXPECT_EQ(first, 4013);

    // In the only group of its account there is nowhere to move.
    list->DeleteGroup(work);
    Settle();
    EXPECT_EQ(Describe(MenuOf(CCLItem::Kind::Contact, ann)).back(), "4010 Delete contact");
}

TEST_F(ClMenusTest, CommandsSendRequestsToTheAccount)
{
    Fill();
    // The answer the fake dialog gives to each name question until it is cleared.
    alerts.answer = "Mates";
    Choose(CCLItem::Kind::Group, friends, 2004);
    Choose(CCLItem::Kind::Account, 1, 1003);
    Choose(CCLItem::Kind::Contact, ann, 4012);  // move to Work
    Choose(CCLItem::Kind::Contact, ann, 4009);
    Choose(CCLItem::Kind::Contact, eve, 4010);
    Choose(CCLItem::Kind::Group, work, 2005);
    // An empty answer stands for a cancelled dialog: the question is still recorded, as the fourth
    // "ask ", but no request follows.
    alerts.answer.clear();
    Choose(CCLItem::Kind::Group, friends, 2003);  // cancelled
    EXPECT_EQ(protocols->TakeRequests(),
              (std::vector<std::string>{"rename group 1 " + std::to_string(friends) + " Mates", "create 1 Mates",
                                        "move 1 " + std::to_string(ann) + " " + std::to_string(work),
                                        "rename contact 1 " + std::to_string(ann) + " Mates",
                                        "delete contact 1 " + std::to_string(eve),
                                        "delete group 1 " + std::to_string(work)}));
    std::vector<std::string> asked = alerts.Take();
    // Renaming offers the present name and creating offers an empty one. The move and the
    // deletions ask nothing through this dialog.
    EXPECT_EQ(asked, (std::vector<std::string>{"ask Friends", "ask ", "ask ann", "ask "}));
    // Commands at or below the kind's range are not carried out.
    Choose(CCLItem::Kind::Contact, ann, 3999);
    // The name copied is still "ann": the rename above was only a request to the account and did
    // not change the entry itself.
    Choose(CCLItem::Kind::Contact, ann, 4007);
    EXPECT_EQ(alerts.Take(), (std::vector<std::string>{"copy ann"}));
}

TEST_F(ClMenusTest, OpenAndCloseGroups)
{
    Fill();
    Choose(CCLItem::Kind::Group, friends, 2001);
    // Chosen on Friends, the command closes every group of the account, so eve and zed disappear
    // as well.
    EXPECT_EQ(Rows(), "[alice]* <Friends> <Work> <Not in list>");
    Choose(CCLItem::Kind::Account, 1, 1001);
    EXPECT_EQ(Rows(), "[alice]*");
    // Starts as 1, so that the 0 expected below can only come from the stored value.
    char open = 1;
    EXPECT_TRUE(protocols->GetAccountByte(1, CJuxString(u"CLCtrl account open"), &open));
    EXPECT_EQ(open, 0);
    Choose(CCLItem::Kind::Account, 1, 1000);
    // Opening from the account brings back its groups and their contacts together, although both
    // levels had been closed.
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann <Work> eve <Not in list> zed");
}

TEST_F(ClMenusTest, CommandOfAnItemDeletedWhileItsMenuWasOpenDoesNothing)
{
    Fill();
    int first = 0;
    // Both menus are filled while the items exist and used after they are gone, as when a list
    // change comes under an open popup.
    CMenuInfo menu = MenuOf(CCLItem::Kind::Contact, eve, &first);
    CMenuInfo groupMenu = MenuOf(CCLItem::Kind::Group, work);
    list->DeleteGroup(work);  // takes eve with it
    Settle();
    ctrl->RunMenuCommand(CCLItem::Kind::Contact, eve, menu, 4010, first);
    ctrl->RunMenuCommand(CCLItem::Kind::Contact, eve, menu, 4009, first);
    ctrl->RunMenuCommand(CCLItem::Kind::Group, work, groupMenu, 2005, 2010);
    ctrl->RunMenuCommand(CCLItem::Kind::Group, work, groupMenu, 2001, 2010);
    EXPECT_TRUE(protocols->TakeRequests().empty());
    // The rename, 4009, must not even ask for a name, so the item has to be looked up before the
    // dialog opens.
    EXPECT_TRUE(alerts.Take().empty());
}

TEST_F(ClMenusTest, SoftKeyMenuIsTheCurrentItemsMenu)
{
    Fill();
    CMenuInfo menu;
    ctrl->FillCurrentItemMenu(menu);
    // After Fill the current item is the account, hence its title. Without a current item the menu
    // stays empty.
    EXPECT_EQ(Utf8(menu.title), "Account");
    ctrl->SetCurrentItem(nullptr);
    CMenuInfo none;
    ctrl->FillCurrentItemMenu(none);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ClMenusTest, PopupMenuTakesAutomaticIdsAndSkipsEmptySubMenus)
{
    CMenuInfo menu;
    // Two items with id 0 take automatic numbers; the third keeps its own 7 and uses none up.
    for (DWORD id : {0u, 0u, 7u}) {
        CMenuItemInfo item(CMenuItemInfo::Item, CJuxString(u"x"));
        item.id = id;
        menu.Append(item);
    }
    menu.Append(CMenuItemInfo(CMenuItemInfo::SubMenu, CJuxString(u"empty")));
    CMenuItemInfo last(CMenuItemInfo::Item, CJuxString(u"y"));
    menu.Append(last);
    int nextId = 2010;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    ASSERT_NE(popup, nullptr);
    // From 2010 the three items without an id take 2010, 2011 and 2012, which leaves 2013 as the
    // next. The empty sub-menu makes no entry, so five descriptions give four popup items.
    EXPECT_EQ(nextId, 2013);
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    std::vector<UINT> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(GetMenuItemID(popup, i));
    EXPECT_EQ(ids, (std::vector<UINT>{2010, 2011, 7, 2012}));
    // The search must number the items as the build did, from the same first id. The last item is
    // index 4 in the description but 3 in the popup.
    EXPECT_EQ(FindMenuItem(menu, 2012, 2010), &menu[4]);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    // FALSE makes 7 a command id and not a position.
    ASSERT_TRUE(GetMenuItemInfoW(popup, 7, FALSE, &info));
    // The popup holds a pointer into the description, so the menu must outlive it and must not be
    // changed meanwhile.
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&menu[2]));
    DestroyMenu(popup);

    MEASUREITEMSTRUCT measure = {};
    CMenuItemInfo shortText(CMenuItemInfo::Item, CJuxString(u"a"));
    measure.itemData = reinterpret_cast<ULONG_PTR>(&shortText);
    MeasureMenuItem(ctrl->GetHwnd(), measure);
    // A one-letter text gets the least width, 50 units scaled; the longer text below has to exceed
    // it.
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(S(50)));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(S(18)));
    CMenuItemInfo longText(CMenuItemInfo::Item, CJuxString(u"A rather long menu entry text"));
    measure.itemData = reinterpret_cast<ULONG_PTR>(&longText);
    MeasureMenuItem(ctrl->GetHwnd(), measure);
    UINT plain = measure.itemWidth;
    EXPECT_GT(plain, static_cast<UINT>(S(50)));
    longText.type = CMenuItemInfo::SubMenu;
    MeasureMenuItem(ctrl->GetHwnd(), measure);
    // With the same text, a sub-menu entry is 16 scaled units wider than a plain one.
    EXPECT_EQ(measure.itemWidth, plain + S(16));
}

}  // namespace
}  // namespace ClCtrlTest
