/*
 * Draws a piece of a link in the link colour with a line under it, and opens the link on a tap.
 */
#include "CLayoutLinkRun.h"

#include <string>

#include "ColorScheme.h"
#include "LayoutMetrics.h"

CLayoutLinkRun::CLayoutLinkRun(const RECT& rect, const WCHAR* text, int start, int len, ILayoutHost* host,
                               const int* widths, int linkStart, int linkLength)
    : CLayoutTextRun(rect, text, start, len, host, widths), m_linkStart(linkStart), m_linkLength(linkLength)
{
}

COLORREF CLayoutLinkRun::PlainColor(HDC dc)
{
    return m_host->GetColor(SchemeColor::Link);
}

void CLayoutLinkRun::Decorate(HDC dc, int left, int right, int bottom, COLORREF color)
{
    const int width = Layout::LinePixels();
    HPEN pen = CreatePen(PS_SOLID, width, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left, bottom - width, nullptr);
    LineTo(dc, right, bottom - width);
    // GDI can't delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

bool CLayoutLinkRun::OnTap(const POINT& pt)
{
    if (pt.x < m_rect.left || pt.x > m_rect.right)
        return false;
    std::u16string target;
    if (m_text[m_linkStart] == u'w')
        target = u"http://";
    // A wrapped link has a run on each row, so the address is taken from the whole link's range,
    // not from this run's part.
    target.append(reinterpret_cast<const char16_t*>(m_text + m_linkStart), m_linkLength);
    m_host->OpenLink(reinterpret_cast<const WCHAR*>(target.c_str()));
    return true;
}
