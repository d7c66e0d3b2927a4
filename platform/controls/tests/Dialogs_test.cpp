// Dialogs as the user drives them: modal runs, keyboard navigation, message
// boxes and the dialog manager's helpers.
#include "../../dialogs/CTemplateWriter.h"
#include "ControlTest.h"

namespace {

// Runs dialogs and message boxes with scripted keys and taps and checks the result, the focus and
// what the owner was told. For a modal run the steps are queued first, then the call blocks while
// OwnerProc plays them; modeless dialogs are driven directly, with Pump or RunUntilIdle delivering
// the input. FormProc copies the form's contents into g_form, because the controls are gone by the
// time RunForm returns. The last test builds its own template in memory to check a page that
// scrolls.
struct FormResult {
    std::u16string name;
    UINT remember = 0;
    UINT online = 0;
    UINT away = 0;
    // Read during the run, since the owner is enabled again when the modal call returns.
    bool ownerDisabled = false;
};
FormResult g_form;
// FormProc is a plain callback with no access to the fixture, so RunForm leaves the owner here for
// it.
HWND g_owner = nullptr;

// Keeps what the form showed when it was confirmed.
INT_PTR FormProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The controls are read before RecordingDialogProc, called at the end, closes the dialog for
    // IDOK.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        WCHAR name[64];
        GetDlgItemTextW(dialog, IDC_NAME, name, 64);
        g_form.name = name;
        g_form.remember = IsDlgButtonChecked(dialog, IDC_REMEMBER);
        g_form.online = IsDlgButtonChecked(dialog, IDC_ONLINE);
        g_form.away = IsDlgButtonChecked(dialog, IDC_AWAY);
        g_form.ownerDisabled = !IsWindowEnabled(g_owner);
    }
    if (msg == WM_INITDIALOG) {
        // The form opens with Online checked, so the keyboard tests know where the radio group
        // starts.
        CheckRadioButton(dialog, IDC_ONLINE, IDC_BUSY, IDC_ONLINE);
    }
    return RecordingDialogProc(dialog, msg, wParam, lParam);
}

class DialogsTest : public ControlTest {
protected:
    INT_PTR RunForm() {
        // Emptied before the run, so a form that is cancelled leaves the defaults and not an
        // earlier result.
        g_form = {};
        g_owner = m_owner;
        return DialogBoxParamW(nullptr, MAKEINTRESOURCE(IDD_FORM), m_owner, FormProc, 0);
    }
    // Keys pressed one per idle moment: a key goes to the window that has
    // the focus when it is pressed.
    static void Keys(std::initializer_list<UINT> keys) {
        for (UINT k : keys) {
            // One step per key: a Tab has moved the focus before the next key is sent. The key is
            // captured by value because the loop variable is gone when the step runs.
            Script().push_back([k] { jux::test::PressKey(k); });
        }
    }
};

