/*
 * Shows a picture with two texts in the custom status colour; its copied text joins both without a
 * space between them.
 */
#include "CLayoutInfo.h"

#include "ColorScheme.h"

CLayoutInfo::CLayoutInfo(int image, const WCHAR* first, const WCHAR* second, ILayoutHost* host)
    : CLayoutLabel(image, first, second, host)
{
}

COLORREF CLayoutInfo::TextColor()
{
    return m_host->GetColor(SchemeColor::CustomStatusText);
}

void CLayoutInfo::AppendText(std::u16string& buffer)
{
    buffer += u" ";
    buffer += m_first;
    buffer += m_second;
    buffer += u"\r\n";
}
