// Buttons and statics tapped and pressed as a user does.
#include "ControlTest.h"

namespace {

// Creates real buttons, statics and a scroll bar in the owner window, drives them with stylus,
// keys and messages, and checks three things: the notifications the owner recorded, the state the
// control reports and the pixels on the screen. Input is followed by RunUntilIdle before the
// checks, because its effects arrive through the message queue. Notes pile up within a test, so a
// step that needs a fresh count clears them first.
class ButtonsTest : public ControlTest {};

TEST_F(ButtonsTest, PushButtonClicksOnlyWhenReleasedOnIt) {
    HWND b = Control(u"BUTTON", u"Send", BS_PUSHBUTTON, 10, 10, 200, 60, 7);
    TapOn(b);
    jux::test::RunUntilIdle();
    EXPECT_EQ(CodesFrom(7), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(GetFocus(), b);

    Notes().clear();
    // The point lies inside the button, which covers 10 to 210 across and 10 to 70 down, so the
    // press shows before the slide takes it off.
    jux::test::StylusDown(At(40, 40).x, At(40, 40).y);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    jux::test::StylusMove(At(400, 400).x, At(400, 400).y);
    jux::test::StylusUp(At(400, 400).x, At(400, 400).y);  // slid off: no click
    jux::test::RunUntilIdle();
    EXPECT_TRUE(CodesFrom(7).empty());
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);

    // Sliding off cancelled the click but left the focus on the button, so Space reaches it.
    jux::test::PressKey(VK_SPACE);
    jux::test::RunUntilIdle();
    EXPECT_EQ(CodesFrom(7), std::vector<int>{BN_CLICKED});
    EnableWindow(b, FALSE);
    Notes().clear();
    TapOn(b);
    // A disabled button must ignore the click message as well as the stylus.
    SendMessageW(b, BM_CLICK, 0, 0);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(CodesFrom(7).empty());
}

TEST_F(ButtonsTest, CheckBoxesByStyle) {
    struct Case {
        DWORD style;
        std::vector<UINT> afterTaps;  // check state after each of three taps
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the program checks it
    };
    // The cases share one identifier, so the window and the notes are removed at the end of each
    // round; otherwise old clicks would count in the next one.
    for (const Case& c : cases) {
        HWND b = Control(u"BUTTON", u"Option", c.style, 10, 10, 300, 50, 8);
        for (UINT expected : c.afterTaps) {
            TapOn(b);
            jux::test::RunUntilIdle();
            EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected)) << c.style;
        }
        // A click is reported for each tap, even by BS_CHECKBOX, whose state the tap leaves alone.
        EXPECT_EQ(CodesFrom(8).size(), 3u);
        // A box with two states takes the indeterminate value as checked; the one with three
        // states keeps it.
        SendMessageW(b, BM_SETCHECK, BST_INDETERMINATE, 0);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0),
                  c.style == BS_AUTO3STATE ? BST_INDETERMINATE : BST_CHECKED);
        DestroyWindow(b);
        Notes().clear();
    }
}

