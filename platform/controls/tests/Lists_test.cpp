// List boxes and combo boxes filled by the program and picked from by the user.
#include "ControlTest.h"

namespace {

class ListsTest : public ControlTest {
protected:
    // Serves both kinds of control, with LB_ADDSTRING or CB_ADDSTRING as `msg`, and returns the
    // index the new item got.
    static LRESULT Add(HWND h, UINT msg, const char16_t* text) {
        return SendMessageW(h, msg, 0, reinterpret_cast<LPARAM>(text));
    }
    // The message gets no buffer size, so items must stay under 64 characters with their
    // terminator. The zeroed buffer gives an empty string if nothing is written.
    static std::u16string ItemText(HWND h, UINT msg, int index) {
        WCHAR buffer[64] = {};
        SendMessageW(h, msg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    // Screen point of the middle of list box item `index`.
    static POINT ItemPoint(HWND list, int index) {
        RECT r{};
        // The rectangle is in client coordinates and follows the scroll position, while taps need
        // screen coordinates.
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        return p;
    }
    // Without CBS_SORT the indices are Cherry 0, apple 1, Cabbage 2, Banana 3. With it they are
    // apple 0, Banana 1, Cabbage 2, Cherry 3, since case is ignored. The tests below count on both
    // orders.
    HWND Combo(DWORD style) {
        HWND c = Control(u"COMBOBOX", u"", style | WS_TABSTOP, 10, 10, 300, 50, 40);
        for (const char16_t* t : {u"Cherry", u"apple", u"Cabbage", u"Banana"}) {
            Add(c, CB_ADDSTRING, t);
        }
        return c;
    }
};

TEST_F(ListsTest, SortedListBoxKeepsOrderSelectionAndData) {
    HWND list = Control(u"LISTBOX", u"", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10, 300, 300, 30);
    EXPECT_EQ(Add(list, LB_ADDSTRING, u"pear"), 0);
    EXPECT_EQ(Add(list, LB_ADDSTRING, u"Apple"), 0);
    EXPECT_EQ(Add(list, LB_ADDSTRING, u"orange"), 1);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"kiwi")), 1);  // insert keeps its place
    // Index 9 lies past the end, so nothing is added and the count stays at 4: Apple, kiwi,
    // orange, pear.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(ItemText(list, LB_GETTEXT, 0), u"Apple");
    EXPECT_EQ(ItemText(list, LB_GETTEXT, 3), u"pear");
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 2, 0), 6);
    // A start of -1 searches from the top. LB_FINDSTRING matches beginnings without regard to
    // case, so "OR" finds "orange", while the exact search for "or" finds nothing.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"OR")), 2);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"or")), LB_ERR);
    // The search begins after the given index, so from 2 the first item tried is "pear" at 3.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>(u"p")), 3);

    // The value needs more than 32 bits, so item data cut down to 32 bits would show up here.
    const LPARAM big = static_cast<LPARAM>(0x1234567890LL);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 3, big), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), big);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 7, 0), LB_ERR);

    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 3, 0), 3);
    EXPECT_TRUE(CodesFrom(30).empty());  // the program's own change is not reported
    // Removing "Apple" moves "pear" from 3 to 2, and both the selection and the item data must
    // move along.
    SendMessageW(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);  // the selection moves with its item
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), big);
    // This removes the selected item itself, so no selection is left; it does not pass to a
    // neighbour.
    SendMessageW(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListsTest, ListBoxPickedByTapKeysAndLetters) {
    HWND list = Control(u"LISTBOX", u"", LBS_NOTIFY | WS_VSCROLL, 10, 10, 300, 200, 31);
    for (const char16_t* t : {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine",
                              u"ten", u"eleven", u"twelve"}) {
        Add(list, LB_ADDSTRING, t);
    }
    POINT p = ItemPoint(list, 1);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    // The tap first brings the focus and then the selection, and both are reported in that order.
    EXPECT_EQ(CodesFrom(31), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    // A second tap on the same point without a pause counts as a double click.
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(Saw(31, LBN_DBLCLK));

    jux::test::PressKey(VK_DOWN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    // The search goes on from the selected "three" at 2, so the next match is "ten" at 9 and not
    // "two" at 1.
    jux::test::TypeText(u"t");  // the next item starting with t after "three"
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 9);
    jux::test::PressKey(VK_END);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 11);
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);  // scrolled to show it
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    // The scroll bar's position is the index of the top item, so the two must agree.
    EXPECT_EQ(si.nPos, SendMessageW(list, LB_GETTOPINDEX, 0, 0));
}

