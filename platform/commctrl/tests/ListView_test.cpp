/*
 * Drives the list view by messages, taps and keys, then checks its state, the notifications
 * recorded by the parent and the rows the parent was asked to draw. Most tests start from
 * MakeList, which fills a list with predictable rows and discards the notes made on the way, so
 * that what a test counts comes from its own actions. Tests that press keys first tap a row, which
 * gives the list the focus. RowCentre turns a row index into a point to tap.
 */
#include "ControlsTest.h"

namespace {

class ListViewTest : public ControlsTest {
protected:
    // Row i has the text "item" plus one digit, the subitem "1 KB" and lParam 100 + i; the single
    // digit limits rows to ten. Pending work is run before the notes are cleared, so late
    // notifications from the setup don't leak into the test.
    HWND MakeList(DWORD style, DWORD exStyle = 0, int rows = 3) {
        HWND lv = Control(WC_LISTVIEW, style, 0, 0, 440, 400, 1022);
        ListView_SetExtendedListViewStyle(lv, exStyle);
        LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(u"Name")};
        ListView_InsertColumn(lv, 0, &col);
        col.cx = 60;
        col.pszText = const_cast<LPWSTR>(u"Size");
        ListView_InsertColumn(lv, 1, &col);
        for (int i = 0; i < rows; ++i) {
            std::u16string name = u"item" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            // The text belongs to a string that lives for one pass of the loop, so the rows read
            // back correctly only if the control copies it.
            LVITEMW item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, const_cast<LPWSTR>(name.c_str())};
            item.lParam = 100 + i;
            EXPECT_EQ(ListView_InsertItem(lv, &item), i);
            ListView_SetItemText(lv, i, 1, u"1 KB");
        }
        jux::test::RunUntilIdle();
        notes.clear();
        return lv;
    }
    // The result is in the list's client coordinates. A negative x picks the middle of the row;
    // passing x, as with 6 for a check box, keeps it and centres only the height.
    static POINT RowCentre(HWND lv, int i, int x = -1) {
        RECT r{};
        ListView_GetItemRect(lv, i, &r, LVIR_BOUNDS);
        return POINT{x >= 0 ? x : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(ListViewTest, ItemsAndSubItemsRoundTrip) {
    HWND lv = MakeList(LVS_REPORT);
    EXPECT_EQ(ListView_GetItemCount(lv), 3);
    WCHAR buf[16];
    ListView_GetItemText(lv, 2, 0, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"item2");
    ListView_GetItemText(lv, 1, 1, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"1 KB");
    LVITEMW item{LVIF_PARAM, 1};
    ASSERT_TRUE(ListView_GetItem(lv, &item));
    EXPECT_EQ(item.lParam, 101);

    // Inserting in the middle shifts the rest; deleting tells the parent.
    LVITEMW mid{LVIF_TEXT, 1, 0, 0, 0, const_cast<LPWSTR>(u"new")};
    EXPECT_EQ(ListView_InsertItem(lv, &mid), 1);
    // The rows are now item0, new, item1, item2. Deleting row 0 leaves new, item1, item2, so the
    // count is back at 3.
    ListView_GetItemText(lv, 2, 0, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"item1");
    EXPECT_TRUE(ListView_DeleteItem(lv, 0));
    EXPECT_FALSE(ListView_DeleteItem(lv, 10));
    // One note for two calls: the refused delete of row 10 must not send any.
    EXPECT_EQ(NotesOf(LVN_DELETEITEM).size(), 1u);
    EXPECT_EQ(ListView_GetItemCount(lv), 3);
    LVITEMW bad{LVIF_TEXT, 9};
    EXPECT_FALSE(ListView_GetItem(lv, &bad));

    LVFINDINFOW find{LVFI_PARAM, nullptr, 102};
    // A start of -1 searches from the first row. item2, with lParam 102, is now at index 2.
    EXPECT_EQ(SendMessageW(lv, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
    // The callback receives the lParam values, not indexes. b - a sorts downwards, so 102, 101, 0
    // puts item2 first; the row "new" was inserted without an lParam and has 0.
    ListView_SortItems(lv, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    item = LVITEMW{LVIF_PARAM, 0};
    ListView_GetItem(lv, &item);
    EXPECT_EQ(item.lParam, 102);
    ListView_DeleteAllItems(lv);
    EXPECT_EQ(ListView_GetItemCount(lv), 0);
}

TEST_F(ListViewTest, TapSelectsOneRowAndKeysMoveTheSelection) {
    HWND lv = MakeList(LVS_REPORT | LVS_SINGLESEL, LVS_EX_FULLROWSELECT);
    POINT p = RowCentre(lv, 1);
    TapAt(lv, p.x, p.y);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 1);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_FOCUSED), 1);
    auto changed = NotesOf(LVN_ITEMCHANGED);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().item.iItem, 1);
    EXPECT_TRUE(changed.back().item.uNewState & LVIS_SELECTED);
    EXPECT_EQ(changed.back().item.lParam, 101);
    ASSERT_EQ(NotesOf(NM_CLICK).size(), 1u);
    EXPECT_EQ(NotesOf(NM_CLICK)[0].item.iItem, 1);

    // Cleared so that the changes found below come from the key press and not from the tap.
    notes.clear();
    jux::test::PressKey(VK_DOWN);
    jux::test::RunUntilIdle();
    ASSERT_FALSE(NotesOf(LVN_KEYDOWN).empty());
    EXPECT_EQ(NotesOf(LVN_KEYDOWN)[0].vkey, VK_DOWN);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 2);
    EXPECT_EQ(ListView_GetSelectedCount(lv), 1);
    // Item 1 lost its selection: reported as its own change.
    bool deselected = false;
    for (const Note& n : NotesOf(LVN_ITEMCHANGED)) {
        // The row must have been selected in the old state and not in the new one; a mere focus
        // change would not count.
        deselected |= n.item.iItem == 1 && (n.item.uOldState & LVIS_SELECTED) && !(n.item.uNewState & LVIS_SELECTED);
    }
    EXPECT_TRUE(deselected);

    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    // The notes were last cleared before VK_DOWN, so exactly one also means that moving the
    // selection did not activate a row.
    ASSERT_EQ(NotesOf(LVN_ITEMACTIVATE).size(), 1u);
    EXPECT_EQ(NotesOf(LVN_ITEMACTIVATE)[0].item.iItem, 2);
    // Tapping below the last row clears the selection.
    TapAt(lv, 50, 390);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), -1);
}

