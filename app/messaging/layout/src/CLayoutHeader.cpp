/*
 * Lays out a message's icon, name and time, and adds a colon to the runs of CLayoutLabel unless
 * the text starts on a new line. The colon is not a run, so the hooks called by the label place,
 * draw, select and copy it here. LayoutExtra decides in each layout whether there is one, and
 * m_colonFont of -1 tells the other methods that there is none.
 */
#include "CLayoutHeader.h"

#include <algorithm>

#include "CHostDC.h"
#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"
#include "ColorScheme.h"
#include "LayoutMetrics.h"

namespace {
const WCHAR kColon[] = u" :";
}

CLayoutHeader::CLayoutHeader(int image, const WCHAR* name, const WCHAR* timeText, bool outgoing, ILayoutHost* host,
                             CLayoutMessage* owner)
    : CLayoutLabel(image, name, timeText, host), m_owner(owner), m_outgoing(outgoing ? 1 : 0)
{
}

int CLayoutHeader::Gap()
{
    return Layout::ScaleX(5);
}

COLORREF CLayoutHeader::TextColor()
{
    return m_host->GetColor(m_outgoing ? SchemeColor::OutgoingTimestamp : SchemeColor::IncomingTimestamp);
}

HFONT CLayoutHeader::ColonFont()
{
    return m_host->GetFont(m_colonFont == 1 ? LayoutFont::Time : LayoutFont::Name);
}

void CLayoutHeader::LayoutExtra()
{
    m_colonFont = -1;
    m_colonSelected = 0;
    m_colon = RECT{0, 0, 0, 0};
    if (m_host->GetOptions().textOnNewLine || m_runs.empty())
        return;
    // The taller of the two texts gives the colon its font, and on a tie it is the name.
    m_colonFont = m_firstHeight < m_secondHeight ? 1 : 0;
    int widths[3] = {0, 0, 0};
    int ch;
    {
        CHostDC dc(m_host);
        CFontSelection font(dc.Get(), ColonFont());
        ch = m_host->MeasureText(dc.Get(), m_colonFont ? LayoutFont::Time : LayoutFont::Name, kColon, 2, widths);
    }
    const int cw = widths[2];
    const RECT& last = m_runs.back()->GetRect();
    // With the last run ending at 190, a colon 8 wide and a right edge of 195, 198 does not fit,
    // so the colon opens a new line at X0. Otherwise it shares the bottom of the last run.
    if (last.right + cw > m_rect.right) {
        const int x0 = X0();
        m_colon = RECT{x0, last.bottom, x0 + cw, last.bottom + ch};
    } else {
        m_colon = RECT{last.right, last.bottom - ch, last.right + cw, last.bottom};
    }
}

int CLayoutHeader::ExtraBottom()
{
    // Without a colon this is the top, which cannot raise the maximum in the label's Layout.
    return m_colonFont >= 0 ? m_colon.bottom : m_rect.top;
}

int CLayoutHeader::TextEnd()
{
    return m_colonFont >= 0 ? m_colon.right : CLayoutLabel::TextEnd();
}

int CLayoutHeader::GetTextEndX()
{
    return TextEnd() - m_rect.left;
}

void CLayoutHeader::GetLastLineSpan(int& top, int& bottom)
{
    const RECT& r = m_colonFont >= 0 ? m_colon : (m_runs.empty() ? m_rect : m_runs.back()->GetRect());
    top = r.top;
    bottom = r.bottom;
}

void CLayoutHeader::DrawExtra(HDC dc, int scroll)
{
    if (m_colonFont < 0)
        return;
    CFontSelection font(dc, ColonFont());
    if (m_colonSelected) {
        const COLORREF bk = SetBkColor(dc, m_host->GetColor(SchemeColor::Highlighting));
        const COLORREF text = SetTextColor(dc, m_host->GetColor(SchemeColor::HighlightText));
        const int mode = SetBkMode(dc, OPAQUE);
        RECT area{m_colon.left, m_colon.top - scroll, m_colon.right, m_colon.bottom - scroll};
        ExtTextOutW(dc, area.left, area.top, ETO_OPAQUE, &area, kColon, 2, nullptr);
        SetBkMode(dc, mode);
        SetTextColor(dc, text);
        SetBkColor(dc, bk);
        return;
    }
    const int mode = SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, m_colon.left, m_colon.top - scroll, 0, nullptr, kColon, 2, nullptr);
    SetBkMode(dc, mode);
}

void CLayoutHeader::SelectExtra(const POINT& u, const POINT& l)
{
    m_colonSelected = 0;
    if (m_colonFont < 0 || m_colon.bottom < u.y || l.y < m_colon.top)
        return;
    // The colon is selected whole or not at all. A range from above must pass its bottom or right
    // edge, one within its line must span both edges, and one going on below must start at or
    // before its left edge. For a colon from 100 to 108, a drag from 90 to 104 does not take it.
    if (u.y <= m_colon.top)
        m_colonSelected = l.y >= m_colon.bottom || l.x >= m_colon.right;
    else if (l.y < m_colon.bottom)
        m_colonSelected = std::min(u.x, l.x) <= m_colon.left && std::max(u.x, l.x) >= m_colon.right;
    else
        m_colonSelected = u.x <= m_colon.left;
}

void CLayoutHeader::ShiftY(int dy)
{
    CLayoutLabel::ShiftY(dy);
    if (m_colonFont >= 0)
        OffsetRect(&m_colon, 0, dy);
}

void CLayoutHeader::ClearSelection()
{
    m_colonSelected = 0;
    CLayoutLabel::ClearSelection();
}

void CLayoutHeader::AppendSelectedExtra(std::u16string& buffer)
{
    if (m_colonSelected)
        buffer += u" :";
}

bool CLayoutHeader::BodyContinuesLastLine()
{
    if (m_host->GetOptions().textOnNewLine || !m_owner || !m_owner->GetLaidOutBody())
        return false;
    // A body that starts above the header's bottom shares its last line, which changes Down and
    // End in the label's MoveCursor.
    return m_owner->GetLaidOutBody()->GetRect().top < m_rect.bottom;
}

void CLayoutHeader::AppendText(std::u16string& buffer)
{
    AppendTextOf(m_host->GetOptions(), m_first, m_second, buffer);
}

// With both parts shown, a time of 10:15 gives " Name 10:15: ", or a line break in place of the
// final colon and space if the text starts on a new line.
void CLayoutHeader::AppendTextOf(const ChatLogOptions& o, const std::u16string& name, const std::u16string& time,
                                 std::u16string& buffer)
{
    buffer += u" ";
    if (o.showNames)
        buffer += name;
    if (o.showNames && o.showTime)
        buffer += u" ";
    if (o.showTime)
        buffer += time;
    if (o.textOnNewLine)
        buffer += u"\r\n";
    else if (o.showNames || o.showTime)
        buffer += u": ";
}
