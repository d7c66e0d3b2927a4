// The control over the real contact-list service: trees in both modes,
// options, keys and stylus.
#include "ClCtrlTestSupport.h"

namespace ClCtrlTest {
namespace {

using ClCtrlTest = ClCtrlFixture;

TEST_F(ClCtrlTest, GroupModeTreeIsSortedAndFirstAccountBecomesCurrent)
{
    Fill();
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann Bea cid <Work> dan eve <Not in list> zed");
    EXPECT_EQ(Current(), "[alice]");
}

TEST_F(ClCtrlTest, SimpleModeSortsByStatusAndShowsNotInListOnlyWithContacts)
{
    AddAccount(1);
    ctrl->SetMode(0);
    EXPECT_EQ(Rows(), "{0}* {1}");
    Fill();
    EXPECT_EQ(Rows(), "{0}* ann dan {1} Bea cid eve {2} zed");
    SetStatus(ann, 0);
    Settle();
    EXPECT_EQ(Rows(), "{0}* dan {1} ann Bea cid eve {2} zed");
}

TEST_F(ClCtrlTest, OnlineOnlyHidesOfflineReadContactsButKeepsNotInList)
{
    Fill();
    ctrl->SetOnlineOnly(true);
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann <Work> dan <Not in list> zed");
    SetStatus(dan, 0);
    Settle();
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann <Not in list> zed");
    Receive(eve, "hi");
    Settle();
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann <Work> eve <Not in list> zed");
    ctrl->SetOnlineOnly(false);
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann Bea cid <Work> eve dan <Not in list> zed");
}

TEST_F(ClCtrlTest, KeysWalkTheGridWithTheRememberedColumn)
{
    Fill();
    // Friends: ann Bea / cid ; Work: dan eve ; Not in list: zed (2 columns)
    struct Step {
        UINT key;
        const char* current;
    };
    const Step steps[] = {
        {VK_DOWN, "<Friends>"}, {VK_DOWN, "ann"},   {VK_RIGHT, "Bea"},     {VK_RIGHT, "Bea"},
        {VK_DOWN, "cid"},       {VK_DOWN, "<Work>"}, {VK_DOWN, "eve"},      {VK_UP, "<Work>"},
        {VK_UP, "cid"},         {VK_UP, "Bea"},      {VK_LEFT, "ann"},      {VK_LEFT, "<Friends>"},
        {VK_LEFT, "[alice]"},   {VK_LEFT, "[alice]"}, {VK_UP, "[alice]"},
    };
    for (const Step& step : steps) {
        jux::test::PressKey(step.key);
        jux::test::RunUntilIdle();
        EXPECT_EQ(Current(), step.current) << "after key " << step.key;
    }
}

TEST_F(ClCtrlTest, EnterTogglesHeadersAndOpensChatsOfContacts)
{
    Fill();
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Rows(), "[alice] <Friends>* <Work> dan eve <Not in list> zed");
    unsigned char open = 1;
    EXPECT_TRUE(list->GetByte(friends, CJuxString(ContactList::Keys::GroupOpen), open));
    EXPECT_EQ(open, 0);
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Current(), "dan");
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + std::to_string(dan) + " 0"}));
}

TEST_F(ClCtrlTest, DigitsPostAccountCommandsToTheParent)
{
    struct Seen {
        static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_COMMAND)
                commands().push_back(static_cast<int>(wParam));
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        static std::vector<int>& commands()
        {
            static std::vector<int> seen;
            return seen;
        }
    };
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Seen::Proc));
    jux::test::TypeText(u"1a9 0");
    jux::test::RunUntilIdle();
    EXPECT_EQ(Seen::commands(), (std::vector<int>{500, 508}));
}

