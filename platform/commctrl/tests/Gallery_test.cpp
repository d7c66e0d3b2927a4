// Every common control on one screen, saved as a picture for a look by eye.
#include <set>

#include "ControlsTest.h"

namespace {

class GalleryTest : public ControlsTest {
protected:
    // Runs once before the first SetUp, so the screen mode is in place before a parent window is
    // created.
    static void SetUpTestSuite() { jux::test::UseHeadlessScreen(GALLERY_MODE); }
};

// Three discs on white, side by side in one bitmap. White serves as the mask colour when the
// caller adds the strip to an image list. The caller owns the bitmap and must delete it.
HBITMAP Swatches(int cx) {
    const COLORREF colours[3] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)};
    HDC screen = GetDC(nullptr);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx * 3, cx);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, cx * 3, cx};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateSolidBrush(colours[i]);
        HGDIOBJ ob = SelectObject(mem, b);
        // Inset by one pixel so that neighbouring discs don't touch. With cx = 16, disc 1 is
        // bounded by x = 17 and x = 31.
        Ellipse(mem, i * cx + 1, 1, (i + 1) * cx - 1, cx - 1);
        // A brush must be out of the DC before it is deleted.
        SelectObject(mem, ob);
        DeleteObject(b);
    }
    // Deselected so that the caller can select the bitmap into another DC; it can be in only one
    // at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return bmp;
}

