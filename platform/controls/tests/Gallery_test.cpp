// A dialog with every standard control, saved as a screenshot for a look.
#include <string>

#include "ControlTest.h"

namespace {

class GalleryTest : public ControlTest {
protected:
    // JUX_GALLERY_DPI is fixed at build time. 96 gives the small screen and any other value the
    // one with twice the pixels at twice the density, so the dialog has the same room in both.
    const char* Mode() override { return JUX_GALLERY_DPI == 96 ? "240x320@96" : "480x640@192"; }
};

// Draws the owner-drawn button for the dialog and passes every other message to
// RecordingDialogProc. TRUE tells the dialog manager that the drawing was handled.
INT_PTR GalleryProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM) {
        // The owner-drawn button: a framed, filled box.
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The brush belongs to this procedure and has to be deleted after each fill, or every
        // repaint would leak one.
        HBRUSH fill = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 160, 0) : RGB(40, 90, 200));
        FillRect(dis->hDC, &dis->rcItem, fill);
        DeleteObject(fill);
        SetBkMode(dis->hDC, TRANSPARENT);
        SetTextColor(dis->hDC, RGB(255, 255, 255));
        DrawTextW(dis->hDC, u"Owner", -1, &dis->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    return RecordingDialogProc(dialog, msg, wParam, lParam);
}

TEST_F(GalleryTest, EveryControlOnScreen) {
    HWND dialog = Modeless(IDD_GALLERY, GalleryProc);
    ASSERT_TRUE(dialog);
    SendDlgItemMessageW(dialog, IDC_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCE(IDI_RED))), 0);
    for (const char16_t* t : {u"Alice", u"Bob", u"Carol", u"Dave", u"Eve"}) {
        SendDlgItemMessageW(dialog, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SendDlgItemMessageW(dialog, IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SendDlgItemMessageW(dialog, IDC_PICK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, IDC_COMBO, CB_SETCURSEL, 2, 0);
    SendDlgItemMessageW(dialog, IDC_PICK, CB_SETCURSEL, 3, 0);
    // Checks IDC_AWAY and clears the other buttons with ids from IDC_ONLINE to IDC_BUSY.
    CheckRadioButton(dialog, IDC_ONLINE, IDC_BUSY, IDC_AWAY);
    CheckDlgButton(dialog, IDC_REMEMBER, BST_CHECKED);
    CheckDlgButton(dialog, IDC_THREE, BST_INDETERMINATE);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // With 0 to 99 and a page of 20 the highest position is 99 - 20 + 1 = 80, so 40 puts the thumb
    // in the middle.
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 40;
    SendDlgItemMessageW(dialog, IDC_BAR, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    // Type into the name field and select part of it, as a user would.
    SetFocus(GetDlgItem(dialog, IDC_NAME));
    jux::test::TypeText(u"Jux user");
    jux::test::RunUntilIdle();
    // Positions 4 to 8 of "Jux user" are the word "user".
    SendDlgItemMessageW(dialog, IDC_NAME, EM_SETSEL, 4, 8);
    jux::test::RunUntilIdle();

    for (const auto& w : jux::test::ListWindows()) {
        if (w.parent == dialog) {
            EXPECT_TRUE(w.visible) << std::string(w.className.begin(), w.className.end());
        }
    }
    // The density is part of the name, so builds for different densities don't overwrite each
    // other's picture.
    const std::string path = "gallery_" + std::to_string(JUX_GALLERY_DPI) + ".png";
    EXPECT_TRUE(jux::test::SaveScreenshot(path.c_str()));
    // The owner-drawn button is painted by the dialog.
    RECT owner;
    GetWindowRect(GetDlgItem(dialog, IDC_OWNER), &owner);
    // 0x285AC8 is the unpressed fill RGB(40, 90, 200) with red in the high byte; the mask drops
    // the top byte. Two pixels in from the corner stays clear of the centred caption.
    EXPECT_EQ(jux::test::ReadPixel(owner.left + 2, owner.top + 2) & 0xFFFFFF, 0x285AC8u);
    // The whole dialog fits on the screen.
    RECT r;
    GetWindowRect(dialog, &r);
    // The right and bottom edges of a window rectangle lie just outside it, so being equal to the
    // screen size still fits.
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
