/*
 * Stands for a picture inside the text that a separate window shows; the box itself only paints
 * the highlight and answers for selection and caret. It counts as one unit, selected whole or not
 * at all, with the caret before it (m_cursor 0), after it (1) or absent (-1). Layout changes only
 * m_rect, and MoveWindowTo later brings the window to that place in view coordinates.
 */
#include "CLayoutImage.h"

#include <cstdlib>

#include "CAnimatedImageWnd.h"
#include "ColorScheme.h"
#include "LayoutMetrics.h"

CLayoutImage::CLayoutImage(const RECT& rect, ILayoutHost* host, const WCHAR* text, int start, int len,
                           CAnimatedImageWnd* window)
    : CLayoutBox(rect, host, text, start, len, nullptr), m_window(window)
{
    // The window follows at the next MoveWindowTo: a layout moves runs several
    // times before they settle, and the window's place is in view coordinates.
}

void CLayoutImage::PlaceWindow(int x, int y)
{
    if (m_window)
        m_window->Place(x, y);
}


void CLayoutImage::MoveWindowTo(int scroll)
{
    // A window out of sight above or below the view that stays out of sight
    // need not follow every scroll.
    const int y = m_rect.top - scroll + 1;
    const int height = m_rect.bottom - m_rect.top;
    const int view = m_host->GetViewHeight();
    auto hidden = [&](int top) { return top + height <= 0 || top >= view; };
    // The move is skipped only if both the new and the present place are hidden, so a window
    // leaving the view is still moved out once. With a view 300 high, a scroll of 100 and a top of
    // 500, y is 401 and hidden.
    if (m_window && hidden(y) && hidden(m_window->GetPlace().y))
        return;
    PlaceWindow(m_rect.left + 1, y);
}

void CLayoutImage::Draw(HDC& dc, int scroll)
{
    if (!m_selected)
        return;
    HBRUSH brush = CreateSolidBrush(m_host->GetColor(SchemeColor::Highlighting));
    RECT area{m_rect.left, m_rect.top - scroll, m_rect.right, m_rect.bottom - scroll + 1};
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

void CLayoutImage::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    m_selected = 0;
    POINT u, l;
    Layout::OrderPoints(from, to, u, l);
    if (l.y < m_rect.top || u.y >= m_rect.bottom)
        return;
    const bool lowerOn = l.y < m_rect.bottom;
    // A range from above must reach Mid() or go on below the row, one within the row must enclose
    // Mid(), and one that starts here and ends below must start at or before it.
    if (u.y < m_rect.top)
        m_selected = !lowerOn || l.x >= Mid();
    else if (lowerOn)
        m_selected = (u.x < l.x ? u.x : l.x) <= Mid() && Mid() <= (u.x < l.x ? l.x : u.x);
    else
        m_selected = u.x <= Mid();
}

bool CLayoutImage::SelectRange(int first, int last, HDC& dc)
{
    // Both ends are inclusive: a start of 5 and a length of 2 need a range that covers 5 and 6.
    m_selected = first <= m_start && last >= m_start + m_len - 1;
    return m_selected != 0;
}

void CLayoutImage::AppendSelectedText(std::u16string& buffer)
{
    if (m_selected)
        buffer.append(reinterpret_cast<const char16_t*>(m_text + m_start), m_len);
}

int CLayoutImage::CaretTop()
{
    const int v = std::abs(m_host->GetOptions().textFontHeight);
    // Scales the font height from 96 dpi, with 48 added to round to the nearest: 15 at 120 dpi is
    // 18.75 and becomes 19.
    return m_rect.bottom - (v * g_HIDPI_LogPixelsY + 48) / 96;
}

POINT& CLayoutImage::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    if (pt.y <= m_rect.bottom && pt.x <= Mid()) {
        m_cursor = 0;
        return Answer(result, m_rect.left, CaretTop());
    }
    m_cursor = 1;
    return Answer(result, m_rect.right, CaretTop());
}

POINT& CLayoutImage::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_cursor == -1)
        return Answer(result, -1, -1);
    const int y = CaretTop();
    switch (move) {
    case LayoutMove::Current:
        return Answer(result, m_cursor ? m_rect.right : m_rect.left, y);
    case LayoutMove::Right:
        if (m_cursor == 0) {
            m_cursor = 1;
            return Answer(result, m_rect.right, y);
        }
        m_cursor = -1;
        return Answer(result, m_rect.left, -1);
    case LayoutMove::Left:
        if (m_cursor == 1) {
            m_cursor = 0;
            return Answer(result, m_rect.left, y);
        }
        m_cursor = -1;
        return Answer(result, -1, y);
    default:
        return Answer(result, m_rect.left, y);
    }
}
