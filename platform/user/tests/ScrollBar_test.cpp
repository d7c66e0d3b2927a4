/*
 * Exercises the vertical scroll bar of a bordered child window through the scroll API, simulated
 * taps and drags, and pixels on the screen. SetUp gives the list a range of 0 to 99 with a page of
 * 10, then clears the log, so a test starts at position 0 with no messages recorded. BarOf turns
 * the window's rectangle into screen coordinates to tap or read, and ScrollRequests pulls the
 * resulting WM_VSCROLL parameters from the log. RecordingProc does not act on those requests, so
 * the position changes just where a test sets it.
 */
#include "TestWindow.h"

using jux::test::RunUntilIdle;

namespace {

struct Bar {
    int x;       // centre column on the screen
    int top;     // screen rows of the bar
    int bottom;
    int arrow;   // height of each arrow box
};

// The 1s skip the one-pixel border, and bottom is exclusive. With a bar width of 26 the centre
// column is r.right - 14. The arrow boxes are square, so their height is the bar's width.
Bar BarOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    return Bar{static_cast<int>(r.right) - 1 - width / 2, static_cast<int>(r.top) + 1, static_cast<int>(r.bottom) - 1,
               width};
}

// Keeps the order of arrival. The low word of each value is the request code and the high word
// carries the thumb position where the request has one.
std::vector<WPARAM> ScrollRequests(HWND hwnd) {
    std::vector<WPARAM> out;
    for (const Seen& s : MessageLog::Get().Of(WM_VSCROLL, hwnd)) {
        out.push_back(s.wParam);
    }
    return out;
}

}  // namespace

class ScrollBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = Top();
        list = Child(top, 0, 0, 200, 300, 1, WS_VISIBLE | WS_VSCROLL | WS_BORDER);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
        SetScrollInfo(list, SB_VERT, &si, TRUE);
        RunUntilIdle();
        // Creating the list and setting its scroll data log messages too; they must not count in
        // the tests.
        MessageLog::Get().Clear();
    }
    HWND top = nullptr;
    HWND list = nullptr;
};

// The highest position is max - (page - 1), but never below min. For 0 to 99 with a page of 10
// that is 90; a page of 0 takes nothing off and gives 99; a page of 500 would give -400, so the
// position becomes 0.
TEST_F(ScrollBarTest, PositionIsClampedToTheLastFullPage) {
    struct Case {
        int min, max, page, pos, expected;
    } cases[] = {
        {0, 99, 10, -5, 0},   {0, 99, 10, 50, 50},   {0, 99, 10, 95, 90},  {0, 99, 10, 1000, 90},
        {0, 99, 0, 1000, 99}, {0, 99, 500, 40, 0},   {10, 20, 1, 25, 20},  {5, 5, 0, 9, 5},
    };
    for (const Case& c : cases) {
        SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, static_cast<UINT>(c.page), c.pos, 0};
        // SetScrollInfo returns the position after clamping, unlike SetScrollPos further down,
        // which returns the previous one.
        EXPECT_EQ(SetScrollInfo(list, SB_VERT, &si, TRUE), c.expected) << c.max << " " << c.page << " " << c.pos;
        EXPECT_EQ(GetScrollPos(list, SB_VERT), c.expected);
    }
    // The last case left a range of 5 to 5, so the usual range is put back first.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    EXPECT_EQ(SetScrollPos(list, SB_VERT, 200, TRUE), 0);  // the old position
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 90);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(list, SB_VERT, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    // The mask selects what is filled in: here nothing but nPage.
    SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &page);
    EXPECT_EQ(page.nPage, 10u);
    EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &page));
}

TEST_F(ScrollBarTest, TapsOnArrowsAndTrackSendScrollRequests) {
    Bar bar = BarOf(list);
    // Aims at the middle of the upper arrow box, then of the lower one. The third tap lands five
    // rows above the lower arrow, well clear of the thumb, which sits at the top while the
    // position is 0.
    jux::test::Tap(bar.x, bar.top + bar.arrow / 2);
    jux::test::Tap(bar.x, bar.bottom - bar.arrow / 2 - 1);
    jux::test::Tap(bar.x, bar.bottom - bar.arrow - 5);  // the track below the thumb
    RunUntilIdle();
    // A tap gives one request followed by SB_ENDSCROLL.
    std::vector<WPARAM> expected{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL};
    EXPECT_EQ(ScrollRequests(list), expected);
    EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONDOWN, list).empty());  // the bar is not client area
    EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONUP, list).empty());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);  // the window moves the position itself
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksToThePosition) {
    Bar bar = BarOf(list);
    // At position 0 the thumb starts right under the upper arrow, so three rows further down is a
    // point inside it.
    int thumbY = bar.top + bar.arrow + 3;
    jux::test::Drag(bar.x, thumbY, bar.x, bar.bottom + 200);  // past the end of the bar
    RunUntilIdle();
    auto requests = ScrollRequests(list);
    // The number of SB_THUMBTRACK messages is left open, so the closing pair is found from the
    // end. At least three entries are needed for the indexing below.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(LOWORD(requests[0]), SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(requests[requests.size() - 2]), SB_THUMBPOSITION);
    // Dragging past the end stops at the last full page, 99 - 10 + 1 = 90.
    EXPECT_EQ(HIWORD(requests[requests.size() - 2]), 90);
    EXPECT_EQ(LOWORD(requests.back()), SB_ENDSCROLL);
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.nTrackPos, 90);
}