TEST_F(ListViewTest, TapAndHoldTellsTheParentWhichRow) {
    HWND lv = MakeList(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER);
    // Screen coordinates, as the press needs them; ptAction is compared with the same value below.
    POINT row = ScreenOf(lv, 20, RowCentre(lv, 2).y);
    NMRGINFO got{};
    onNotify = [&got](NMHDR* hdr) -> LRESULT {
        // Copied because the structure lasts only for the call. If the notification never came,
        // got would stay zero and the checks below would fail.
        if (hdr->code == GN_CONTEXTMENU) got = *reinterpret_cast<NMRGINFO*>(hdr);
        return 0;
    };
    jux::test::PressAndHold(row.x, row.y, 1000);
    jux::test::RunUntilIdle();
    EXPECT_EQ(got.hdr.idFrom, 1022u);
    EXPECT_EQ(got.dwItemSpec, 2u);
    EXPECT_EQ(got.ptAction.x, row.x);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 2);  // the press selected it first
}

TEST_F(ListViewTest, CheckBoxesToggleByTapAndSpace) {
    HWND lv = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER, LVS_EX_CHECKBOXES);
    EXPECT_FALSE(ListView_GetCheckState(lv, 0));
    POINT box = RowCentre(lv, 0, 6);
    TapAt(lv, box.x, box.y);
    EXPECT_TRUE(ListView_GetCheckState(lv, 0));
    auto changed = NotesOf(LVN_ITEMCHANGED);
    // A single change means that the tap on the box did not select the row as well, which would be
    // reported too.
    ASSERT_EQ(changed.size(), 1u);
    // State image 1 is the empty box and 2 the ticked one. The macro shifts the index into bits 12
    // to 15, so the state goes from 0x1000 to 0x2000.
    EXPECT_EQ(changed[0].item.uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2u));
    EXPECT_EQ(changed[0].item.uOldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1u));
    // A tap on the label selects without checking.
    POINT label = RowCentre(lv, 1);
    TapAt(lv, label.x, label.y);
    EXPECT_FALSE(ListView_GetCheckState(lv, 1));
    // Space acts on the focused row, which is row 1 after the tap on its label.
    jux::test::PressKey(VK_SPACE);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(ListView_GetCheckState(lv, 1));
    ListView_SetCheckState(lv, 0, FALSE);
    EXPECT_FALSE(ListView_GetCheckState(lv, 0));
    // Without a header the first row starts at the top.
    RECT r{};
    ListView_GetItemRect(lv, 0, &r, LVIR_BOUNDS);
    EXPECT_EQ(r.top, 0);
}