TEST_F(ClCtrlTest, StylusTapSelectsAndTogglesDragScrollsTwiceTheStroke)
{
    AddAccount(1);
    int group = Group(1, "Many");
    Settle();
    for (int i = 0; i < 40; ++i)
        Contact(1, group, "c" + std::to_string(100 + i));
    Settle();
    // Tap on the group's row closes it.
    jux::test::Tap(Screen(S(40), S(18) + S(9)).x, Screen(S(40), S(18) + S(9)).y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Current(), "<Many>");
    EXPECT_EQ(Rows(), "[alice] <Many>*");
    jux::test::PressKey(VK_RETURN);
    jux::test::RunFor(700);  // past the double-tap time
    // Reopening scrolled the group's row to the top. A tap in the second
    // column of the first contact row:
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(ctrl->GetHwnd(), SB_VERT, &info);
    const int start = info.nPos;
    EXPECT_EQ(start, S(18));
    RECT client = {};
    GetClientRect(ctrl->GetHwnd(), &client);
    POINT second = Screen(client.right / 2 + 5, S(36) + S(10) - start);
    jux::test::Tap(second.x, second.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Current(), "c101");
    EXPECT_EQ(ctrl->GetRememberedColumn(), 1);
    jux::test::RunFor(700);

    POINT from = Screen(S(40), S(200));
    POINT to = Screen(S(40), S(200) - 10);
    jux::test::Drag(from.x, from.y, to.x, to.y);
    jux::test::RunUntilIdle();
    GetScrollInfo(ctrl->GetHwnd(), SB_VERT, &info);
    EXPECT_EQ(info.nPos, start + 20);
}

TEST_F(ClCtrlTest, HorizontalSwipeReopensTheCurrentChat)
{
    Fill();
    messages.SetCurrent(ann, false);
    RECT client = {};
    GetClientRect(ctrl->GetHwnd(), &client);
    POINT from = Screen(5, S(100));
    POINT to = Screen(client.right - 5, S(100));
    jux::test::Drag(from.x, from.y, to.x, to.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(messages.Take(), (std::vector<std::string>{"open " + std::to_string(ann) + " 0"}));
}

TEST_F(ClCtrlTest, ColumnsChangeReachesNewAccounts)
{
    ctrl->SetColumns(3);
    Fill();
    CJuxLock lock(ctrl->TreeLock());
    CCLAccountItem* a = nullptr;
    CCLGroupItem* g = nullptr;
    CCLContactItem* c = nullptr;
    ASSERT_TRUE(ctrl->FindContactItem(cid, a, g, c));
    EXPECT_EQ(c->GetColumn(), 2);
    EXPECT_EQ(g->GetHeight(), S(18) + S(20));
}

TEST_F(ClCtrlTest, GroupDeleteClearsACurrentContactInsideIt)
{
    Fill();
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_RIGHT);
    jux::test::RunUntilIdle();
    ASSERT_EQ(Current(), "Bea");
    Receive(bea, "unread");
    Settle();
    list->DeleteGroup(friends);
    Settle();
    EXPECT_EQ(Current(), "[alice]");
    EXPECT_EQ(Rows(), "[alice]* <Work> dan eve <Not in list> zed");
    EXPECT_TRUE(ctrl->GetPending().empty());
    ctrl->SetMode(0);
    EXPECT_EQ(Rows(), "{0}* dan {1} eve {2} zed");
}

TEST_F(ClCtrlTest, OfflineGroupShowsAgainWhenContactsReturn)
{
    AddAccount(1);
    int group = Group(1, "g");
    Settle();
    ctrl->SetMode(0);
    int only = Contact(1, group, "solo");
    Settle();
    list->DeleteContact(only);
    Settle();
    EXPECT_EQ(Rows(), "{0}*");
    int back = Contact(1, group, "back", 2);
    Settle();
    SetStatus(back, 0);
    Settle();
    EXPECT_EQ(Rows(), "{0}* {1} back");
}

TEST_F(ClCtrlTest, AccountDeletedMovesCurrentToTheNextAccount)
{
    AddAccount(1);
    AddAccount(2);
    services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(u"Deleted"), new CEventArgInt(1), nullptr, true);
    Settle();
    EXPECT_EQ(Current(), "[bob]");
}

