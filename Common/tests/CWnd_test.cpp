/*
 * Drives CWnd and CScrollWnd through real windows and messages, from creation, stacking and
 * destruction to background painting and scrolling. ProbeWnd overrides the virtual hooks to count
 * calls and note what it saw, and makes some base members public for the tests. A test creates
 * probes under the fixture's m_parent, sends messages directly or lets RunUntilIdle work off the
 * queue, and then compares counters, window state or screen pixels. The painting tests use a small
 * pattern brush, so that a wrongly placed background shows.
 */
#include "CScrollWnd.h"
#include "WindowTestSupport.h"

namespace {

// Pattern of odd size so that any misalignment shows: colour of (x, y) is
// distinct for every x mod 5 and y mod 3.
constexpr int kPatW = 5;
constexpr int kPatH = 3;
// Red goes from 10 to 170 in steps of 40 and green is 20, 90 or 160. Pixel (7, 4) has remainders 2
// and 1, so red and green are both 90.
COLORREF PatternColor(int x, int y) { return RGB(40 * (x % kPatW) + 10, 70 * (y % kPatH) + 20, 0x80); }

// Draws a single 5 by 3 tile off-screen and makes a brush from it, which the caller must delete.
HBRUSH MakePatternBrush() {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Taken from the screen DC because a new memory DC starts with a monochrome bitmap, and one
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kPatW, kPatH);
    HGDIOBJ old = SelectObject(mem, bitmap);
    for (int y = 0; y < kPatH; ++y) {
        for (int x = 0; x < kPatW; ++x) {
            SetPixel(mem, x, y, PatternColor(x, y));
        }
    }
    // Putting the old bitmap back releases the new one from the DC, so that it can be deleted
    // later.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    HBRUSH brush = CreatePatternBrush(bitmap);
    // The brush does not depend on the bitmap once it has been created.
    DeleteObject(bitmap);
    return brush;
}

// COLORREF has red in its lowest byte, while the screen pixels compared here have it in bits 16 to
// 23 below a full alpha byte.
uint32_t Argb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class ProbeWnd : public CScrollWnd {
public:
    // The 10 given to the base is the length of one line step: in the scroll cases a line down
    // from 0 ends at 10.
    ProbeWnd(HWND parent, HBRUSH background = nullptr)
        : CScrollWnd(nullptr, parent, 10), m_background(background) {}
    using CScrollWnd::sWndProc;
    using CScrollWnd::SetScrollInfo;
    using CScrollWnd::GetScrollPos;
    // Naming CWnd::Create passes over the one in CScrollWnd, which adds a border; here the client
    // area is as large as the rectangle.
    int CreatePlain(const RECT& r) { return CWnd::Create(WS_VISIBLE, r); }

    int created = 0, destroyed = 0, sizeChanges = 0, paints = 0, scrolls = 0;
    std::vector<int> positionsSeen;
    DWORD paintDcType = 0;
    COLORREF cornerBeforePaint = 0;

protected:
    void OnCreate() override {
        CScrollWnd::OnCreate();
        ++created;
    }
    void OnDestroy() override { ++destroyed; }
    void OnChangeWindowSize() override { ++sizeChanges; }
    void OnPaint(CJuxDrawContext* c) override {
        ++paints;
        paintDcType = GetObjectType(c->hdc);
        // Read before anything is drawn, so it shows whether the background was already in place.
        cornerBeforePaint = GetPixel(c->hdc, 0, 0);
    }
    void OnScroll() override {
        ++scrolls;
        positionsSeen.push_back(GetScrollPos());
    }
    HBRUSH GetBkBrush() override { return m_background ? m_background : CScrollWnd::GetBkBrush(); }

private:
    HBRUSH m_background;
};

class WindowBase : public ParentWindowTest {};