TEST_F(ListViewTest, OwnerDrawnRowsAskTheParent) {
    // Must be set before the list is created, because the control asks for the row height while it
    // is being created.
    measuredHeight = 30;
    HWND lv = Control(WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED | LVS_SINGLESEL, 0, 0, 200,
                      100, 1022);
    LVCOLUMNW col{LVCF_WIDTH, 0, 200};
    ListView_InsertColumn(lv, 0, &col);
    for (int i = 0; i < 5; ++i) {
        LVITEMW item{LVIF_PARAM, i};
        item.lParam = 50 + i;
        ListView_InsertItem(lv, &item);
    }
    ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
    jux::test::RunUntilIdle();
    // 100 pixels of 30-pixel rows: four rows are at least partly visible.
    ASSERT_EQ(drawn.size(), 4u);
    for (UINT i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].CtlType, static_cast<UINT>(ODT_LISTVIEW));
        EXPECT_EQ(drawn[i].itemID, i);
        EXPECT_EQ(drawn[i].itemData, 50u + i);
        EXPECT_EQ(drawn[i].rcItem.bottom - drawn[i].rcItem.top, 30);
        EXPECT_EQ((drawn[i].itemState & ODS_SELECTED) != 0, i == 1);
    }
    // y = 45 is the middle of row 1, which spans 30 to 60 and was painted red by the parent as the
    // selected row.
    POINT sel = ScreenOf(lv, 100, 45);
    EXPECT_TRUE(IsReddish(jux::test::ReadPixel(sel.x, sel.y)));

    drawn.clear();
    // FALSE asks for the whole row to be visible. Five rows take 150 pixels, so the list scrolls
    // by 50 and row 4 ends at 150 - 50 = 100.
    EXPECT_TRUE(ListView_EnsureVisible(lv, 4, FALSE));
    jux::test::RunUntilIdle();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().itemID, 4u);
    EXPECT_EQ(drawn.back().rcItem.bottom, 100);
}

TEST_F(ListViewTest, ListAndIconViewsPlaceItemsAndHitTest) {
    HWND lv = MakeList(LVS_ICON, 0, 5);
    HIMAGELIST big = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
    // Without LVS_SHAREIMAGELISTS the list view owns the image list and destroys it, so the test
    // must not.
    ListView_SetImageList(lv, big, LVSIL_NORMAL);
    RECT r0{}, r1{};
    ListView_GetItemRect(lv, 0, &r0, LVIR_BOUNDS);
    ListView_GetItemRect(lv, 1, &r1, LVIR_BOUNDS);
    EXPECT_EQ(r0.top, r1.top);   // side by side in icon view
    EXPECT_EQ(r1.left, r0.right);
    TapAt(lv, (r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2);
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 1);

    // Switching to the list view stacks the same items in rows.
    SetWindowLongW(lv, GWL_STYLE, (GetWindowLongW(lv, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_LIST);
    // The rectangles are fetched again because the new view lays the items out afresh.
    ListView_GetItemRect(lv, 0, &r0, LVIR_BOUNDS);
    ListView_GetItemRect(lv, 1, &r1, LVIR_BOUNDS);
    EXPECT_EQ(r1.top, r0.bottom);
    LVHITTESTINFO hit{{10, (r1.top + r1.bottom) / 2}};
    EXPECT_EQ(ListView_HitTest(lv, &hit), 1);
    EXPECT_TRUE(hit.flags & LVHT_ONITEM);
    // One pixel above the list's lower edge, well below the five rows, so no item is hit.
    hit.pt = POINT{10, 399};
    EXPECT_EQ(ListView_HitTest(lv, &hit), -1);
}

}  // namespace
