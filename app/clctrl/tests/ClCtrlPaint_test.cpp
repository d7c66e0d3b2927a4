// Pixels of the painted list: counters, name colours, status pictures, the
// blinking unread mark, and screenshots of both modes.
#include "ClCtrlTestSupport.h"

namespace ClCtrlTest {
namespace {

class ClPaintTest : public ClCtrlFixture {
protected:
    COLORREF Color(int entry) { return scheme.Get(entry); }

    // Row bands in group mode.
    int AccountRow() { return 0; }
    int FriendsRow() { return S(18); }
    int FriendsContacts() { return S(36); }
    int WorkRow() { return S(36) + 2 * S(20); }
    int NotInListRow() { return 2 * S(18) + 3 * S(20) + S(18); }
    int ZedRow() { return NotInListRow() + S(18); }

    // Paints while the blink phase stays the same; returns the phase.
    bool PaintInOnePhase()
    {
        for (;;) {
            DWORD before = GetTickCount() / 500;
            Repaint();
            if (GetTickCount() / 500 == before)
                return before % 2 == 1;
        }
    }

};

TEST_F(ClPaintTest, GroupCountersAndNameColours)
{
    Fill();
    // Friends 1/3: the online count in colour 6 after the name in colour 5.
    EXPECT_TRUE(RowHas(FriendsRow(), FriendsRow() + S(18), Color(5)));
    EXPECT_TRUE(RowHas(FriendsRow(), FriendsRow() + S(18), Color(6)));
    // "Not in list" shows only its child count, in colour 9.
    EXPECT_TRUE(RowHas(NotInListRow(), NotInListRow() + S(18), Color(9)));
    EXPECT_FALSE(RowHas(NotInListRow(), NotInListRow() + S(18), Color(6)));
    RECT client = {};
    GetClientRect(ctrl->GetHwnd(), &client);
    int half = client.right / 2;
    // ann online (7), Bea offline in a group (8), zed offline outside (4).
    EXPECT_TRUE(RowHas(FriendsContacts(), FriendsContacts() + S(20), Color(7), 0, half));
    EXPECT_TRUE(RowHas(FriendsContacts(), FriendsContacts() + S(20), Color(8), half, client.right));
    // Small text may hold no pixel of the full colour: a near one will do
    // (colours 4 and 8 differ by 40 in red).
    EXPECT_TRUE(RowHas(ZedRow(), ZedRow() + S(20), Color(4), 0, half, 12));
    EXPECT_FALSE(RowHas(ZedRow(), ZedRow() + S(20), Color(8), 0, half, 12));
}

TEST_F(ClPaintTest, StatusPicturesAndHeaderPictures)
{
    Fill();
    int middle = FriendsContacts() + S(10);
    EXPECT_EQ(Pixel(S(10), middle), ImageColor(60));
    EXPECT_EQ(Pixel(S(10), FriendsRow() + S(9)), ImageColor(20));  // open group
    EXPECT_EQ(Pixel(S(10), S(9)), ImageColor(31));                  // open account
    EXPECT_EQ(Pixel(S(27), S(9)), ImageColor(41));                  // the account's second picture
    // The status is fetched from the account on the first paint only.
    ContactStatus known;
    CJuxArray<int> place;
    place.Append(62);
    known.statusImages.Append(place);
    int fay = Contact(1, work, "fay");  // after dan, eve: first cell of the second row
    protocols->statuses[fay] = known;
    Settle();
    Repaint();
    const int fayRow = WorkRow() + S(18) + S(20);
    EXPECT_EQ(Pixel(S(10), fayRow + S(10)), ImageColor(62));
    protocols->statuses[fay].statusImages[0][0] = 63;
    Repaint();
    EXPECT_EQ(Pixel(S(10), fayRow + S(10)), ImageColor(62));
}

TEST_F(ClPaintTest, UnreadMarkBlinksInPlaceOfTheStatusPicture)
{
    Fill();
    Receive(ann, "hello");
    Settle();
    // ann stays first; her first place blinks the pending picture 22.
    int middle = FriendsContacts() + S(10);
    bool seenOn = false, seenOff = false;
    for (int i = 0; i < 40 && !(seenOn && seenOff); ++i) {
        bool on = PaintInOnePhase();
        COLORREF pixel = Pixel(S(10), middle);
        if (on) {
            EXPECT_EQ(pixel, ImageColor(22));
            seenOn = true;
        } else {
            EXPECT_NE(pixel, ImageColor(22));
            EXPECT_NE(pixel, ImageColor(60));
            seenOff = true;
        }
        jux::test::RunFor(130);
    }
    EXPECT_TRUE(seenOn && seenOff);
}

TEST_F(ClPaintTest, ClosedGroupBlinksWhileItHoldsAnUnreadMessage)
{
    Fill();
    Receive(eve, "psst");
    Settle();
    {
        CJuxLock lock(ctrl->TreeLock());
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        ASSERT_TRUE(ctrl->FindGroupItemById(work, a, g));
        g->SetOpenFlag(false);
    }
    bool seenOn = false, seenOff = false;
    for (int i = 0; i < 40 && !(seenOn && seenOff); ++i) {
        bool on = PaintInOnePhase();
        COLORREF pixel = Pixel(S(10), WorkRow() + S(9));
        if (on) {
            EXPECT_EQ(pixel, ImageColor(19));
            seenOn = true;
        } else {
            EXPECT_NE(pixel, ImageColor(19));
            seenOff = true;
        }
        jux::test::RunFor(130);
    }
    EXPECT_TRUE(seenOn && seenOff);
}

TEST_F(ClPaintTest, SelectedAccountHasTheReversedFocusGradient)
{
    Fill();
    ASSERT_EQ(Current(), "[alice]");
    // Top of the band near colour 11, bottom near colour 10, inside the edge.
    COLORREF top = Pixel(S(60), 2);
    COLORREF bottom = Pixel(S(60), S(18) - 3);
    EXPECT_NEAR(GetRValue(top), GetRValue(Color(11)), 16);
    EXPECT_NEAR(GetRValue(bottom), GetRValue(Color(10)), 16);
}

TEST_F(ClPaintTest, ScreenshotsOfBothModes)
{
    Fill();
    Receive(bea, "unread");
    Settle();
    Repaint();
    std::string dpi = std::to_string(CLCTRL_TEST_DPI);
    EXPECT_TRUE(jux::test::SaveScreenshot(("clctrl-groups-" + dpi + ".png").c_str()));
    ctrl->SetMode(0);
    Repaint();
    EXPECT_TRUE(jux::test::SaveScreenshot(("clctrl-simple-" + dpi + ".png").c_str()));
}

}  // namespace
}  // namespace ClCtrlTest