// What an account writes inside a transaction shows at its end, in its order:
// the contact first, then its status.
TEST_F(ClCtrlTest, ListEventsOfATransactionShowAtItsEnd)
{
    AddAccount(1);
    ctrl->SetMode(0);
    list->BeginTransaction();
    int group = Group(1, "g");
    int held = Contact(1, group, "held");
    Contact(1, group, "other");
    SetStatus(held, 2);
    Settle();
    EXPECT_EQ(Rows(), "{0}* {1}");
    list->EndTransaction();
    Settle();
    EXPECT_EQ(Rows(), "{0}* held {1} other");
}

// Deletes inside a transaction reach the control after the list freed the
// entries: their items still go, in both trees. An account whose options
// changed is emptied that way and then fills again; a contact moved while
// its account takes in a list leaves its old group.
TEST_F(ClCtrlTest, DeletesInATransactionRemoveTheirItems)
{
    Fill();
    const std::string filled = "[alice]* <Friends> ann Bea cid <Work> dan eve <Not in list> zed";
    ASSERT_EQ(Rows(), filled);

    list->BeginTransaction();
    ASSERT_TRUE(list->MoveContact(ann, work));
    Settle();  // moved, the control still holding
    list->EndTransaction();
    Settle();
    EXPECT_EQ(Rows(), "[alice]* <Friends> Bea cid <Work> dan ann eve <Not in list> zed");

    services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::AccountChanged),
                        new CEventArgInt(1), nullptr, true);
    Settle();
    EXPECT_EQ(Rows(), "[alice]*");
    ctrl->SetMode(0);
    EXPECT_EQ(Rows(), "{0}*");
    ctrl->SetMode(1);

    Group(1, "Friends");
    Contact(1, 0, "zed");
    Settle();
    EXPECT_EQ(Rows(), "[alice]* <Friends> <Not in list> zed");
}

// An account that goes offline tells each contact's status, one at a time or
// inside a transaction: the groups' online counts follow either way.
TEST_F(ClCtrlTest, GroupCountsFollowAnAccountGoingOffline)
{
    Fill();
    auto counts = [&] {
        CJuxLock lock(ctrl->TreeLock());
        std::string out;
        for (int group : {friends, work}) {
            CCLAccountItem* a = nullptr;
            CCLGroupItem* g = nullptr;
            if (ctrl->FindGroupItem(group, 1, a, g))
                out += std::to_string(g->GetOnlineCount()) + "/" + std::to_string(g->GetChildCount()) + " ";
        }
        return out;
    };
    ASSERT_EQ(counts(), "1/3 1/2 ");
    SetStatus(ann, 0, 60);
    Settle();
    EXPECT_EQ(counts(), "0/3 1/2 ");
    SetStatus(ann, 2, 60);
    Settle();
    list->BeginTransaction();
    SetStatus(ann, 0, 60);
    SetStatus(dan, 0, 60);
    list->EndTransaction();
    Settle();
    EXPECT_EQ(counts(), "0/3 0/2 ");
}

// A refresh asked for soon after the last one (Fill's) waits for the refresh
// timer, and is not lost.
TEST_F(ClCtrlTest, ARefreshSoonAfterAnotherWaitsForTheTimer)
{
    Fill();
    HWND hwnd = ctrl->GetHwnd();
    CContactListCtrl::RefreshIntervalMs = 60000;
    auto refreshAsked = [&] {
        Repaint();
        ctrl->RefreshLater(false);
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_CL_REFRESH, WM_CL_REFRESH, PM_REMOVE))
            DispatchMessageW(&msg);
        RECT update = {};
        return GetUpdateRect(hwnd, &update, FALSE) != FALSE;
    };
    EXPECT_FALSE(refreshAsked()) << "within the interval";
    SendMessageW(hwnd, WM_TIMER, CContactListCtrl::RefreshTimerId, 0);
    RECT update = {};
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
}

