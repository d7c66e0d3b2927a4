// Runs at 192 dpi, and as common_CListImageCtrl_96dpi_test at 96 dpi: every
// size is given for 96 dpi and scaled, so the expected layouts are the same.
#include <map>
#include <string>

#include "CListImageCtrl.h"
#include "WindowTestSupport.h"

namespace {

// Gives each cell its own green value. 20 * index fits a byte up to index 12, and the grids here
// stop at index 9.
COLORREF CellColor(int index) { return RGB(200, 20 * index, 40); }

// Grid that opens the protected scroll and layout getters to the tests and records what the base
// class asks its items to do. The cells are filled with plain colours, so a pixel read from the
// screen tells which cell was drawn there.
class TestGrid : public CListImageCtrl {
public:
    TestGrid(HWND parent, int count, int cell, int gap)
        : CListImageCtrl(nullptr, parent, count, HIDPI_ScaleX(cell), HIDPI_ScaleY(cell), HIDPI_ScaleX(gap),
                         HIDPI_ScaleY(gap)) {}
    using CListImageCtrl::GetColumns;
    using CListImageCtrl::GetRows;
    using CListImageCtrl::GetScrollMaxRange;
    using CListImageCtrl::GetScrollPage;
    using CListImageCtrl::GetScrollPos;
    using CListImageCtrl::GetScrollTic;

    // The latest rectangle of each item, in client coordinates. Scrolling or resizing lays the
    // items out again and replaces them, so a copy taken earlier can be out of date.
    std::map<int, RECT> laidOut;
    // Counts drawn cells over all paints, not distinct items.
    int drawn = 0;

protected:
    void LayoutItem(int index, const RECT& cell) override { laidOut[index] = cell; }
    void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context) override {
        ++drawn;
        HBRUSH b = CreateSolidBrush(CellColor(index));
        FillRect(context->hdc, &cell, b);
        DeleteObject(b);
    }
};

class ImageGrid : public ParentWindowTest {
protected:
    // A grid whose client area is width x height (96-dpi sizes); the border
    // takes one pixel on each side.
    std::unique_ptr<TestGrid> Make(int count, int width, int height) {
        auto grid = std::make_unique<TestGrid>(m_parent, count, 32, 4);
        // The 2 for the border is added after scaling, because the border is one pixel wide at
        // either dpi.
        EXPECT_EQ(grid->Create(WS_VISIBLE, RECT{10, 10, 10 + S(width) + 2, 10 + S(height) + 2}), 1);
        jux::test::RunUntilIdle();
        return grid;
    }
    void TapClient(HWND hwnd, int x, int y) {
        // Taps are injected at screen positions, while the tests think in client coordinates.
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        jux::test::Tap(p.x, p.y);
        jux::test::RunUntilIdle();
    }
};

TEST_F(ImageGrid, LayoutWithAndWithoutScrollBar) {
    EXPECT_EQ(g_HIDPI_LogPixelsX, std::string(JUX_TEST_SCREEN).ends_with("@96") ? 96 : 192);
    // Inner width 148 (96 dpi): (148 + 4) / 36 = 4 columns, 3 rows, all visible.
    auto tall = Make(10, 150, 200);
    // Ten items in four columns fill three rows; their 3 * 36 - 4 = 104 fit into a height of 200,
    // so there is nothing to scroll.
    EXPECT_EQ(tall->GetColumns(), 4);
    EXPECT_EQ(tall->GetRows(), 3);
    EXPECT_EQ(tall->GetScrollMaxRange(), 0);
    EXPECT_EQ(tall->GetClientWidth(), S(150));  // no scroll bar
    // Item 5 is in column 1 of row 1. A step is cell plus gap, 32 + 4 = 36, and the added 1 is an
    // unscaled inset.
    EXPECT_EQ(tall->laidOut[5].left, S(36) + 1);
    EXPECT_EQ(tall->laidOut[5].top, S(36) + 1);
    EXPECT_EQ(tall->laidOut[5].right - tall->laidOut[5].left, S(32));

    // One visible row: the scroll bar's width costs a column.
    auto low = Make(10, 150, 60);
    // Four columns need (width + 4) to reach 144. The 152 available before falls below that once a
    // bar wider than 8 (at 96 dpi) is taken off, so three columns and four rows remain.
    EXPECT_EQ(low->GetColumns(), 3);
    EXPECT_EQ(low->GetRows(), 4);
    EXPECT_EQ(low->GetScrollTic(), S(36));
    // No gap follows the last row: 4 * 36 - 4 = 140 at 96 dpi.
    EXPECT_EQ(low->GetScrollMaxRange(), 4 * S(36) - S(4));
    EXPECT_EQ(low->GetScrollPage(), S(60));
    EXPECT_EQ(low->GetClientWidth(), S(150) - GetSystemMetrics(SM_CXVSCROLL));
    // With three columns, item 5 moves to column 5 % 3 = 2.
    EXPECT_EQ(low->laidOut[5].left, 2 * S(36) + 1);

    // Wider again: the layout follows the new size.
    low->Resize(S(300) + 2, S(200) + 2);
    // (298 + 4) / 36 gives 8 columns, so ten items need two rows and the scroll bar goes away
    // again.
    EXPECT_EQ(low->GetColumns(), 8);
    EXPECT_EQ(low->GetRows(), 2);
    EXPECT_EQ(low->GetScrollMaxRange(), 0);
}

