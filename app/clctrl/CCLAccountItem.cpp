/*
 * Handles the header row of an account: a tap flips its open state, and painting picks the
 * pictures and colours to match. The state is set on the item first and then passed to the host
 * for storing. Menus, colours and pictures come from the host too, so without one the item still
 * opens and closes but skips these.
 */
#include "CCLAccountItem.h"

#include "ClPaint.h"
#include "IClItemHost.h"

bool CCLAccountItem::OnTap(int, int, int)
{
    SetOpen(!IsOpen());
    return true;
}

void CCLAccountItem::SetOpen(bool isOpen)
{
    SetOpenFlag(isOpen);
    if (IClItemHost* host = Host())
        host->StoreAccountOpen(account, isOpen);
}

void CCLAccountItem::FillContextMenu(CMenuInfo& menu)
{
    if (IClItemHost* host = Host())
        host->FillMenu(*this, menu);
}

void CCLAccountItem::ShowContextMenu(HWND window, int x, int y)
{
    if (IClItemHost* host = Host())
        host->ShowMenu(*this, window, x, y);
}

void CCLAccountItem::Paint(HDC dc, const RECT& item, const RECT& clip, bool)
{
    PaintBase(dc, item, clip, true);
    IClItemHost* host = Host();
    if (!host)
        return;
    // Limited to the header, since the item's rectangle may be taller.
    RECT row = {item.left, item.top, item.right, item.top + GetItemHeight()};
    int middle = (row.top + row.bottom) / 2;
    if (selected)
        ClPaint::Gradient(dc, row, host->GetColor(11), host->GetColor(10));
    else
        ClPaint::Gradient(dc, row, host->GetColor(2), host->GetColor(3));
    DrawEdge(dc, &row, EDGE_RAISED, BF_RECT);
    // A closed account with unread messages blinks: its picture is left out while the blink is
    // off. An open one stays steady.
    bool show = IsOpen() || !host->HasUnreadForAccount(account) || host->BlinkVisible();
    if (show) {
        host->DrawImage(IsOpen() ? style.openImage : style.closedImage, dc, row.left + ClScaleX(3), middle - ClScaleY(7),
                        row.left + ClScaleX(17), middle + ClScaleY(7));
    }
    if (style.pictures.Count() > 1) {
        host->DrawImage(style.pictures[1], dc, row.left + ClScaleX(20), middle - ClScaleY(7), row.left + ClScaleX(34),
                        middle + ClScaleY(7));
    }
    RECT text = {row.left + ClScaleX(37), row.top, row.right, row.bottom - 1};
    ClPaint::Text(dc, name, text, host->GetColor(1), DT_VCENTER | DT_NOCLIP | DT_END_ELLIPSIS);
}