TEST_F(WindowBase, CreateRegistersOneSharedClassAndFailsWithoutWindow) {
    ProbeWnd first(m_parent), second(m_parent);
    ASSERT_EQ(first.CreatePlain(RECT{0, 0, 50, 50}), 1);
    ASSERT_EQ(second.Create(WS_VISIBLE, RECT{50, 0, 100, 50}), 1);
    EXPECT_EQ(first.created, 1);  // OnCreate ran inside Create
    WCHAR name[32] = {};
    GetClassNameW(second, name, 32);
    EXPECT_EQ(std::u16string(name), u"Jux Wnd Class");
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(nullptr, CWnd::kClassName, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    // The scroll bar is there only while there is something to scroll.
    EXPECT_EQ(GetWindowLongW(second, GWL_STYLE) & (WS_CHILD | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
              WS_CHILD | WS_BORDER | WS_TABSTOP);
    second.SetScrollInfo(0, 199, 20);
    EXPECT_TRUE(GetWindowLongW(second, GWL_STYLE) & WS_VSCROLL);
    // Of the 50 pixels, the border takes one on each side, and the scroll bar takes its width from
    // the remaining 48.
    EXPECT_EQ(second.GetClientWidth(), 48 - GetSystemMetrics(SM_CXVSCROLL));

    // A child without a parent is refused: no window, and Create says so.
    ProbeWnd orphan(nullptr);
    EXPECT_EQ(orphan.CreatePlain(RECT{0, 0, 10, 10}), 0);
    EXPECT_EQ(static_cast<HWND>(orphan), nullptr);
}

TEST_F(WindowBase, MessagesBeforeCreateReachNoObject) {
    // This window was not made through CWnd and has no object attached, so the window procedure
    // has to answer 0 without one.
    HWND plain = CreateWindowExW(0, u"TestParent", u"", WS_CHILD, 0, 0, 10, 10, m_parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(ProbeWnd::sWndProc(plain, WM_ERASEBKGND, 0, 0), 0);
}

TEST_F(WindowBase, DestructionRunsOnDestroyAndParentDestructionLeavesNoDanglingHandle) {
    {
        ProbeWnd w(m_parent);
        ASSERT_EQ(w.CreatePlain(RECT{0, 0, 20, 20}), 1);
        HWND hwnd = w;
        // The window goes first and the object lives on: OnDestroy runs once and the stored handle
        // becomes null.
        DestroyWindow(hwnd);
        EXPECT_EQ(w.destroyed, 1);
        EXPECT_EQ(static_cast<HWND>(w), nullptr);
    }
    // Now the other order, where deleting the object must take its window along.
    auto* w = new ProbeWnd(m_parent);
    ASSERT_EQ(w->CreatePlain(RECT{0, 0, 20, 20}), 1);
    HWND hwnd = *w;
    delete w;
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowBase, ShowMoveResizeAndZOrder) {
    ProbeWnd a(m_parent), b(m_parent);
    ASSERT_EQ(a.CreatePlain(RECT{10, 20, 60, 70}), 1);
    ASSERT_EQ(b.CreatePlain(RECT{10, 20, 60, 70}), 1);  // b is on top
    a.Show(0);
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), static_cast<HWND>(b));
    // Showing also raises: GW_CHILD returns the topmost child, which was b until now.
    a.Show(1);
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), static_cast<HWND>(a));
    b.UpInZOrder();
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), static_cast<HWND>(b));

    a.Move(5, 6);
    a.Resize(30, 40);
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), static_cast<HWND>(b));  // Z order kept
    RECT r{};
    GetWindowRect(a, &r);
    // GetWindowRect answers in screen coordinates, so the parent's client origin is subtracted to
    // get positions within the parent.
    POINT origin{0, 0};
    ClientToScreen(m_parent, &origin);
    EXPECT_EQ(r.left - origin.x, 5);
    EXPECT_EQ(r.top - origin.y, 6);
    EXPECT_EQ(a.GetClientWidth(), 30);
    EXPECT_EQ(a.GetClientHeight(), 40);
    // The rectangle holds edges, not a size: 2 to 22 makes a height of 20.
    a.MoveAndResize(RECT{1, 2, 11, 22});
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left - origin.x, 1);
    EXPECT_EQ(r.bottom - r.top, 20);
}