TEST_F(ButtonsTest, AutomaticRadioButtonsClearTheirGroupOnly) {
    // WS_GROUP opens a group that runs until the next control with that style, so A and B belong
    // together and C stands alone.
    HWND a = Control(u"BUTTON", u"A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 200, 40, 1);
    HWND b = Control(u"BUTTON", u"B", BS_AUTORADIOBUTTON, 10, 60, 200, 40, 2);
    HWND c = Control(u"BUTTON", u"C", BS_AUTORADIOBUTTON | WS_GROUP, 10, 110, 200, 40, 3);
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    TapOn(b);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);       // the checked one is the tab stop
    EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonsTest, OwnerDrawnButtonsAreDrawnByTheParent) {
    HWND b = Control(u"BUTTON", u"", BS_OWNERDRAW, 20, 20, 100, 100, 9);
    std::vector<int> states = DrawStates(9);
    ASSERT_FALSE(states.empty());
    EXPECT_FALSE(states.back() & ODS_SELECTED);
    // Pixel gives 0xRRGGBB, so this is the blue OwnerProc uses for an item that is not selected.
    // The point is the middle of the button, which spans 20 to 120 both ways.
    EXPECT_EQ(Pixel(70, 70), 0x0000FFu);
    jux::test::StylusDown(At(70, 70).x, At(70, 70).y);
    jux::test::RunUntilIdle();
    states = DrawStates(9);
    EXPECT_TRUE(states.back() & ODS_SELECTED);
    EXPECT_TRUE(states.back() & ODS_FOCUS);
    // The owner hears of the focus, then of the press, each as its own action.
    const std::vector<int> actions = DrawStates(9, true);
    // The notes have not been cleared since creation, so the list starts with the first full
    // drawing and ends with what the press caused.
    ASSERT_GE(actions.size(), 3u);
    EXPECT_EQ(actions[0], ODA_DRAWENTIRE);
    EXPECT_EQ(actions[actions.size() - 2], ODA_FOCUS);
    EXPECT_EQ(actions.back(), ODA_SELECT);
    EXPECT_EQ(Pixel(70, 70), 0x00FF00u);
    jux::test::StylusUp(At(70, 70).x, At(70, 70).y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(CodesFrom(9), std::vector<int>{BN_CLICKED});
    EXPECT_FALSE(DrawStates(9).back() & ODS_SELECTED);
    EXPECT_EQ(Pixel(70, 70), 0x0000FFu);
    // An owner-drawn button still presents itself to a dialog as a push button that is not the
    // default.
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
}

TEST_F(ButtonsTest, StaticsNotifyOnlyWhenAsked) {
    HWND quiet = Control(u"STATIC", u"Label", SS_LEFT, 10, 10, 200, 40, 11);
    HWND loud = Control(u"STATIC", u"Link", SS_NOTIFY | SS_CENTER, 10, 60, 200, 40, 12);
    // This static answers the hit test with HTTRANSPARENT, so the tap goes to the owner, which
    // records no mouse messages.
    TapOn(quiet);
    TapOn(loud);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(CodesFrom(11).empty());
    EXPECT_EQ(CodesFrom(12), std::vector<int>{STN_CLICKED});
    EXPECT_EQ(TextOf(loud), u"Link");
    SetWindowTextW(loud, u"Changed");
    EXPECT_EQ(TextOf(loud), u"Changed");
}

TEST_F(ButtonsTest, IconStaticShowsItsIcon) {
    HWND icon = Control(u"STATIC", u"", SS_ICON, 100, 100, 32, 32, 13);
    HICON red = LoadIconW(nullptr, MAKEINTRESOURCE(IDI_RED));
    ASSERT_TRUE(red);
    // The return value is the previous image; a new static has none, hence 0.
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(red), 0), 0);
    jux::test::RunUntilIdle();
    // Five pixels in from the control's corner, as an icon without SS_CENTERIMAGE is drawn from
    // the top left.
    EXPECT_EQ(Pixel(105, 105), 0xFF0000u);
    EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(red));
    DestroyWindow(icon);
    DestroyIcon(red);
}

TEST_F(ButtonsTest, ScrollBarControlReportsToItsParent) {
    HWND bar = Control(u"SCROLLBAR", u"", SBS_HORZ, 10, 10, 400, 40, 14);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 0;
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    // SBM_SETPOS returns the position before the call, which is 0; the clamped result has to be
    // read back separately.
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 500, TRUE), 0);
    // 500 is cut to 99 - 0 + 1 - 10 = 90.
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 90);  // the last page
    SendMessageW(bar, SBM_SETPOS, 0, TRUE);
    // The thumb is 400 * 10 / 100 = 40 pixels long and starts at 0. The tap lands 340 pixels along
    // the bar, past its end, and asks for a page down.
    jux::test::Tap(At(350, 30).x, At(350, 30).y);  // on the track past the thumb
    jux::test::RunUntilIdle();
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes()[0].msg, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(Notes()[0].from, bar);
    // For scroll messages the recorder keeps the scroll code in id and the position in code.
    EXPECT_EQ(Notes()[0].id, SB_PAGEDOWN);
    Notes().clear();
    // Dragging the thumb reports where it goes.
    jux::test::RunFor(static_cast<int>(GetDoubleClickTime()) + 50);
    // The press is 10 pixels into the thumb and the move ends 210 pixels along the bar, so the
    // position is (210 - 10) * 90 / 360 = 50, in the middle of the bounds checked below.
    jux::test::StylusDown(At(20, 30).x, At(20, 30).y);
    jux::test::StylusMove(At(220, 30).x, At(220, 30).y);
    jux::test::StylusUp(At(220, 30).x, At(220, 30).y);
    jux::test::RunUntilIdle();
    int tracked = -1;
    // Keeps the last position reported, in case the move arrives as several messages.
    for (const Note& n : Notes()) {
        if (n.msg == WM_HSCROLL && n.id == SB_THUMBTRACK) {
            tracked = n.code;
        }
    }
    EXPECT_GT(tracked, 40);
    EXPECT_LT(tracked, 60);
}

}  // namespace
