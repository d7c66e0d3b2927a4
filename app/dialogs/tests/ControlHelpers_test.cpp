// The control helpers: clipboard, window texts, language texts with their
// fallback, list views, picture buttons and buttons that pass arrow keys on.
#include <commctrl.h>

#include <string>

#include "ControlHelpers.h"
#include "DialogTestSupport.h"

namespace {

// These ids must match the dialog template in the test program's own resources, which the arrow
// key test loads.
constexpr int kPage = 300;
constexpr int kEdit = 1002;
constexpr int kButton = 1003;

using dialogtest::ClipboardText;

// True for WM_INITDIALOG lets the dialog manager set the first focus, and zero for all other
// messages leaves them to its default handling.
INT_PTR PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Gives each test a fresh visible parent window. Controls made as its children need no cleanup in
// the tests, because destroying the parent destroys them too.
class ControlHelpersTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // The static runs the registration once per process. Registering the same class name again
        // would return 0 and fail SetUp from the second test on.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"HelpersParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_parent = CreateWindowExW(0, u"HelpersParent", u"Parent", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, so that the base class then drains messages its destruction may
        // have left.
        DestroyWindow(m_parent);
        DialogTest::TearDown();
    }
    HWND ListView()
    {
        // Columns belong to the report style, so the insertions and the deletion check in the list
        // view test depend on LVS_REPORT.
        return CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 150, 150, m_parent,
                               nullptr, nullptr, nullptr);
    }
    HWND m_parent = nullptr;
};

TEST_F(ControlHelpersTest, TextGoesToTheClipboardUpToItsEnd)
{
    CopyTextToClipboard(u"Alice Smith");
    EXPECT_TRUE(IsClipboardTextAvailable());
    EXPECT_EQ(ClipboardText(), u"Alice Smith");
    // An explicit count cuts the text: 3 units of "Bob and more" leave "Bob".
    CopyTextToClipboard(u"Bob and more", 3);
    EXPECT_EQ(ClipboardText(), u"Bob");
    CopyTextToClipboard(u"");
    EXPECT_EQ(ClipboardText(), u"");
    CopyTextToClipboard(nullptr);  // nothing happens
    EXPECT_EQ(ClipboardText(), u"");
}

TEST_F(ControlHelpersTest, WindowTextsAndLanguageTexts)
{
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD, 0, 0, 100, 20, m_parent, nullptr, nullptr, nullptr);
    // 300 units plus 4 more make 304, so a fixed 256-unit buffer would cut the text. The letter
    // U+0416 does not fit in one byte, so an 8-bit conversion would show as well.
    std::u16string longText(300, u'x');
    longText += u"\u0416end";
    SetWindowTextString(edit, CJuxString(longText.c_str()));
    CJuxString read;
    GetWindowTextString(edit, read);
    EXPECT_EQ(std::u16string(read.GetUnits(), static_cast<size_t>(read.GetLength())), longText);

    // CB_GETLBTEXT below is not told the buffer size, so the combo texts must fit in 64 units with
    // their terminator.
    WCHAR text[64] = {};
    // No language pack yet: the fallback.
    SetWindowTextLocalized(edit, 210, u"Apply it");
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u"Apply it");
    // From here on id 210 has a text of its own. It differs from the fallback "Apply it", so the
    // result shows which of the two was used.
    MakeAppearance();
    SetWindowTextLocalized(edit, 210, u"Apply it");
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u"Apply");
    // Id 65000 has no text in the pack. The trailing space checks that the fallback arrives
    // untrimmed.
    SetWindowTextLocalized(edit, 65000, u"Fallback, exactly ");
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u"Fallback, exactly ");

    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 80, m_parent, nullptr,
                                 nullptr, nullptr);
    AddComboStringLocalized(combo, 213, u"Shut");
    AddComboStringLocalized(combo, 65000, u"Other");
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Close");
    SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Other");
}

TEST_F(ControlHelpersTest, ListViewSelectionAndClearing)
{
    HWND list = ListView();
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 40;
        column.pszText = const_cast<WCHAR*>(u"Column");
        ASSERT_EQ(ListView_InsertColumn(list, c, &column), c);
    }
    for (int row = 0; row < 6; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<WCHAR*>(u"Row");
        ListView_InsertItem(list, &item);
    }
    EXPECT_EQ(GetFirstSelectedListItem(list), -1);
    // Row 4 is selected before row 2, so the expected 2 means the lowest index and not the
    // earliest selection.
    ListView_SetItemState(list, 4, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(GetFirstSelectedListItem(list), 2);

    ClearListView(list);
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    EXPECT_FALSE(ListView_DeleteColumn(list, 0));  // no column left
    ClearListView(list);                           // an empty list stays empty
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(ControlHelpersTest, ArrowKeysOnAButtonMoveTheFocus)
{
    // The dialog is modeless, so the call returns at once and the test can press keys and pump
    // messages itself.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kPage), m_parent, &PlainDialogProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    HWND button = GetDlgItem(dialog, kButton);
    HWND edit = GetDlgItem(dialog, kEdit);
    // If the second call saved the current procedure again, the helper would have itself as the
    // saved one and would pass messages to itself without end.
    UseArrowKeyButtonProc(button);
    UseArrowKeyButtonProc(button);  // twice: the button's own procedure stays the saved one
    // This answer makes the dialog manager leave arrow and tab keys to the button instead of
    // handling them itself.
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    // Forward and backward keys must both end on the edit. The focus returns to the button before
    // each key, so no pass depends on the one before.
    for (UINT key : {VK_DOWN, VK_RIGHT, VK_TAB, VK_UP, VK_LEFT}) {
        SetFocus(button);
        jux::test::PressKey(key);
        jux::test::RunUntilIdle();
        EXPECT_EQ(GetFocus(), edit) << "key " << key;
    }
    // The button still works as a button.
    SetWindowTextW(button, u"Renamed");
    WCHAR text[32] = {};
    GetWindowTextW(button, text, 32);
    EXPECT_EQ(std::u16string(text), u"Renamed");
    DestroyWindow(dialog);
}

TEST_F(ControlHelpersTest, PictureButtonIsRaisedOrSunkenWithItsPicture)
{
    MakeAppearance();
    HWND button = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 40,
                                  m_parent, nullptr, nullptr, nullptr);
    HDC screen = GetDC(button);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Draws the button in one state and returns its top-left and bottom-right pixels. The
    // rectangle's right and bottom are exclusive, so the last pixel of 60 x 40 is (59, 39).
    auto draw = [&](UINT action, UINT state) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemAction = action;
        item.itemState = state;
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 60, 40};
        DrawImageButtonItem(item, 10);
        return std::pair<COLORREF, COLORREF>{GetPixel(dc, 0, 0), GetPixel(dc, 59, 39)};
    };
    auto raised = draw(ODA_DRAWENTIRE, 0);
    auto sunken = draw(ODA_SELECT, ODS_SELECTED);
    EXPECT_NE(raised.first, sunken.first);    // light top-left edge against dark
    EXPECT_NE(raised.second, sunken.second);  // and the other way round
    auto notPressed = draw(ODA_DRAWENTIRE, ODS_SELECTED);  // pressed only counts on a selection
    EXPECT_EQ(notPressed, raised);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(button, screen);
}

}  // namespace
