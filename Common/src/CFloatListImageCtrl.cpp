/*
 * Lays out differently sized cells left to right in rows that wrap at the client width, and
 * scrolls, paints, selects and hit-tests them. Cells are kept in content coordinates: the scroll
 * position is subtracted when a rectangle is handed out and added when a point is tested. Cells
 * and row starts are rebuilt together from the stored sizes when an item is added or the window
 * size changes, and the items are then laid out again. Key steps and hit tests rely on the cells
 * of a row sharing one top and bottom.
 */
#include "CFloatListImageCtrl.h"

#include "ImageGridSupport.h"

using namespace jux::grid;

CFloatListImageCtrl::CFloatListImageCtrl(HINSTANCE instance, HWND parent, int hGap, int vGap)
    : CScrollWnd(instance, parent, 20), m_hGap(hGap), m_vGap(vGap), m_cells(10), m_rowStarts(10), m_sizes(10) {}

CFloatListImageCtrl::~CFloatListImageCtrl() = default;

int CFloatListImageCtrl::Create(DWORD style, const RECT& rect) { return CScrollWnd::Create(style, rect); }

int CFloatListImageCtrl::SetSelectImage(int index) {
    int count = m_cells.Count();
    // With no cells the selection is -1; otherwise an index out of range falls back to the first
    // cell, so 7 among 5 cells selects 0.
    m_selected = count == 0 ? -1 : (index < 0 || index >= count ? 0 : index);
    SynchronizeSelectImage();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return m_selected;
}

void CFloatListImageCtrl::RedrawImage(int, const RECT&, CJuxDrawContext*) {}
void CFloatListImageCtrl::LayoutItem(int, const RECT&) {}

// Puts cell `index` after the cells before it, in a client `clientWidth` wide.
void CFloatListImageCtrl::Place(int index, int width, int height, int clientWidth) {
    RECT cell{};
    if (index == 0) {
        cell = RECT{m_hGap + 1, m_vGap + 1, m_hGap + 1 + width, m_vGap + 1 + height};
        m_rowStarts.Append(0);
    } else {
        const RECT prev = m_cells[index - 1];
        // Only the left gap and the width must fit: with a gap of 4 and a client of 120, 50-wide
        // cells span 5 to 55 and 59 to 109, and a third would reach 163, so it wraps.
        if (prev.right + m_hGap + width <= clientWidth) {
            cell = RECT{prev.right + m_hGap, prev.top, prev.right + m_hGap + width, prev.bottom};
            if (prev.top + height > prev.bottom) {
                cell.bottom = prev.top + height;
                // A taller cell stretches the whole row, so that the next row, placed below the
                // previous cell's bottom, clears every cell above it.
                for (int i = m_rowStarts.Last(); i < index; ++i) {
                    m_cells[i].bottom = cell.bottom;
                }
            }
        } else {
            int top = prev.bottom + m_vGap;
            cell = RECT{m_hGap + 1, top, m_hGap + 1 + width, top + height};
            m_rowStarts.Append(index);
        }
    }
    m_cells.Append(cell);
}

void CFloatListImageCtrl::AddItem(int width, int height) {
    m_sizes.Append(SIZE{width, height});
    // The whole flow is redone at position 0, so adding an item scrolls back to the top.
    FlowWithRange(0);
}

void CFloatListImageCtrl::RecalculateCells() {
    m_cells.RemoveAll();
    m_rowStarts.RemoveAll();
    int clientWidth = GetClientWidth();
    for (int i = 0; i < m_sizes.Count(); ++i) {
        Place(i, m_sizes[i].cx, m_sizes[i].cy, clientWidth);
    }
}

// Flows every cell and sets the scroll range with position `pos`. When that
// shows or hides the scroll bar (which reports a new frame, ignored while
// here), the cells flow once more in the width that is left.
void CFloatListImageCtrl::FlowWithRange(int pos) {
    m_inLayout = true;
    int clientWidth = GetClientWidth();
    RecalculateCells();
    // Last() needs a cell, which both callers ensure: one has just appended a size, the other
    // checks the count.
    SetScrollInfo(0, m_cells.Last().bottom + m_vGap, GetClientHeight(), pos);
    if (GetClientWidth() != clientWidth) {
        RecalculateCells();
        SetScrollInfo(0, m_cells.Last().bottom + m_vGap, GetClientHeight(), pos);
    }
    m_inLayout = false;
    ReLayoutItems();
}