TEST_F(WindowBase, SettingChangeReachesOnlyLayoutChanges) {
    ProbeWnd w(m_parent);
    ASSERT_EQ(w.CreatePlain(RECT{0, 0, 20, 20}), 1);
    const struct {
        WPARAM what;
        int calls;
    } cases[] = {{SETTINGCHANGE_RESET, 1}, {SPI_SETSIPINFO, 1}, {0, 0}, {SPI_GETWORKAREA, 0}, {0x3003, 0}};
    for (const auto& c : cases) {
        // Cleared for each case, so that calls made during creation or by an earlier case do not
        // count.
        w.sizeChanges = 0;
        EXPECT_EQ(SendMessageW(w, WM_SETTINGCHANGE, c.what, 0), 0);
        EXPECT_EQ(w.sizeChanges, c.calls) << "wParam " << c.what;
    }
}

// Two windows side by side with a pattern background: the pattern follows
// the screen, so it runs on across the seam without a jump.
TEST_F(WindowBase, DoubleBufferedPaintAlignsPatternAcrossWindows) {
    HBRUSH brush = MakePatternBrush();
    ProbeWnd left(m_parent, brush), right(m_parent, brush);
    // The windows touch at x = 40. The left one is 33 wide, not a multiple of 5, so a pattern
    // started afresh in each window would jump at the seam.
    ASSERT_EQ(left.CreatePlain(RECT{7, 11, 7 + 33, 11 + 40}), 1);
    ASSERT_EQ(right.CreatePlain(RECT{40, 11, 40 + 29, 11 + 40}), 1);
    // Paint messages must be worked off before counters or pixels mean anything.
    jux::test::RunUntilIdle();

    ASSERT_GE(left.paints, 1);
    EXPECT_EQ(left.paintDcType, static_cast<DWORD>(OBJ_MEMDC));  // drawn off-screen
    POINT leftOrigin = {0, 0};
    ClientToScreen(left, &leftOrigin);
    EXPECT_EQ(left.cornerBeforePaint, PatternColor(leftOrigin.x, leftOrigin.y));  // background first

    POINT seam = {0, 0};
    ClientToScreen(right, &seam);
    for (int dy = 0; dy < 6; ++dy) {
        // Four pixels on each side of the seam, over six rows, which is twice the pattern height.
        for (int dx = -4; dx < 4; ++dx) {
            int x = seam.x + dx, y = seam.y + dy;
            EXPECT_EQ(jux::test::ReadPixel(x, y), Argb(PatternColor(x, y))) << x << "," << y;
        }
    }
    DeleteObject(brush);
}

TEST_F(WindowBase, ControlColoursUseTheAlignedBackground) {
    HBRUSH brush = MakePatternBrush();
    ProbeWnd w(m_parent, brush);
    ASSERT_EQ(w.CreatePlain(RECT{0, 0, 100, 100}), 1);
    // The child sits at 13, 17 inside w, so a brush origin worked out from w instead of the child
    // would fail the checks below.
    HWND child = CreateWindowExW(0, u"TestParent", u"", WS_CHILD | WS_VISIBLE, 13, 17, 20, 20, w, nullptr, nullptr,
                                 nullptr);
    HDC dc = GetDC(child);
    EXPECT_EQ(SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)),
              reinterpret_cast<LRESULT>(brush));
    POINT origin{0, 0}, brushOrigin{};
    ClientToScreen(child, &origin);
    GetBrushOrgEx(dc, &brushOrigin);
    // Shifting the brush by minus the child's screen position puts the pattern's start at the
    // screen's corner, so it runs on from the window behind.
    EXPECT_EQ(brushOrigin.x, -origin.x);
    EXPECT_EQ(brushOrigin.y, -origin.y);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SendMessageW(w, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)), 0);
    ReleaseDC(child, dc);
    DeleteObject(brush);
}

