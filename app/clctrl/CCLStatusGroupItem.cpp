/*
 * Draws a status group as an image, a caption between two divider lines and a grid of contacts,
 * and toggles it on a tap. SetOpen changes the layout first and then has the host store the state;
 * without a host nothing is stored.
 */
#include "CCLStatusGroupItem.h"

#include "ClPaint.h"
#include "IClItemHost.h"

bool CCLStatusGroupItem::OnTap(int, int, int)
{
    SetOpen(!IsOpen());
    return true;
}

void CCLStatusGroupItem::SetOpen(bool isOpen)
{
    SetOpenFlag(isOpen);
    if (IClItemHost* host = Host())
        host->StoreStatusGroupOpen(index, isOpen);
}

void CCLStatusGroupItem::Paint(HDC dc, const RECT& item, const RECT& clip, bool)
{
    // Passing false keeps PaintBase from stacking the children, which PaintGrid draws as cells
    // below.
    PaintBase(dc, item, clip, false);
    IClItemHost* host = Host();
    if (!host)
        return;
    RECT row = {item.left, item.top, item.right, item.top + GetItemHeight()};
    int middle = (row.top + row.bottom) / 2;
    if (style) {
        host->DrawImage(IsOpen() ? style->openImage : style->closedImage, dc, row.left + ClScaleX(3),
                        middle - ClScaleY(8), row.left + ClScaleX(19), middle + ClScaleY(8));
    }
    static const WCHAR* const captions[] = {u"Online", u"Offline", u"Not in list"};
    static const int colors[] = {7, 8, 9};
    int i = index >= 0 && index <= 2 ? index : 0;
    RECT area = row;
    area.left += ClScaleX(22);
    int width = ClPaint::TextWidth(dc, captions[i]);
    if (width >= 0)
        ClPaint::Text(dc, captions[i], area, host->GetColor(colors[i]), DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_END_ELLIPSIS);
    else
        width = 0;
    int areaWidth = area.right - area.left;
    COLORREF divider = host->GetColor(4);
    // The lines leave room for the centred caption: in an area of 200 with a text of 60, the left
    // one ends 70 in, less the scaled 6.
    ClPaint::Line(dc, area.left, middle, area.left + (areaWidth - width) / 2 - ClScaleX(6), divider);
    ClPaint::Line(dc, area.left + (areaWidth + width) / 2 + ClScaleX(6), middle, area.right - ClScaleX(6), divider);
    PaintGrid(dc, item, clip, GridColumns());
}
