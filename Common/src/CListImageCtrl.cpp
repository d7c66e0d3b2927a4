/*
 * Arranges a number of equally sized cells in a grid that scrolls vertically, and tracks which one
 * is selected. InitGrid derives columns and rows from the client area and sets up the scroll bar;
 * GetImageRect and HitTest then convert between cell index and pixels with those figures and the
 * current scroll position. A resize lays the grid out again, while scrolling only places the cells
 * anew. Painting and placing walk the cells and hand each rectangle to RedrawImage or LayoutItem.
 */
#include "CListImageCtrl.h"

#include "ImageGridSupport.h"

using namespace jux::grid;

CListImageCtrl::CListImageCtrl(HINSTANCE instance, HWND parent, int count, int cellWidth, int cellHeight, int hGap,
                               int vGap)
    : CScrollWnd(instance, parent, 10),
      m_count(count < 0 ? 0 : count),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_hGap(hGap),
      m_vGap(vGap) {}

CListImageCtrl::~CListImageCtrl() = default;

int CListImageCtrl::Create(DWORD style, const RECT& rect) { return CScrollWnd::Create(style, rect); }

int CListImageCtrl::SetSelectImage(int index) {
    // An index out of range selects the first cell instead of the nearest one: with 5 cells, both
    // 7 and -1 give 0. An empty grid has no selection, which is -1.
    m_selected = m_count == 0 ? -1 : (index < 0 || index >= m_count ? 0 : index);
    SynchronizeSelectImage();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return m_selected;
}

void CListImageCtrl::OnCreate() {
    CScrollWnd::OnCreate();
    InitGrid();
}

void CListImageCtrl::OnWindowPosChanged(WINDOWPOS* pos) {
    // A move without a change of size leaves columns and rows valid, so only a resize starts a new
    // layout.
    if (pos && !(pos->flags & SWP_NOSIZE)) {
        InitGrid();
    }
}

void CListImageCtrl::OnScroll() { ReLayoutItems(); }

void CListImageCtrl::RedrawImage(int, const RECT&, CJuxDrawContext*) {}
void CListImageCtrl::LayoutItem(int, const RECT&) {}

void CListImageCtrl::InitGrid() {
    // Showing or hiding the scroll bar below reports a new frame; the layout
    // made here already accounts for it.
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    // The position is read before the next call resets it to 0. Clearing the range also takes the
    // bar away, so the client area is measured at its full width.
    int remembered = GetScrollPos();
    SetScrollInfo(0, 0, 0, 0);

    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The 2 is a border of one pixel on either side; GetImageRect and HitTest apply the same
    // offset of 1.
    int width = client.right - client.left - 2;
    int height = client.bottom - client.top - 2;
    // A cell of no size still takes a step of one pixel; a window narrower
    // than one cell still gets one column.
    int columnStep = m_cellWidth + m_hGap > 0 ? m_cellWidth + m_hGap : 1;
    int rowStep = m_cellHeight + m_vGap > 0 ? m_cellHeight + m_vGap : 1;
    // The last column needs no gap after it, so one gap is added to the width before dividing.
    // Width 100 with cells of 30 and gaps of 5 gives 105 / 35 = 3 columns.
    auto columnsFor = [&](int w) {
        int n = (w + m_hGap) / columnStep;
        return n < 1 ? 1 : n;
    };
    m_columns = columnsFor(width);
    // Rounds up so that a partly filled row counts: 10 cells in 4 columns give 13 / 4 = 3 rows.
    m_rows = (m_count + m_columns - 1) / m_columns;
    int visibleRows = (height + m_vGap) / rowStep;
    if (m_rows > visibleRows) {
        // The bar takes its width from the cells, so the columns are counted again, and fewer
        // columns can mean more rows.
        m_columns = columnsFor(width - GetSystemMetrics(SM_CXVSCROLL));
        m_rows = (m_count + m_columns - 1) / m_columns;
        SetScrollTic(rowStep);
        SetScrollInfo(0, m_rows * rowStep - m_vGap, client.bottom - client.top, remembered);
    }
    m_inLayout = false;
    ReLayoutItems();
    SynchronizeSelectImage();
}