void CFloatListImageCtrl::OnWindowPosChanged(WINDOWPOS* pos) {
    if (pos && !(pos->flags & SWP_NOSIZE) && m_sizes.Count() > 0 && !m_inLayout) {
        FlowWithRange(GetScrollPos());
    }
}

void CFloatListImageCtrl::OnScroll() { ReLayoutItems(); }

bool CFloatListImageCtrl::GetImageRect(int index, RECT* rect) const {
    if (index < 0 || index >= m_cells.Count()) {
        return false;
    }
    *rect = m_cells[index];
    int pos = GetScrollPos();
    rect->top -= pos;
    rect->bottom -= pos;
    return true;
}

int CFloatListImageCtrl::RowOf(int index) const {
    int row = 0;
    while (row + 1 < m_rowStarts.Count() && m_rowStarts[row + 1] <= index) {
        ++row;
    }
    return row;
}

// One past the last cell of `row`.
int CFloatListImageCtrl::RowEnd(int row) const {
    return row + 1 < m_rowStarts.Count() ? m_rowStarts[row + 1] : m_cells.Count();
}

// The last cell of `row` whose left edge is at or left of `left`.
int CFloatListImageCtrl::ClosestInRow(int row, int left) const {
    int found = m_rowStarts[row];
    for (int i = m_rowStarts[row]; i < RowEnd(row); ++i) {
        // Left edges grow along a row, so the last match is the nearest from the left; if none
        // matches, the row's first cell stands.
        if (m_cells[i].left <= left) {
            found = i;
        }
    }
    return found;
}

int CFloatListImageCtrl::HitTest(int x, int y) const {
    if (x < 0 || x >= GetClientWidth() || y < 0) {
        return -1;
    }
    int contentY = y + GetScrollPos();
    for (int row = 0; row < m_rowStarts.Count(); ++row) {
        int first = m_rowStarts[row];
        // The first row ending at or below the point is taken, so the gap above a row counts as
        // part of it; the test of the right edge does the same for the gap left of a cell.
        if (m_cells[first].bottom < contentY) {
            continue;
        }
        for (int i = first; i < RowEnd(row); ++i) {
            if (m_cells[i].right >= x) {
                return i;
            }
        }
        return -1;
    }
    return -1;
}

void CFloatListImageCtrl::OnPaint(CJuxDrawContext* context) {
    PaintCells(context->hdc, m_cells.Count(), m_selected, RectGetter(),
               [&](int index, const RECT& cell) { RedrawImage(index, cell, context); });
}

void CFloatListImageCtrl::ReLayoutItems() {
    LayoutCells(m_cells.Count(), RectGetter(), [this](int index, const RECT& cell) { LayoutItem(index, cell); });
}

void CFloatListImageCtrl::SynchronizeSelectImage() { KeepInView(m_hWnd, m_selected, m_vGap, RectGetter()); }

int CFloatListImageCtrl::NextForKey(UINT key) const {
    int count = m_cells.Count();
    if (key == VK_LEFT) {
        return StepLeft(m_selected);
    }
    if (key == VK_RIGHT) {
        return StepRight(m_selected, count);
    }
    if (m_selected < 0 || m_selected >= count) {
        return -1;
    }
    int row = RowOf(m_selected);
    int left = m_cells[m_selected].left;
    // Up in the first row goes to the first cell and Down in the last row to the last one;
    // elsewhere the left edge decides the cell in the neighbouring row.
    if (key == VK_UP) {
        return row == 0 ? 0 : ClosestInRow(row - 1, left);
    }
    if (key == VK_DOWN) {
        return row == m_rowStarts.Count() - 1 ? count - 1 : ClosestInRow(row + 1, left);
    }
    return -1;
}

LRESULT CFloatListImageCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleInput(
            m_hWnd, GetParent(), m_selected, message, wParam, lParam, [this](UINT key) { return NextForKey(key); },
            [this](int x, int y) { return HitTest(x, y); }, [this] { SynchronizeSelectImage(); }, &result)) {
        return result;
    }
    return CScrollWnd::OnMessage(message, wParam, lParam);
}