// Range 0..199, page 50: positions run from 0 to 150.
TEST_F(WindowBase, VerticalScrollRequests) {
    ProbeWnd w(m_parent);
    // A height of 52 less the border leaves 50, the page size used below.
    ASSERT_EQ(w.Create(WS_VISIBLE, RECT{0, 0, 100, 52}), 1);
    // A row gives start, request, thumb position and expected end. The top position is 200 - 50 =
    // 150: a page down from 120 would reach 170 and stops at 150, and a line up from 5 stops at 0.
    // SB_ENDSCROLL moves nothing but still calls OnScroll.
    const struct {
        int from;
        WORD request;
        WORD thumb;
        int to;
    } cases[] = {
        {0, SB_LINEDOWN, 0, 10},        {20, SB_LINEUP, 0, 10},        {5, SB_LINEUP, 0, 0},
        {150, SB_LINEDOWN, 0, 150},     {0, SB_PAGEDOWN, 0, 50},       {120, SB_PAGEDOWN, 0, 150},
        {100, SB_PAGEUP, 0, 50},        {30, SB_THUMBPOSITION, 77, 77}, {0, SB_THUMBTRACK, 300, 150},
        {100, SB_TOP, 0, 0},            {0, SB_BOTTOM, 0, 150},        {40, SB_ENDSCROLL, 0, 40},
    };
    for (const auto& c : cases) {
        w.SetScrollInfo(0, 199, 50, c.from);
        // Setting the position may itself cause a repaint; left pending, it would satisfy the
        // update check below without the scroll request.
        jux::test::RunUntilIdle();
        w.scrolls = 0;
        w.positionsSeen.clear();
        EXPECT_EQ(SendMessageW(w, WM_VSCROLL, MAKEWPARAM(c.request, c.thumb), 0), 1);
        EXPECT_EQ(w.GetScrollPos(), c.to) << "request " << c.request << " from " << c.from;
        ASSERT_EQ(w.scrolls, 1);
        EXPECT_EQ(w.positionsSeen[0], c.to);  // already clamped inside OnScroll
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));  // repaint pending
    }
}

// A log far taller than 16 bits of pixels: dragging the thumb lands where the
// stylus is, not modulo 65,536.
TEST_F(WindowBase, ThumbDragInATallRangeLandsWhereTheStylusIs) {
    ProbeWnd w(m_parent);
    ASSERT_EQ(w.Create(WS_VISIBLE, RECT{0, 0, 100, 300}), 1);
    w.SetScrollInfo(0, 199999, 50, 0);
    jux::test::RunUntilIdle();
    RECT r{};
    GetWindowRect(w, &r);
    // The bar's width also serves as the height of its arrow button. The drag starts in the middle
    // of the bar, two pixels below the border and the upper arrow, where the thumb lies at
    // position 0.
    const int arrow = GetSystemMetrics(SM_CXVSCROLL);
    const int x = r.right - 1 - arrow / 2;
    const int thumb = r.top + 1 + arrow + 2;
    const int trackMiddle = (r.top + r.bottom) / 2;
    // Released far below the window, the thumb goes to its end: 200000 - 50 = 199950, too large
    // for the 16-bit position in a WM_VSCROLL message.
    jux::test::Drag(x, thumb, x, r.bottom + 200);
    jux::test::RunUntilIdle();
    EXPECT_EQ(w.GetScrollPos(), 199950);
    EXPECT_EQ(w.positionsSeen.back(), 199950);
    w.SetScrollInfo(0, 199999, 50, 0);
    jux::test::Drag(x, thumb, x, trackMiddle);
    jux::test::RunUntilIdle();
    // Half of 199950 is about 99975, and the bounds leave room for the grip point and rounding. A
    // position cut to 16 bits is at most 65535 and would fail.
    EXPECT_GT(w.GetScrollPos(), 85000);
    EXPECT_LT(w.GetScrollPos(), 115000);
}

}  // namespace
