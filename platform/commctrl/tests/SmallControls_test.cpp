/*
 * Tests the trackbar, the up-down control and the date picker through messages and simulated taps,
 * drags and keys. Positions and dates are read back from the control, while scroll messages come
 * from the message log and notifications from the notes kept by the parent. The last test needs no
 * window: it calls the date picker's static formatter directly.
 */
#include "CDateTimePicker.h"
#include "ControlsTest.h"
#include "jux/Surface.h"

namespace {

using SmallControlsTest = ControlsTest;

// Rounds to the nearest pixel, and must agree with the control's own scaling for computed points
// to hit its parts. At 120 DPI, 13 gives (1560 + 48) / 96 = 16.
int Scaled(int n) { return (jux::GetScreenDpi() * n + 48) / 96; }

TEST_F(SmallControlsTest, TrackbarPagesByTapFollowsDragAndClamps) {
    HWND tb = Control(TRACKBAR_CLASS, TBS_HORZ, 10, 10, 200, 30, 1034);
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    // Beyond the range, so it is held at the maximum.
    SendMessageW(tb, TBM_SETPOS, TRUE, 300);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 255);
    SendMessageW(tb, TBM_SETPOS, TRUE, 0);
    SendMessageW(tb, TBM_SETPAGESIZE, 0, 20);
    jux::test::RunUntilIdle();

    TapAt(tb, 150, 15);  // right of the thumb: one page up the range
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 20);
    auto scrolls = MessageLog::Get().Of(WM_HSCROLL, parent);
    // One tap sends two messages: the page step and the end of tracking. TB_PAGEDOWN moves towards
    // larger values.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), TB_PAGEDOWN);
    EXPECT_EQ(reinterpret_cast<HWND>(scrolls[0].lParam), tb);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), TB_ENDTRACK);

    // Drag the thumb to the far end.
    MessageLog::Get().Clear();
    RECT c;
    GetClientRect(tb, &c);
    // Finds the thumb at position 20 on a track inset by Scaled(8) at both ends. At 96 DPI that is
    // 8 + 184 * 20 / 255 = 22.
    int thumbX = Scaled(8) + (c.right - 2 * Scaled(8)) * 20 / 255;
    // The end point is 20 pixels outside the control, so the moves reach it only through the
    // capture and the position must be clamped.
    POINT a = ScreenOf(tb, thumbX, 15), b = ScreenOf(tb, c.right + 20, 15);
    // Step by step, so that the capture taken on the press holds the rest.
    jux::test::StylusDown(a.x, a.y);
    jux::test::RunUntilIdle();
    jux::test::StylusMove((a.x + b.x) / 2, a.y);
    jux::test::RunUntilIdle();
    jux::test::StylusMove(b.x, b.y);
    jux::test::RunUntilIdle();
    jux::test::StylusUp(b.x, b.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 255);
    auto last = MessageLog::Get().Of(WM_HSCROLL, parent);
    // How many tracking messages come in between is left open; the one before the last must carry
    // the final position in its high word.
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(LOWORD(last[last.size() - 2].wParam), TB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(last[last.size() - 2].wParam), 255);

    SetFocus(tb);
    jux::test::PressKey(VK_LEFT);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 254);
}

TEST_F(SmallControlsTest, UpDownStepsItsBuddyAndSitsAtItsRight) {
    HWND edit = Child(parent, 10, 10, 100, 24, 1014);
    HWND ud = Control(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 24, 1015);
    // The maximum is in the low word: 0 to 1500.
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELPARAM(1500, 0));
    SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(ud, UDM_SETPOS, 0, MAKELPARAM(999, 0));
    WCHAR text[16];
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"999");
    RECT e, u;
    GetWindowRect(edit, &e);
    GetWindowRect(ud, &u);
    EXPECT_EQ(e.right, u.left);
    // The pair together keeps the edit's former width of 100: the edit gives up the space that the
    // arrows take.
    EXPECT_EQ(u.right - e.left, 100);

    TapAt(ud, 5, 3);  // upper arrow
    GetWindowTextW(edit, text, 16);
    // The text gets a thousands separator, since UDS_NOTHOUSANDS is not set.
    EXPECT_EQ(std::u16string(text), u"1,000");
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 1000);
    auto deltas = NotesOf(UDN_DELTAPOS);
    ASSERT_EQ(deltas.size(), 1u);
    // Sent before the step: iPos is still the old 999 and iDelta the proposed change. The parent
    // answers 0, which lets it happen.
    EXPECT_EQ(deltas[0].updown.iPos, 999);
    EXPECT_EQ(deltas[0].updown.iDelta, 1);
    auto scrolls = MessageLog::Get().Of(WM_VSCROLL, parent);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(scrolls[0].wParam), 1000);

    // The user types into the buddy: the next step starts from there; bad text is reported.
    SetWindowTextW(edit, u"1500");
    TapAt(ud, 5, 3);
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 1500);  // already at the top
    SetWindowTextW(edit, u"abc");
    // A high word other than zero reports that the buddy's text could not be read as a number.
    EXPECT_NE(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 0);
    TapAt(ud, 5, 20);  // lower arrow
    GetWindowTextW(edit, text, 16);
    // With unreadable text the step starts from the last good position, 1500 - 1.
    EXPECT_EQ(std::u16string(text), u"1,499");
}