TEST_F(DialogsTest, KeyboardWalksTheFormAndEnterConfirmsIt) {
    // Focus starts in the name field, so the text can be typed without moving there first.
    Script().push_back([] { jux::test::TypeText(u"Bob"); });
    Keys({VK_TAB, VK_SPACE});  // to the check box, and check it
    Keys({VK_TAB, VK_DOWN});   // to the radio group, then the next radio button
    // Enter in a radio button is not consumed by it and triggers the default button, OK.
    Keys({VK_RETURN});
    EXPECT_EQ(RunForm(), IDOK);
    EXPECT_EQ(g_form.name, u"Bob");
    EXPECT_EQ(g_form.remember, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(g_form.online, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(g_form.away, static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(g_form.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(m_owner));  // enabled again after the run
    // Space on the check box must also send the usual click notification, not just change the
    // state.
    EXPECT_TRUE(Saw(IDC_REMEMBER, BN_CLICKED));
}

TEST_F(DialogsTest, ArrowsSkipHiddenControlsAndWrapInTheGroup) {
    // The first two keys reach Online in the radio group; the two Downs then move within it.
    Keys({VK_TAB, VK_TAB, VK_DOWN, VK_DOWN});  // Away, then past hidden Busy to Online
    Keys({VK_RETURN});
    EXPECT_EQ(RunForm(), IDOK);
    EXPECT_EQ(g_form.online, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(g_form.away, static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(DialogsTest, EscapeAndCloseCancel) {
    Keys({VK_ESCAPE});
    EXPECT_EQ(RunForm(), IDCANCEL);
    // Posted, so that the modal loop handles the close after the step has returned.
    Script().push_back([] { PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(RunForm(), IDCANCEL);
}

TEST_F(DialogsTest, TappingAButtonEndsWithItsId) {
    Script().push_back([] {
        // Looked up when the step runs, as the dialog does not exist yet when the step is queued.
        HWND dialog = GetActiveWindow();
        TapOn(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(RunForm(), IDCANCEL);
    EXPECT_EQ(CodesFrom(IDCANCEL), std::vector<int>{BN_CLICKED});
}

TEST_F(DialogsTest, ShiftTabGoesBackAndEnterOnAFocusedButtonPressesIt) {
    Script().push_back([] {
        // Shift is held and released within one step, so the Tab is sent while it is down and the
        // later Enter without it.
        jux::test::KeyDown(VK_SHIFT);
        jux::test::PressKey(VK_TAB);  // from the name field back to Cancel
        jux::test::KeyUp(VK_SHIFT);
    });
    Keys({VK_RETURN});
    // The result is Cancel although OK is the default: Enter presses the button that has the
    // focus.
    EXPECT_EQ(RunForm(), IDCANCEL);
}

TEST_F(DialogsTest, MessageBoxAnswers) {
    struct Case {
        UINT type;
        std::vector<UINT> keys;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, {VK_RETURN}, IDOK},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE, VK_RIGHT, VK_RETURN}, IDNO},  // Escape does nothing without Cancel
        {MB_YESNOCANCEL | MB_ICONQUESTION, {VK_ESCAPE}, IDCANCEL},
    };
    for (const Case& c : cases) {
        for (UINT k : c.keys) {
            // Queued before MessageBoxW, which blocks until a button answers. A case with more
            // keys than the box needs would leave steps for the next one.
            Script().push_back([k] { jux::test::PressKey(k); });
        }
        EXPECT_EQ(MessageBoxW(m_owner, u"Delete the contact?", u"Contacts", c.type), c.expected)
            << "type " << c.type;
        // The owner must be enabled again after each box, or the next case would start from a
        // disabled window.
        EXPECT_TRUE(IsWindowEnabled(m_owner));
    }
}

TEST_F(DialogsTest, MessageBoxShowsItsTextAndAnswersATap) {
    Script().push_back([] {
        // This check runs while the box is on the screen; afterwards its windows no longer exist.
        EXPECT_TRUE(jux::test::FindWindowByText(u"Something went wrong", u"STATIC"));
        TapOn(jux::test::FindWindowByText(u"No", u"BUTTON"));
    });
    EXPECT_EQ(MessageBoxW(m_owner, u"Something went wrong", u"Error", MB_YESNO), IDNO);
}

TEST_F(DialogsTest, ItemIntegers) {
    HWND dialog = Modeless(IDD_FORM);
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // The limits are those of 32 bits: 4294967295 is the largest unsigned value and one more
    // fails, while 2147483648 is one too large for a signed value. Blanks around the number are
    // accepted, trailing letters are not, and failures give 0.
    const Case cases[] = {
        {u"42", FALSE, 42, TRUE},         {u" 7 ", FALSE, 7, TRUE},   {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {u"-5", FALSE, 0, FALSE},         {u"12x", FALSE, 0, FALSE},  {u"", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE}, {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog, IDC_NAME, c.text);
        // Neither TRUE nor FALSE, so a call that left the flag untouched would fail the comparison
        // below.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &ok, c.isSigned), c.value) << std::string(c.text, c.text + 1);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-12), TRUE);
    // The signed flag makes the unsigned argument print as -12, three characters long.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_NAME)), u"-12");
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_NAME, WM_GETTEXTLENGTH, 0, 0), 3);
    // No control has this identifier, so there is nobody to send to and the result is 0.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 9999, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogsTest, RadioGroupsAndCheckBoxesByIdentifier) {
    HWND dialog = Modeless(IDD_FORM);
    // Checks Away and clears the others from Online to Busy.
    EXPECT_TRUE(CheckRadioButton(dialog, IDC_ONLINE, IDC_BUSY, IDC_AWAY));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ONLINE), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_AWAY), 1u);
    // A tap takes another path than CheckRadioButton: here the button itself clears the rest of
    // its group.
    TapOn(GetDlgItem(dialog, IDC_ONLINE));
    jux::test::RunUntilIdle();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ONLINE), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_AWAY), 0u);  // the automatic radio button cleared its group
    EXPECT_TRUE(CheckDlgButton(dialog, IDC_REMEMBER, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_REMEMBER), 1u);
    EXPECT_FALSE(CheckDlgButton(dialog, 4242, BST_CHECKED));
}

INT_PTR NotifyProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The TRUE returned below tells the dialog manager that the message was handled; the
        // sender's result travels in DWL_MSGRESULT. Code 41 therefore comes back as 42.
        SetWindowLongPtrW(dialog, DWL_MSGRESULT, static_cast<LONG_PTR>(hdr->code) + 1);
        return TRUE;
    }
    if (msg == WM_CTLCOLORSTATIC) {
        return static_cast<BOOL>(reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH)) != 0);
    }
    return RecordingDialogProc(dialog, msg, wParam, lParam);
}