TEST_F(ImageGrid, NarrowerThanOneCellStillHasOneColumn) {
    // Both widths are below one cell, and the column count must not drop to 0. With width 0 there
    // is no client area to hit, so the tap selects nothing.
    for (int width : {20, 0}) {
        auto grid = Make(3, width, 200);
        EXPECT_EQ(grid->GetColumns(), 1) << width;
        EXPECT_EQ(grid->GetRows(), 3) << width;
        TapClient(*grid, 1, 1);
        EXPECT_EQ(grid->GetSelectImage(), width ? 0 : -1);
    }
}

TEST_F(ImageGrid, ArrowKeysMoveTheSelectionAndNotify) {
    // The rows hold 0-3, 4-7 and 8-9. Up and Down move by 4 and are held inside the list: 2 - 4
    // ends at 0 and 8 + 4 at 9. Left and Right stop at the ends without wrapping. With nothing
    // selected, Right picks item 0, while Up and Down do nothing.
    const struct {
        int from;  // -1: nothing selected yet
        UINT key;
        int to;
    } cases[] = {
        {2, VK_UP, 0},    {6, VK_UP, 2},     {8, VK_DOWN, 9},  {5, VK_DOWN, 9},   {1, VK_DOWN, 5},
        {3, VK_LEFT, 2},  {0, VK_LEFT, 0},   {9, VK_RIGHT, 9}, {-1, VK_RIGHT, 0}, {-1, VK_UP, -1},
        {-1, VK_DOWN, -1}, {0, VK_UP, 0},
    };
    for (const auto& c : cases) {
        auto grid = Make(10, 150, 200);  // 4 columns, 3 rows
        if (c.from >= 0) {
            grid->SetSelectImage(c.from);
        }
        SetFocus(*grid);
        // Cleared after the set-up, so only notices caused by the key are counted.
        Notices().clear();
        jux::test::PressKey(c.key);
        jux::test::RunUntilIdle();
        EXPECT_EQ(grid->GetSelectImage(), c.to) << c.from << " key " << c.key;
        auto changes = NoticesOf(WM_LISTIMAGE_SELCHANGE);
        // A change sends exactly one notice, with the grid's window in wParam and the new index in
        // lParam. A key that leaves the selection where it was sends none.
        if (c.to != c.from) {
            ASSERT_EQ(changes.size(), 1u) << c.from << " key " << c.key;
            EXPECT_EQ(changes[0].wParam, reinterpret_cast<WPARAM>(static_cast<HWND>(*grid)));
            EXPECT_EQ(changes[0].lParam, c.to);
        } else {
            EXPECT_TRUE(changes.empty()) << c.from << " key " << c.key;
        }
        EXPECT_TRUE(NoticesOf(WM_LISTIMAGE_ACTIVATE).empty());
    }
}

TEST_F(ImageGrid, EnterActivatesOnlyASelection) {
    auto grid = Make(10, 150, 200);
    SetFocus(*grid);
    // An exact comparison: the grid asks its dialog for the arrow keys and for nothing else.
    EXPECT_EQ(SendMessageW(*grid, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(Notices().empty());
    grid->SetSelectImage(7);
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    auto activations = NoticesOf(WM_LISTIMAGE_ACTIVATE);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].lParam, 7);
    // Selecting from code sends no change notice; only user input does.
    EXPECT_TRUE(NoticesOf(WM_LISTIMAGE_SELCHANGE).empty());
}

