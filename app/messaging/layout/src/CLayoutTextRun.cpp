/*
 * Paints, selects and hit-tests one stretch of text on a single line: m_len UTF-16 units of m_text
 * from m_start. SetSelection works from points and SelectRange from text indexes; both store an
 * inclusive range of absolute indexes plus its pixel edges, which Draw and AppendSelectedText then
 * use. HitTest places the cursor and MoveCursor steps it. m_cursor is the run-relative index of
 * the unit before the caret, -1 at the start and -2 once the cursor has left the run.
 */
#include "CLayoutTextRun.h"

#include "LayoutMetrics.h"
#include "ColorScheme.h"

using namespace Layout;

CLayoutTextRun::CLayoutTextRun(const RECT& rect, const WCHAR* text, int start, int len, ILayoutHost* host,
                               const int* widths)
    : CLayoutBox(rect, host, text, start, len, widths)
{
}

// A trailing line break belongs to the run but is not painted: "ab\r\n" has m_len 4 and gives 2, a
// lone "\n" gives 0.
int CLayoutTextRun::Visible() const
{
    if (m_len > 0 && m_text[m_start + m_len - 1] == u'\n')
        return m_len >= 2 && m_text[m_start + m_len - 2] == u'\r' ? m_len - 2 : m_len - 1;
    return m_len;
}

void CLayoutTextRun::DrawPart(HDC dc, int from, int to, int x, int top, bool selected, int scroll)
{
    // Can be less than from when the part lies inside the line break, hence the shown > from tests
    // below.
    const int shown = to < Visible() ? to : Visible();
    const int bottom = m_rect.bottom - scroll;
    if (selected) {
        const COLORREF text = m_host->GetColor(SchemeColor::HighlightText);
        const COLORREF oldBk = SetBkColor(dc, m_host->GetColor(SchemeColor::Highlighting));
        const COLORREF oldText = SetTextColor(dc, text);
        const int oldMode = SetBkMode(dc, OPAQUE);
        // The fill uses the stored selection edges, not the text width, so a selected line break
        // is highlighted even with no units to draw.
        RECT area{m_selLeft, top, m_selRight, bottom};
        ExtTextOutW(dc, x, top, ETO_OPAQUE, &area, m_text + m_start + from, shown > from ? shown - from : 0, nullptr);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
        Decorate(dc, m_selLeft, m_selRight, bottom, text);
        return;
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF color = PlainColor(dc);
    const COLORREF oldText = SetTextColor(dc, color);
    if (shown > from)
        ExtTextOutW(dc, x, top, 0, nullptr, m_text + m_start + from, shown - from, nullptr);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    Decorate(dc, x, x + W(to) - W(from), bottom, color);
}

void CLayoutTextRun::Draw(HDC& dc, int scroll)
{
    const int top = m_rect.top - scroll;
    if (!HasSelection()) {
        DrawPart(dc, 0, m_len, m_rect.left, top, false, scroll);
        return;
    }
    // Turns the inclusive absolute range into a half-open relative one: m_start 10 with selection
    // 12 to 14 gives a = 2, b = 5.
    const int a = m_selFirst - m_start;
    const int b = m_selLast - m_start + 1;
    if (a > 0)
        DrawPart(dc, 0, a, m_rect.left, top, false, scroll);
    DrawPart(dc, a, b, m_selLeft, top, true, scroll);
    if (b < m_len)
        DrawPart(dc, b, m_len, m_selRight, top, false, scroll);
}

// Steps by whole characters, so the result never splits one that takes several units. Gives m_len
// when no character qualifies.
int CLayoutTextRun::FirstAfter(int x) const
{
    for (int i = 0; i < m_len;) {
        const int u = UnitsAt(m_text + m_start, i, m_len);
        if (Mid(i, i + u) > x)
            return i;
        i += u;
    }
    return m_len;
}

// Exclusive end that pairs with FirstAfter: when both ends of a drag fall on the same side of one
// character's Mid, the two results are equal and SelectUnits selects nothing.
int CLayoutTextRun::EndBefore(int x) const
{
    int end = 0;
    for (int i = 0; i < m_len;) {
        const int u = UnitsAt(m_text + m_start, i, m_len);
        if (Mid(i, i + u) >= x)
            break;
        i += u;
        end = i;
    }
    return end;
}

void CLayoutTextRun::SelectUnits(int from, int to)
{
    if (from >= to)
        return;
    m_selFirst = m_start + from;
    m_selLast = m_start + to - 1;
    // At the run's ends the box edges are taken instead of the measured width, so the highlight
    // fills the box.
    m_selLeft = from == 0 ? m_rect.left : m_rect.left + W(from);
    m_selRight = to == m_len ? m_rect.right : m_rect.left + W(to);
}

void CLayoutTextRun::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    // Clearing first means each early return below leaves the run unselected.
    ClearSelection();
    POINT u, l;
    OrderPoints(from, to, u, l);
    if (l.y < m_rect.top || u.y >= m_rect.bottom)
        return;
    const bool upperAbove = u.y < m_rect.top;
    const bool lowerBelow = l.y >= m_rect.bottom;
    if (upperAbove && lowerBelow) {
        SelectUnits(0, m_len);
    } else if (upperAbove) {
        if (l.x >= m_rect.right)
            SelectUnits(0, m_len);
        else if (l.x > m_rect.left)
            SelectUnits(0, EndBefore(l.x));
    } else if (!lowerBelow) {
        // Both points are on this line, where their vertical order says nothing about left and
        // right, so they are ordered again by x.
        const POINT& p = u.x <= l.x ? u : l;
        const POINT& q = u.x <= l.x ? l : u;
        if (q.x <= m_rect.left || p.x >= m_rect.right)
            return;
        const int first = p.x <= m_rect.left ? 0 : FirstAfter(p.x);
        const int end = q.x >= m_rect.right ? m_len : EndBefore(q.x);
        SelectUnits(first, end);
    } else {
        if (u.x >= m_rect.right)
            return;
        SelectUnits(u.x <= m_rect.left ? 0 : FirstAfter(u.x), m_len);
    }
}