TEST_F(DialogsTest, DialogSlotsCarryResultsAndUserData) {
    HWND dialog = Modeless(IDD_FORM, NotifyProc);
    // The code is 41, so an answer of 42 shows that it went through NotifyProc and the result
    // slot.
    NMHDR hdr{GetDlgItem(dialog, IDC_NAME), IDC_NAME, 41};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, IDC_NAME, reinterpret_cast<LPARAM>(&hdr)), 42);
    SetWindowLongPtrW(dialog, DWL_USER, 1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_USER), 1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_DLGPROC), reinterpret_cast<LONG_PTR>(&NotifyProc));
    // The default identifier is in the low word and DC_HASDEFID in the high word.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
    // Once Cancel is the default, the OK button must no longer describe itself as one.
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(DialogsTest, DialogUnitsFollowTheDialogFont) {
    HWND dialog = Modeless(IDD_FORM);
    // Horizontal dialog units are quarters of the average character width and vertical ones
    // eighths of the character height, so 4 by 8 units map to one character cell.
    RECT unit{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &unit));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The dialog's font is taken out of the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    EXPECT_EQ(unit.bottom, tm.tmHeight);
    EXPECT_GT(unit.right, 3);
    // The OK button sits at (20, 100) dialog units.
    RECT ok;
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    POINT p{ok.left, ok.top};
    ScreenToClient(dialog, &p);
    // A rectangle at (20, 100) that is 50 units wide and 14 high; its position is compared after
    // the conversion to pixels.
    RECT expected{20, 100, 70, 114};
    MapDialogRect(dialog, &expected);
    EXPECT_EQ(p.x, expected.left);
    EXPECT_EQ(p.y, expected.top);
    // The owner is an ordinary window without dialog units, so the conversion must refuse it.
    EXPECT_FALSE(MapDialogRect(m_owner, &unit));
    EXPECT_GT(LOWORD(GetDialogBaseUnits()), 0);
}

TEST_F(DialogsTest, ModelessDialogsNavigateThroughIsDialogMessage) {
    HWND dialog = Modeless(IDD_FORM);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    jux::test::PressKey(VK_TAB);
    Pump(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_REMEMBER));
    // TRUE in lParam means that wParam is the handle of the control to focus and not a direction.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NAME)), TRUE);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    // Enter in a single-line field is turned into a click of the default button.
    jux::test::PressKey(VK_RETURN);
    Pump(dialog);
    EXPECT_EQ(CodesFrom(IDOK), std::vector<int>{BN_CLICKED});
    // Tab order is a ring: the step after Cancel is the name field, and the step back from the
    // name field is Cancel.
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, IDCANCEL), FALSE), GetDlgItem(dialog, IDC_NAME));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, IDC_NAME), TRUE), GetDlgItem(dialog, IDCANCEL));
}