// A status change that keeps the contact's place repaints only its row; one
// that moves it or changes a group's online count repaints the list.
TEST_F(ClCtrlTest, StatusChangeInPlaceRepaintsOnlyTheRow)
{
    Fill();
    HWND hwnd = ctrl->GetHwnd();
    RECT client = {};
    GetClientRect(hwnd, &client);
    struct Case {
        int contact;
        int status;
        bool rowOnly;
    };
    const Case cases[] = {
        {ann, 3, true},    // stays first in Friends
        {eve, 2, false},   // stays after dan, but Work's online count grows
        {cid, 2, false},   // moves ahead of Bea
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact);
        Repaint();
        RECT update = {};
        ASSERT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
        SetStatus(c.contact, c.status);
        for (int i = 0; i < 2; ++i) {
            services->PostEvent(list->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
            services->PostEvent(ctrl->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
        }
        // Only the control's refresh requests run: the paint has not yet.
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_CL_REFRESH, WM_CL_REFRESH, PM_REMOVE))
            DispatchMessageW(&msg);
        ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
        RECT expected = client;
        if (c.rowOnly) {
            CJuxLock lock(ctrl->TreeLock());
            CCLAccountItem* a = nullptr;
            CCLGroupItem* g = nullptr;
            CCLContactItem* item = nullptr;
            ASSERT_TRUE(ctrl->FindContactItem(c.contact, a, g, item));
            item->GetRect(expected);
        }
        EXPECT_EQ(update.left, expected.left);
        EXPECT_EQ(update.top, expected.top);
        EXPECT_EQ(update.right, expected.right);
        EXPECT_EQ(update.bottom, expected.bottom);
        jux::test::RunUntilIdle();
    }
    EXPECT_EQ(Rows(), "[alice]* <Friends> ann cid Bea <Work> dan eve <Not in list> zed");
}

}  // namespace
}  // namespace ClCtrlTest

namespace ClCtrlTest {
namespace {

// The GUI thread waits for the "CLCtrl" thread here without running its
// messages: the handlers must finish without waiting for it.
TEST_F(ClCtrlFixture, EventsNeverWaitForTheGuiThread)
{
    ASSERT_NE(ctrl->GetHwnd(), nullptr);
    services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::Added), new CEventArgInt(1),
                        nullptr, true);
    for (int account : {1, 2}) {
        int result = services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(u"Added"),
                                         new CEventArgInt(account), nullptr, true);
        EXPECT_NE(result, Services::CServicesManager::ResultTimedOut);
    }
    int group = list->AddGroup(1);
    list->NotifyGroupAdded(group);
    std::vector<int> contacts;
    for (int i = 0; i < 30; ++i) {
        contacts.push_back(list->AddContact(1, group));
        list->NotifyContactAdded(contacts.back());
    }
    for (int contact : contacts)
        SetStatus(contact, 2);
    int result = services->PostEvent(ctrl->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
    EXPECT_NE(result, Services::CServicesManager::ResultTimedOut);
    result = services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(u"Deleted"), new CEventArgInt(1),
                                 nullptr, true);
    EXPECT_NE(result, Services::CServicesManager::ResultTimedOut);
    Settle();
    EXPECT_EQ(Current(), "[bob]");
}

}  // namespace
}  // namespace ClCtrlTest

namespace ClCtrlTest {
namespace {

class ClSettingsTest : public ClCtrlFixture {
protected:
    void BeforeStart() override
    {
        WriteByte(u"CL mode", 0);
        WriteByte(u"CLCtrl columns", 3);
        WriteByte(u"CLCtrl offline open", 0);
    }
};

TEST_F(ClSettingsTest, StoredOptionsShapeTheListAndOpenStatesAreWrittenBack)
{
    Fill();
    EXPECT_EQ(Rows(), "{0}* ann dan {1} {2} zed");
    {
        CJuxLock lock(ctrl->TreeLock());
        CCLStatusGroupItem* online = ctrl->FindStatusGroup(0);
        ASSERT_NE(online, nullptr);
        EXPECT_EQ(online->style->columns, 3);
    }
    // A tap on "Offline" opens it and stores the state.
    POINT offline = Screen(S(60), S(18) + S(20) + S(9));
    jux::test::Tap(offline.x, offline.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Rows(), "{0} ann dan {1}* Bea cid eve {2} zed");
    char open = 0;
    ASSERT_TRUE(settings->ReadByte(GuiGuid, CJuxString(u"CLCtrl offline open"), &open));
    EXPECT_EQ(open, 1);
}

}  // namespace
}  // namespace ClCtrlTest