void CLayoutTextRun::ClearSelection()
{
    m_selFirst = m_selLast = -1;
    m_selLeft = m_selRight = -1;
}

// Takes inclusive absolute indexes and clips them to the run: with m_start 10 and m_len 5, 12 to
// 20 becomes a = 2, b = 4. Returns false, with the selection cleared, when they do not overlap.
bool CLayoutTextRun::SelectRange(int first, int last, HDC& dc)
{
    ClearSelection();
    if (first >= m_start + m_len || last < m_start)
        return false;
    int a = (first > m_start ? first : m_start) - m_start;
    int b = (last < m_start + m_len - 1 ? last : m_start + m_len - 1) - m_start;
    // Widen both ends to whole characters, so a range that starts or ends inside one covers all
    // its units.
    a = CharStart(m_text + m_start, a, 0);
    b += UnitsAt(m_text + m_start, b, m_len) - 1;
    m_selFirst = m_start + a;
    m_selLast = m_start + b;
    m_selLeft = m_rect.left + W(a);
    m_selRight = m_rect.left + W(b + 1);
    return true;
}

void CLayoutTextRun::AppendSelectedText(std::u16string& buffer)
{
    if (HasSelection())
        buffer.append(reinterpret_cast<const char16_t*>(m_text + m_selFirst), m_selLast - m_selFirst + 1);
}

POINT& CLayoutTextRun::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    // A point below the run counts as being at its right edge.
    const int x = pt.y > m_rect.bottom ? m_rect.right : pt.x;
    // Scans back from the last visible character, so the caret cannot land behind the line break.
    // The first character whose Mid is left of x gets the caret after it.
    for (int i = Visible(); i > 0;) {
        const int s = CharStart(m_text + m_start, i - 1, 0);
        if (Mid(s, i) < x) {
            m_cursor = i - 1;
            return Answer(result, m_rect.left + W(i), m_rect.top);
        }
        i = s;
    }
    m_cursor = -1;
    return Answer(result, m_rect.left, m_rect.top);
}

POINT& CLayoutTextRun::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_cursor == -2)
        return Answer(result, -1, -1);
    const int visible = Visible();
    switch (move) {
    case LayoutMove::Current:
        return Answer(result, m_cursor == -1 ? m_rect.left : m_rect.left + W(m_cursor + 1), m_rect.top);
    case LayoutMove::Right: {
        // Lands on the last unit of the next character: from -1, a two-unit character gives 1.
        const int next = m_cursor + 1 < m_len ? m_cursor + UnitsAt(m_text + m_start, m_cursor + 1, m_len) : m_len;
        if (next >= visible) {
            // Leaving to the right answers y = -1, leaving to the left x = -1, so the caller can
            // tell the sides apart.
            m_cursor = -2;
            return Answer(result, m_rect.left, -1);
        }
        m_cursor = next;
        return Answer(result, m_rect.left + W(m_cursor + 1), m_rect.top);
    }
    case LayoutMove::Left:
        if (m_cursor == -1) {
            m_cursor = -2;
            return Answer(result, -1, m_rect.top);
        }
        m_cursor = CharStart(m_text + m_start, m_cursor, 0) - 1;
        return Answer(result, m_cursor == -1 ? m_rect.left : m_rect.left + W(m_cursor + 1), m_rect.top);
    default:
        return Answer(result, m_rect.left, m_rect.top);
    }
}