TEST_F(DialogsTest, ReturnInAMultiLineFieldDependsOnWantReturn) {
    HWND dialog = Modeless(IDD_FORM);
    // Without ES_WANTRETURN, Enter goes to the dialog as OK and the text stays "a"; with it, the
    // field takes the key as a line break and no command is sent.
    for (DWORD want : {0ul, static_cast<unsigned long>(ES_WANTRETURN)}) {
        HWND notes = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | want, 5, 5,
                                     100, 60, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_NOTES)),
                                     nullptr, nullptr);
        SetFocus(notes);
        // Drops what creation, focus and the previous round recorded, so IDOK can come only from
        // the Enter below.
        Notes().clear();
        jux::test::TypeText(u"a");
        jux::test::PressKey(VK_RETURN);
        Pump(dialog);
        EXPECT_EQ(TextOf(notes), want ? u"a\r\n" : u"a");
        EXPECT_EQ(CodesFrom(IDOK).empty(), want != 0);
        // The next round creates its field with the same identifier, so this one has to go first.
        DestroyWindow(notes);
    }
}

// Where a control is in its dialog's client area.
RECT PlaceIn(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // A null source means screen coordinates, and the count of 2 converts both corners of the
    // rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The style bit is read afresh on each call, as it changes when the bar is shown or hidden.
bool HasBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }

// A scrollable page (WS_VSCROLL) whose last control lies below its area: the
// bar shows and brings either end into view, the focus given by the dialog
// manager is scrolled into view, a control's own WM_VSCROLL leaves the page
// alone, and once the page is tall enough the bar goes and the controls are
// back where the template put them.
TEST_F(DialogsTest, ScrollablePageFollowsTheFocusAndLosesItsBarOnceItFits) {
    // The page is 60 units high while the last button reaches 150 + 14 = 164, so it cannot fit
    // without scrolling.
    jux::dialogs::CTemplateWriter writer(WS_CHILD | DS_CONTROL | WS_VSCROLL | WS_VISIBLE, 0, 0, 100, 60, u"", 8,
                                         u"Tahoma");
    writer.AddItem(u"EDIT", u"", IDC_NAME, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4, 4, 80, 12);
    writer.AddItem(u"BUTTON", u"Last", IDOK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 4, 150, 80, 14);
    HWND page = CreateDialogIndirectParamW(nullptr, writer.Data(), m_owner, RecordingDialogProc, 0);
    ASSERT_TRUE(page);
    jux::test::RunUntilIdle();
    HWND first = GetDlgItem(page, IDC_NAME);
    HWND last = GetDlgItem(page, IDOK);
    // The unscrolled position, used below as the reference for measuring how far the page has
    // moved.
    const RECT firstAtTop = PlaceIn(page, first);
    RECT client{};
    GetClientRect(page, &client);
    EXPECT_TRUE(HasBar(page));
    EXPECT_GT(PlaceIn(page, last).bottom, client.bottom);

    SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(last), TRUE);
    EXPECT_EQ(GetFocus(), last);
    // The page scrolls just far enough for the control's lower edge to meet the edge of the page.
    EXPECT_EQ(PlaceIn(page, last).bottom, client.bottom);
    // The scroll position is in pixels: it equals the distance the first control has moved up.
    EXPECT_EQ(GetScrollPos(page, SB_VERT), firstAtTop.top - PlaceIn(page, first).top);
    SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    EXPECT_EQ(PlaceIn(page, first).top, 0);  // just in view

    // Focusing the first control stopped short of the very top, so SB_TOP is needed to get the
    // original place back.
    SendMessageW(page, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(PlaceIn(page, first).top, firstAtTop.top);
    // A handle in lParam marks the message as coming from a control, not from the page's own bar.
    SendMessageW(page, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(PlaceIn(page, first).top, firstAtTop.top);
    SendMessageW(page, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(PlaceIn(page, last).bottom, client.bottom);

    RECT frame{};
    GetWindowRect(page, &frame);
    // Scrolled to the end, the last control's lower edge is at the page height of 60 units; three
    // times that is 180, more than the 164 the controls need.
    MoveWindow(page, 0, 0, frame.right - frame.left, PlaceIn(page, last).bottom * 3, TRUE);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(HasBar(page));
    // Growing must also undo the scrolling, or the controls would stay shifted up with no bar to
    // bring them back.
    EXPECT_EQ(PlaceIn(page, first).top, firstAtTop.top);

    // A dialog that was not made scrollable keeps its controls, however small.
    HWND plain = Modeless(IDD_PAGE);
    // Far too small for its controls, yet no bar may appear, because the template did not ask for
    // WS_VSCROLL.
    MoveWindow(plain, 0, 0, 20, 5, TRUE);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(HasBar(plain));
}

}  // namespace