TEST_F(ScrollBarTest, BarIsDrawnInTheFrameAndFollowsThePosition) {
    Bar bar = BarOf(list);
    // Taken near the corner of the arrow box, away from its centre.
    uint32_t arrowBox = jux::test::ReadPixel(bar.x - bar.arrow / 2 + 1, bar.top + 1);
    uint32_t thumbTop = jux::test::ReadPixel(bar.x, bar.top + bar.arrow + 2);
    uint32_t trackEnd = jux::test::ReadPixel(bar.x, bar.bottom - bar.arrow - 2);
    EXPECT_NE(thumbTop, trackEnd);  // the thumb sits at the top
    EXPECT_NE(arrowBox, trackEnd);
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(jux::test::ReadPixel(r.left, r.top + 5), 0xFF000000u);  // the border
    SetScrollPos(list, SB_VERT, 90, TRUE);
    RunUntilIdle();
    // At position 90 the thumb has reached the other end, so the two sampled colours have changed
    // places.
    EXPECT_EQ(jux::test::ReadPixel(bar.x, bar.top + bar.arrow + 2), trackEnd);
    EXPECT_EQ(jux::test::ReadPixel(bar.x, bar.bottom - bar.arrow - 2), thumbTop);
    jux::test::SaveScreenshot("scrollbar.png");

    // Hiding the bar gives its width to the client area.
    RECT before, after;
    GetClientRect(list, &before);
    ShowScrollBar(list, SB_VERT, FALSE);
    GetClientRect(list, &after);
    EXPECT_EQ(after.right - before.right, GetSystemMetrics(SM_CXVSCROLL));
    // Counts from SetUp on, so this also shows that moving the position sent no WM_SIZE.
    EXPECT_EQ(MessageLog::Get().Of(WM_SIZE, list).size(), 1u);
}

TEST_F(ScrollBarTest, BarShowsOnlyWhileThereIsSomethingToScroll) {
    RECT withBar, without;
    GetClientRect(list, &withBar);
    // The order matters, as each case starts from the state the one before it left. The bar is
    // hidden, shown, hidden, shown, kept and hidden again, so in the fifth case no size message
    // may come.
    struct Case {
        int min, max, page;
        UINT extra;
        bool shown;
    } cases[] = {
        {0, 5, 10, 0, false},                   // everything fits
        {0, 99, 10, 0, true},                   // more than a page
        {0, 0, 0, 0, false},                    // no range
        {0, 99, 10, 0, true},
        {0, 9, 10, SIF_DISABLENOSCROLL, true},  // kept, without a thumb
        {0, 9, 10, 0, false},
    };
    for (const Case& c : cases) {
        MessageLog::Get().Clear();
        // The WS_VSCROLL style bit tells whether the bar is there; SetScrollInfo itself sets and
        // clears it.
        bool before = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | c.extra, c.min, c.max, static_cast<UINT>(c.page), 0, 0};
        SetScrollInfo(list, SB_VERT, &si, TRUE);
        bool shown = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(shown, c.shown) << c.max << " " << c.page;
        auto sizes = MessageLog::Get().Of(WM_SIZE, list);
        EXPECT_EQ(sizes.size(), before != shown ? 1u : 0u) << c.max << " " << c.page;
        // The window hears of it as of a frame change.
        EXPECT_EQ(MessageLog::Get().Of(WM_WINDOWPOSCHANGED, list).size(), before != shown ? 1u : 0u);
    }
    // The last case hid the bar, so this rectangle is wider than the first by exactly the bar's
    // width.
    GetClientRect(list, &without);
    EXPECT_EQ(without.right - withBar.right, GetSystemMetrics(SM_CXVSCROLL));
}