TEST_F(ImageGrid, TapsOnCellsGapsAndEmptySpace) {
    auto grid = Make(10, 150, 200);
    const RECT cell6 = grid->laidOut[6];
    TapClient(*grid, cell6.left + 3, cell6.top + 3);
    EXPECT_EQ(grid->GetSelectImage(), 6);
    auto activations = NoticesOf(WM_LISTIMAGE_ACTIVATE);
    // One tap selects, activates and takes the focus.
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].lParam, 6);
    EXPECT_EQ(GetFocus(), static_cast<HWND>(*grid));

    const RECT cell0 = grid->laidOut[0];
    // All four points lie inside the client area. The third is where an item 10 would be, the
    // fourth where a fifth column would begin.
    const POINT misses[] = {
        {cell0.right + S(2), cell0.top + 3},                      // gap between cells 0 and 1
        {cell0.left + 3, cell0.bottom + S(2)},                    // gap between rows
        {grid->laidOut[9].right + S(4) + 3, grid->laidOut[9].top + 3},  // after the last cell
        {4 * S(36) + 1, cell0.top + 3},                           // right of the last column
    };
    for (const POINT& p : misses) {
        // Selected anew for each point, since the miss before it has cleared the selection.
        // Clearing sends no notice either.
        grid->SetSelectImage(6);
        Notices().clear();
        TapClient(*grid, p.x, p.y);
        EXPECT_EQ(grid->GetSelectImage(), -1) << p.x << "," << p.y;
        EXPECT_TRUE(Notices().empty());
    }
}

TEST_F(ImageGrid, SelectionIsKeptInView) {
    auto grid = Make(10, 150, 60);  // 3 columns, 4 rows, one row visible
    // An index below 0 or equal to the count is refused with 0; an accepted one is returned.
    EXPECT_EQ(grid->SetSelectImage(-5), 0);
    EXPECT_EQ(grid->SetSelectImage(10), 0);
    EXPECT_EQ(grid->SetSelectImage(4), 4);
    // Item 4 is in row 1, whose unscrolled top is 37 at 96 dpi. One gap is kept above it, so the
    // position is 37 - 4 = 33 and the cell shows up at 4.
    EXPECT_EQ(grid->GetScrollPos(), S(36) + 1 - S(4));  // its row at the top
    EXPECT_EQ(grid->laidOut[4].top, S(4));
    // Back to the first row: the position stops at 0, not wrapped around.
    grid->SetSelectImage(0);
    // The same sum for row 0 gives 1 - 4 = -3, which has to be held at 0.
    EXPECT_EQ(grid->GetScrollPos(), 0);
    SetFocus(*grid);
    jux::test::PressKey(VK_DOWN);
    jux::test::RunUntilIdle();
    // Down moves by the three columns. Row 1 ends at 69 at 96 dpi, below a view 60 high, so the
    // grid must scroll to show the whole cell.
    EXPECT_EQ(grid->GetSelectImage(), 3);
    EXPECT_GT(grid->GetScrollPos(), 0);
    EXPECT_GE(grid->laidOut[3].top, 0);
    EXPECT_LE(grid->laidOut[3].bottom, grid->GetClientHeight());
}

TEST_F(ImageGrid, PaintsCellsAndFramesTheSelection) {
    auto grid = Make(10, 150, 200);
    grid->SetSelectImage(5);
    jux::test::RunUntilIdle();
    // At least ten, because a cell may be painted more than once.
    EXPECT_GE(grid->drawn, 10);
    const RECT cell = grid->laidOut[5];
    // The frame lies just outside the cell. The right and bottom of a RECT are exclusive, so
    // corner is already one pixel past the cell, as frame is on the other side.
    POINT inside{cell.left + 2, cell.top + 2}, frame{cell.left - 1, cell.top - 1}, corner{cell.right, cell.bottom};
    ClientToScreen(*grid, &inside);
    ClientToScreen(*grid, &frame);
    ClientToScreen(*grid, &corner);
    auto argb = [](COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    EXPECT_EQ(jux::test::ReadPixel(inside.x, inside.y), argb(CellColor(5)));
    EXPECT_EQ(jux::test::ReadPixel(frame.x, frame.y), argb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(jux::test::ReadPixel(corner.x, corner.y), argb(GetSysColor(COLOR_HIGHLIGHT)));
}

}  // namespace
