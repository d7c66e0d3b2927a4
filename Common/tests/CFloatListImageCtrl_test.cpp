/*
 * Checks how CFloatListImageCtrl flows cells into rows and answers arrow keys, taps and scrolling.
 * TestFlow opens up protected members and records the rectangle given to each cell, while FlowGrid
 * creates the control inside a parent window and sends it input. Expected positions are client
 * coordinates, worked out from the cell sizes and a gap of 4.
 */
#include <map>
#include <utility>

#include "CFloatListImageCtrl.h"
#include "WindowTestSupport.h"

namespace {

class TestFlow : public CFloatListImageCtrl {
public:
    explicit TestFlow(HWND parent, int gap = 4) : CFloatListImageCtrl(nullptr, parent, gap, gap) {}
    using CFloatListImageCtrl::AddItem;
    using CFloatListImageCtrl::GetRowCount;
    using CFloatListImageCtrl::GetScrollMaxRange;
    using CFloatListImageCtrl::GetScrollPos;

    // Holds the latest rectangle for each index; a new layout overwrites the old one.
    std::map<int, RECT> laidOut;

protected:
    void LayoutItem(int index, const RECT& cell) override { laidOut[index] = cell; }
};

class FlowGrid : public ParentWindowTest {
protected:
    // Client area exactly width x height pixels.
    std::unique_ptr<TestFlow> Make(int width, int height, std::initializer_list<std::pair<int, int>> cells) {
        auto flow = std::make_unique<TestFlow>(m_parent);
        // The window is made 2 pixels larger each way than the client area asked for.
        EXPECT_EQ(flow->Create(WS_VISIBLE, RECT{0, 0, width + 2, height + 2}), 1);
        for (auto [w, h] : cells) {
            flow->AddItem(w, h);
        }
        jux::test::RunUntilIdle();
        return flow;
    }
    void TapClient(HWND hwnd, int x, int y) {
        POINT p{x, y};
        // Tap takes screen coordinates, while the cases are written in client ones.
        ClientToScreen(hwnd, &p);
        jux::test::Tap(p.x, p.y);
        jux::test::RunUntilIdle();
    }
    void ExpectRect(const RECT& r, int left, int top, int right, int bottom) {
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        EXPECT_EQ(r.right, right);
        EXPECT_EQ(r.bottom, bottom);
    }
};

TEST_F(FlowGrid, CellsWrapIntoRowsAsTallAsTheirTallestCell) {
    // The first cell starts at 5 and the second at 45 + 4 = 49. The third would run from 93 to
    // 153, past the width of 100, so it wraps to top 35 + 4 = 39.
    auto flow = Make(100, 300, {{40, 20}, {40, 30}, {60, 10}});
    EXPECT_EQ(flow->GetRowCount(), 2);
    ExpectRect(flow->laidOut[0], 5, 5, 45, 35);  // stretched to the 30-high neighbour
    ExpectRect(flow->laidOut[1], 49, 5, 89, 35);
    ExpectRect(flow->laidOut[2], 5, 39, 65, 49);
    EXPECT_EQ(flow->GetScrollMaxRange(), 49 + 4);

    // Wider: one row; narrower than any cell: one cell a row, nothing lost.
    flow->Resize(300, 302);
    EXPECT_EQ(flow->GetRowCount(), 1);
    ExpectRect(flow->laidOut[2], 93, 5, 153, 35);
    flow->Resize(12, 302);
    EXPECT_EQ(flow->GetRowCount(), 3);
    // Each row now has its own height: the first ends at 5 + 20 = 25, so the second runs from 29
    // to 59.
    ExpectRect(flow->laidOut[1], 5, 29, 45, 59);
}


// Row 0: lefts 5, 39, 73; row 1: lefts 5, 59.
TEST_F(FlowGrid, ArrowKeysFollowTheRows) {
    const struct {
        int from;
        UINT key;
        int to;
    } cases[] = {
        {1, VK_DOWN, 3},  // left 39 lies between 5 and 59: the left one
        {2, VK_DOWN, 4},  {4, VK_UP, 1},    {3, VK_UP, 0},   {1, VK_UP, 0},   {3, VK_DOWN, 4},
        {4, VK_RIGHT, 4}, {0, VK_LEFT, 0},  {2, VK_RIGHT, 3}, {-1, VK_RIGHT, 0}, {-1, VK_DOWN, -1},
    };
    for (const auto& c : cases) {
        // A fresh control for each case, so no selection carries over. The third cell ends at 103,
        // so the fourth, 50 wide, starts row 1.
        auto flow = Make(110, 300, {{30, 20}, {30, 20}, {30, 20}, {50, 20}, {50, 20}});
        ASSERT_EQ(flow->GetRowCount(), 2);
        if (c.from >= 0) {
            flow->SetSelectImage(c.from);
        }
        SetFocus(*flow);
        // Drops notices from the setup, so that only those caused by the key are counted.
        Notices().clear();
        jux::test::PressKey(c.key);
        jux::test::RunUntilIdle();
        EXPECT_EQ(flow->GetSelectImage(), c.to) << c.from << " key " << c.key;
        // A key that leaves the selection where it was must send no notice.
        EXPECT_EQ(NoticesOf(WM_LISTIMAGE_SELCHANGE).size(), c.to != c.from ? 1u : 0u) << c.from << " key " << c.key;
    }
}

TEST_F(FlowGrid, TapsHitTheCellAfterAGapAndNothingBeyondTheRow) {
    auto flow = Make(110, 300, {{30, 20}, {30, 20}, {30, 20}, {50, 20}, {50, 20}});
    const struct {
        int x, y, hit;
    } cases[] = {
        {10, 10, 0}, {37, 10, 1},   // gap before cell 1
        {60, 2, 1},                 // above the first row: cell 1 (right 69)
        {107, 10, -1},              // right of the last cell of row 0
        {20, 37, 3},                // gap above row 1
        {70, 40, 4}, {20, 80, -1},  // below every row
    };
    for (const auto& c : cases) {
        // No case expects cell 2, so a tap that changed nothing would show.
        flow->SetSelectImage(2);
        Notices().clear();
        TapClient(*flow, c.x, c.y);
        EXPECT_EQ(flow->GetSelectImage(), c.hit) << c.x << "," << c.y;
        auto activations = NoticesOf(WM_LISTIMAGE_ACTIVATE);
        // A miss clears the selection but activates nothing.
        ASSERT_EQ(activations.size(), c.hit >= 0 ? 1u : 0u);
        if (c.hit >= 0) {
            EXPECT_EQ(activations[0].lParam, c.hit);
        }
    }
}

TEST_F(FlowGrid, AddItemReturnsToTheTopAndSelectionScrollsIntoView) {
    auto flow = Make(100, 60, {});
    for (int i = 0; i < 12; ++i) {
        flow->AddItem(40, 30);  // two a row, six rows
    }
    EXPECT_GT(flow->GetScrollMaxRange(), 60);
    flow->SetSelectImage(9);
    int pos = flow->GetScrollPos();
    EXPECT_GT(pos, 0);
    // The recorded rectangles already include the scroll offset, so they compare directly with the
    // client area.
    EXPECT_GE(flow->laidOut[9].top, 0);
    EXPECT_LE(flow->laidOut[9].bottom, flow->GetClientHeight());
    // A negative index selects the first cell.
    EXPECT_EQ(flow->SetSelectImage(-5), 0);
    EXPECT_EQ(flow->GetScrollPos(), 1);  // the first row's top less one gap
    // Content top 5 less scroll position 1.
    EXPECT_EQ(flow->laidOut[0].top, 4);
    flow->SetSelectImage(9);
    // Adding a cell scrolls back to 0 even though cell 9 was in view, so cell 0 is at 5 again.
    flow->AddItem(40, 30);
    EXPECT_EQ(flow->GetScrollPos(), 0);
    EXPECT_EQ(flow->laidOut[0].top, 5);
    // The scroll bar took its width: every cell still fits beside it.
    for (auto& [index, cell] : flow->laidOut) {
        EXPECT_LE(cell.right, flow->GetClientWidth()) << index;
    }
}

}  // namespace
