/*
 * Lays out and paints a one-pixel-high dashed rule: Layout stores the inset line and cuts the
 * caller's rect to that height, and Draw strokes the stored line, moved up by scroll.
 */
#include "CLayoutSeparator.h"

#include "ColorScheme.h"
#include "LayoutMetrics.h"

RECT& CLayoutSeparator::Layout(RECT& rect)
{
    const int inset = Layout::ScaleX(10);
    m_rect = RECT{rect.left + inset, rect.top, rect.right - inset, rect.top + 1};
    rect.bottom = rect.top + 1;
    return rect;
}

void CLayoutSeparator::Draw(HDC& dc, int scroll)
{
    HPEN pen = CreatePen(PS_DASH, m_rect.bottom - m_rect.top, m_host->GetColor(SchemeColor::HistorySeparator));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, m_rect.left, m_rect.top - scroll, nullptr);
    LineTo(dc, m_rect.right, m_rect.top - scroll);
    // A pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}