TEST_F(SmallControlsTest, DatePickerEmptyStateAndValidation) {
    HWND dt = Control(DATETIMEPICK_CLASS, DTS_SHOWNONE | DTS_SHORTDATEFORMAT, 10, 10, 200, 26, 1032);
    SYSTEMTIME st{};
    EXPECT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_VALID));
    EXPECT_TRUE(DateTime_SetSystemtime(dt, GDT_NONE, nullptr));
    EXPECT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_NONE));

    SYSTEMTIME bad{1985, 2, 0, 29};
    EXPECT_FALSE(DateTime_SetSystemtime(dt, GDT_VALID, &bad));  // 29 Feb 1985 does not exist
    // A refused date leaves the earlier state as it was, here no date.
    EXPECT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_NONE));
    SYSTEMTIME birthday{1984, 2, 0, 29};
    EXPECT_TRUE(DateTime_SetSystemtime(dt, GDT_VALID, &birthday));
    ASSERT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(st.wYear, 1984);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    // The day of the week was passed in as 0, so the control must have worked it out from the
    // date.
    EXPECT_EQ(st.wDayOfWeek, 3);  // a Wednesday

    // The check box clears and restores the date, telling the parent each time.
    jux::test::RunUntilIdle();
    // The middle of the check box: its left margin plus half its width, 3 + 6 = 9 at 96 DPI.
    int box = Scaled(3) + Scaled(13) / 2;
    TapAt(dt, box, 13);
    EXPECT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_NONE));
    TapAt(dt, box, 13);
    EXPECT_EQ(DateTime_GetSystemtime(dt, &st), static_cast<DWORD>(GDT_VALID));
    auto changes = NotesOf(DTN_DATETIMECHANGE);
    // Only the two taps count; setting the date from code sends no notification.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].date.dwFlags, static_cast<DWORD>(GDT_NONE));
    EXPECT_EQ(changes[1].date.dwFlags, static_cast<DWORD>(GDT_VALID));
    // The day survives while the box is cleared, so ticking it again brings back the 29th.
    EXPECT_EQ(changes[1].date.st.wDay, 29);

    // Stepping the year keeps the day valid.
    SetFocus(dt);
    jux::test::PressKey(VK_RIGHT);  // day -> year
    jux::test::PressKey(VK_UP);
    jux::test::RunUntilIdle();
    DateTime_GetSystemtime(dt, &st);
    EXPECT_EQ(st.wYear, 1985);
    // 1985 has no 29 February, so the day drops to the last one of the month.
    EXPECT_EQ(st.wDay, 28);

    HWND plain = Control(DATETIMEPICK_CLASS, 0, 10, 50, 200, 26, 1033);
    // Having no date is possible only with DTS_SHOWNONE.
    EXPECT_FALSE(DateTime_SetSystemtime(plain, GDT_NONE, nullptr));
}

TEST(DateFormat, FieldsAndLiterals) {
    // 4 July 2009, 15:05:09. The day of the week is left at 0, which would be Sunday, so the
    // "Saturday" expected below has to come from the date itself.
    SYSTEMTIME st{2009, 7, 0, 4, 15, 5, 9};
    using jux::controls::CDateTimePicker;
    EXPECT_EQ(CDateTimePicker::Format(st, u"M/d/yyyy", nullptr), u"7/4/2009");
    EXPECT_EQ(CDateTimePicker::Format(st, u"dd.MM.yy", nullptr), u"04.07.09");
    EXPECT_EQ(CDateTimePicker::Format(st, u"dddd, MMMM dd", nullptr), u"Saturday, July 04");
    // h counts in twelve hours, so 15 becomes 3, and HH in twenty-four. Quoted text is copied
    // without its quotes, and its letters are not taken as fields.
    EXPECT_EQ(CDateTimePicker::Format(st, u"h:mm tt 'at' HH", nullptr), u"3:05 PM at 15");
    // A quote that is never closed runs to the end of the format.
    EXPECT_EQ(CDateTimePicker::Format(st, u"'open", nullptr), u"open");
}

}  // namespace