bool CListImageCtrl::GetImageRect(int index, RECT* rect) const {
    if (index < 0 || index >= m_count || m_columns < 1) {
        return false;
    }
    // With 4 columns, index 9 falls in row 2, column 1.
    int row = index / m_columns;
    int column = index - row * m_columns;
    rect->left = column * (m_cellWidth + m_hGap) + 1;
    rect->right = rect->left + m_cellWidth;
    // The result is in client coordinates: a cell scrolled off the top gets a negative top, and
    // the call still returns true.
    rect->top = row * (m_cellHeight + m_vGap) - GetScrollPos() + 1;
    rect->bottom = rect->top + m_cellHeight;
    return true;
}

int CListImageCtrl::HitTest(int x, int y) const {
    int columnStep = m_cellWidth + m_hGap;
    int rowStep = m_cellHeight + m_vGap;
    if (m_columns < 1 || columnStep <= 0 || rowStep <= 0) {
        return -1;
    }
    // Cells start at pixel 1, so 0 lies on the border. The gap after the last column is outside
    // the grid too.
    if (x <= 0 || x > m_columns * columnStep - m_hGap || y <= 0) {
        return -1;
    }
    // Undoes the scroll offset and the border that GetImageRect applies, giving a position within
    // the whole content.
    int contentY = y - 1 + GetScrollPos();
    int contentX = x - 1;
    int row = contentY / rowStep;
    int column = contentX / columnStep;
    if (row >= m_rows || column >= m_columns) {
        return -1;
    }
    if (contentY - row * rowStep > m_cellHeight || contentX - column * columnStep > m_cellWidth) {
        return -1;
    }
    int index = row * m_columns + column;
    // The last row may be partly filled: with 10 cells in 4 columns, row 2, column 3 gives index
    // 11, which is no cell.
    return index < m_count ? index : -1;
}

void CListImageCtrl::OnPaint(CJuxDrawContext* context) {
    PaintCells(context->hdc, m_count, m_selected, RectGetter(),
               [&](int index, const RECT& cell) { RedrawImage(index, cell, context); });
}

void CListImageCtrl::ReLayoutItems() {
    LayoutCells(m_count, RectGetter(), [this](int index, const RECT& cell) { LayoutItem(index, cell); });
}

void CListImageCtrl::SynchronizeSelectImage() { KeepInView(m_hWnd, m_selected, m_vGap, RectGetter()); }

// The cell an arrow key selects, or -1 when the key does not move.
int CListImageCtrl::NextForKey(UINT key) const {
    if (key == VK_LEFT) {
        return StepLeft(m_selected);
    }
    if (key == VK_RIGHT) {
        return StepRight(m_selected, m_count);
    }
    if (m_selected < 0 || m_columns < 1) {
        return -1;
    }
    if (key == VK_UP) {
        // Up from the first row goes to the first cell, whatever the column.
        return m_selected >= m_columns ? m_selected - m_columns : 0;
    }
    if (key == VK_DOWN) {
        bool lastRow = m_selected / m_columns >= m_rows - 1;
        // Down goes to the last cell when there is none directly below: with 10 cells in 4
        // columns, 7 would lead to 11 and so gives 9.
        return lastRow || m_selected + m_columns >= m_count ? m_count - 1 : m_selected + m_columns;
    }
    return -1;
}

LRESULT CListImageCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleInput(
            m_hWnd, GetParent(), m_selected, message, wParam, lParam, [this](UINT key) { return NextForKey(key); },
            [this](int x, int y) { return HitTest(x, y); }, [this] { SynchronizeSelectImage(); }, &result)) {
        return result;
    }
    return CScrollWnd::OnMessage(message, wParam, lParam);
}