TEST_F(GalleryTest, AllControls) {
    // Scales a 96 DPI length and rounds to the nearest pixel: at 120 DPI, 22 gives (2640 + 48) /
    // 96 = 28.
    auto s = [](int n) { return (GALLERY_DPI * n + 48) / 96; };
    int icon = s(16);
    HIMAGELIST small = ImageList_Create(icon, icon, ILC_COLOR32 | ILC_MASK, 3, 1);
    HBITMAP sw = Swatches(icon);
    ImageList_AddMasked(small, sw, RGB(255, 255, 255));
    // The image list keeps its own copy of the pixels, so the strip can go.
    DeleteObject(sw);
    HIMAGELIST big = ImageList_Create(s(32), s(32), ILC_COLOR32 | ILC_MASK, 3, 1);
    sw = Swatches(s(32));
    ImageList_AddMasked(big, sw, RGB(255, 255, 255));
    DeleteObject(sw);

    RECT pc;
    GetClientRect(parent, &pc);
    int w = pc.right;

    // Report view with header, check boxes and full-row selection.
    HWND report = Control(WC_LISTVIEW, LVS_REPORT | LVS_SHAREIMAGELISTS | WS_BORDER, 0, 0, w, s(80), 1);
    ListView_SetExtendedListViewStyle(report, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The small images serve the report, the list view and the toolbar. LVS_SHAREIMAGELISTS keeps
    // a list view from destroying them with itself, so the test destroys them at the end.
    ListView_SetImageList(report, small, LVSIL_SMALL);
    LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, w * 6 / 10, const_cast<LPWSTR>(u"Name")};
    ListView_InsertColumn(report, 0, &col);
    col.fmt = LVCFMT_RIGHT;
    // The alignment is read only when its mask bit is set, so the first column ignored fmt.
    col.mask |= LVCF_FMT;
    // Leaves room for a vertical scroll bar, so that the two columns together stay within w.
    col.cx = w * 4 / 10 - GetSystemMetrics(SM_CXVSCROLL);
    col.pszText = const_cast<LPWSTR>(u"Size");
    ListView_InsertColumn(report, 1, &col);
    const char16_t* names[3] = {u"notes.txt", u"photo.png", u"Sounds"};
    const char16_t* sizes[3] = {u"2 KB", u"140 KB", u""};
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE, i, 0, 0, 0, const_cast<LPWSTR>(names[i])};
        item.iImage = i;
        ListView_InsertItem(report, &item);
        ListView_SetItemText(report, i, 1, sizes[i]);
    }
    // Needs the check-box style set above, which supplies the state images.
    ListView_SetCheckState(report, 1, TRUE);
    ListView_SetItemState(report, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    // Icon view and list view side by side.
    HWND icons = Control(WC_LISTVIEW, LVS_ICON | LVS_SHAREIMAGELISTS | WS_BORDER, 0, s(82), w, s(60), 2);
    ListView_SetImageList(icons, big, LVSIL_NORMAL);
    HWND list = Control(WC_LISTVIEW, LVS_LIST | LVS_SHAREIMAGELISTS | WS_BORDER, 0, s(144), w, s(50), 3);
    ListView_SetImageList(list, small, LVSIL_SMALL);
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE, i, 0, 0, 0, const_cast<LPWSTR>(names[i])};
        item.iImage = i;
        ListView_InsertItem(icons, &item);
        // The same structure fills both views: iImage i picks the same swatch from the large and
        // the small images.
        ListView_InsertItem(list, &item);
    }
    ListView_SetItemState(icons, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);

    HWND track = Control(TRACKBAR_CLASS, TBS_AUTOTICKS, 0, s(196), w, s(24), 4);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    SendMessageW(track, TBM_SETPOS, TRUE, 170);

    HWND edit = Child(parent, s(4), s(222), s(80), s(22), 5, WS_VISIBLE | WS_BORDER);
    SetWindowTextW(edit, u"");
    HWND ud = Control(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, s(14), s(22), 6);
    // The up-down range has the maximum in the low word and the minimum in the high word, the
    // reverse of the trackbar range above.
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    // The buddy is set before the position, so that UDS_SETBUDDYINT has an edit to write 42 into.
    // Attaching also places the control, hence its 0, 0 origin.
    SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(ud, UDM_SETPOS, 0, 42);

    HWND date = Control(DATETIMEPICK_CLASS, DTS_SHOWNONE, s(90), s(222), w - s(94), s(22), 7);
    // The third field is the day of the week, so this is 4 July 2009.
    SYSTEMTIME st{2009, 7, 0, 4};
    DateTime_SetSystemtime(date, GDT_VALID, &st);
    HWND none = Control(DATETIMEPICK_CLASS, DTS_SHOWNONE, s(90), s(246), w - s(94), s(22), 8);
    DateTime_SetSystemtime(none, GDT_NONE, nullptr);

    // Created with no size: CCS_BOTTOM makes the toolbar place itself along the parent's lower
    // edge.
    HWND tb = CreateWindowExW(0, TOOLBARCLASSNAME, nullptr,
                              WS_CHILD | WS_VISIBLE | TBSTYLE_LIST | CCS_BOTTOM | CCS_NODIVIDER, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(9), nullptr, nullptr);
    SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(small));
    TBBUTTON buttons[3] = {};
    const char16_t* labels[3] = {u"Online", nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        buttons[i].iBitmap = i;
        buttons[i].idCommand = 500 + i;
        buttons[i].fsState = TBSTATE_ENABLED | (i == 1 ? TBSTATE_CHECKED : 0);
        buttons[i].iString = reinterpret_cast<INT_PTR>(labels[i]);
    }
    SendMessageW(tb, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
    // Each custom-draw stage must be asked for by the answer to the one before: the first answer
    // requests per-item calls, the second a call after the item is painted. That last call draws
    // an edge over the finished button, sunken when its state is not zero, as for the checked one.
    // The id test leaves other controls to paint themselves.
    onNotify = [](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW || hdr->idFrom != 9) return 0;
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(hdr);
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYPOSTPAINT;
        if (cd->dwDrawStage == CDDS_ITEMPOSTPAINT) {
            RECT r = cd->rc;
            DrawEdge(cd->hdc, &r, cd->uItemState ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
        }
        return 0;
    };
    jux::test::RunUntilIdle();

    EXPECT_EQ(ListView_GetItemCount(list), 3);
    // Something was drawn in each control: not all one colour.
    for (HWND h : {report, icons, list, track, ud, date, tb}) {
        RECT r;
        GetWindowRect(h, &r);
        std::set<uint32_t> colours;
        // Samples every second pixel, one pixel in from the window's edge. More than two colours
        // means more than a plain background with one other colour.
        for (int y = r.top + 1; y < r.bottom - 1; y += 2) {
            for (int x = r.left + 1; x < r.right - 1; x += 2) colours.insert(jux::test::ReadPixel(x, y));
        }
        EXPECT_GT(colours.size(), 2u);
    }
    // The DPI in the name keeps runs at different densities from overwriting each other.
    std::string name = "commctrl_gallery_" + std::to_string(GALLERY_DPI) + ".png";
    EXPECT_TRUE(jux::test::SaveScreenshot(name.c_str()));
    // The controls go first, since they still refer to the image lists destroyed next.
    DestroyWindow(parent);
    ImageList_Destroy(small);
    ImageList_Destroy(big);
}

}  // namespace