TEST_F(ListsTest, DropDownListPicksByTap) {
    HWND combo = Combo(CBS_DROPDOWNLIST | CBS_SORT);
    EXPECT_EQ(ItemText(combo, CB_GETLBTEXT, 0), u"apple");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    TapOn(combo);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Saw(40, CBN_DROPDOWN));
    HWND list = nullptr;
    // The dropped list is a window of its own, so it is looked up among all windows by class and
    // visibility.
    for (const auto& w : jux::test::ListWindows()) {
        if (w.className == u"LISTBOX" && w.visible) {
            list = w.hwnd;
        }
    }
    ASSERT_TRUE(list);
    POINT p = ItemPoint(list, 2);
    jux::test::Tap(p.x, p.y);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), u"Cabbage");
    const std::vector<int> codes = CodesFrom(40);
    // Only the last three codes are compared, because opening the list has already sent others
    // such as CBN_DROPDOWN.
    const std::vector<int> tail(codes.end() - 3, codes.end());
    EXPECT_EQ(tail, (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ListsTest, DropDownListSelectsByTypedBeginning) {
    HWND combo = Combo(CBS_DROPDOWNLIST | CBS_SORT);
    SetFocus(combo);
    jux::test::TypeText(u"c");
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), u"Cabbage");
    // Typed soon after the "c", this extends the search to "ch", which passes over Cabbage and
    // finds Cherry.
    jux::test::TypeText(u"h");
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), u"Cherry");
    jux::test::RunFor(1100);  // a pause starts a new search
    jux::test::TypeText(u"b");
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), u"Banana");
    const std::vector<int> codes = CodesFrom(40);
    // Each of the three letters moved the selection once, and each move was reported.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 3);
    // In sorted order Banana is at 1, so one step up reaches apple at 0.
    jux::test::PressKey(VK_UP);
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), u"apple");
}

TEST_F(ListsTest, EscapeClosesTheListWithoutChoosing) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Down moves only the highlight in the open list. Escape drops that move, so the selection
    // stays at 0 and CBN_SELCHANGE is not sent.
    jux::test::PressKey(VK_DOWN);
    jux::test::PressKey(VK_ESCAPE);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Saw(40, CBN_SELENDCANCEL));
    EXPECT_FALSE(Saw(40, CBN_SELCHANGE));
}

TEST_F(ListsTest, TapOutsideTheDroppedListClosesIt) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    TapOn(combo);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    jux::test::Tap(At(400, 500).x, At(400, 500).y);  // on the owner, which takes no focus
    jux::test::RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // Closing the list by a tap elsewhere counts as a cancel, so the earlier choice remains.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Saw(40, CBN_SELENDCANCEL));
    TapOn(combo);  // and it opens again
    jux::test::RunUntilIdle();
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ListsTest, EditableComboTakesTypedTextAndItems) {
    HWND combo = Combo(CBS_DROPDOWN);
    TapOn(combo);
    jux::test::RunUntilIdle();
    // Closes the list if the tap has dropped it, so the typing goes to the edit part with the list
    // shut.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    jux::test::TypeText(u"Kiwi");
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), u"Kiwi");
    EXPECT_TRUE(Saw(40, CBN_EDITCHANGE));
    // "Kiwi" matches no item, and free text leaves the combo without a selection.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(combo), u"apple");
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, 77), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 77);
    // Exact here means the whole string; case is still ignored, so "BANANA" finds Banana at 3.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"BANANA")), 3);
    // The return value is the number of items left, 4 - 1 = 3.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);  // the selection followed its item
    // The data set on apple at index 1 is now found at 0, as it belongs to the item and not to the
    // position.
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 77);
}

}  // namespace
