/*
 * Handles the header row of a group: its open state, its menus and its drawing with contact
 * counts. Group 0 is a special case throughout: it sorts last, its open state is not stored by the
 * host, and it shows only a total. Other groups show online and total counts side by side.
 */
#include "CCLGroupItem.h"

#include <string>

#include "CCLContactItem.h"
#include "ClPaint.h"
#include "IClItemHost.h"

bool CCLGroupItem::OnTap(int, int, int)
{
    SetOpen(!IsOpen());
    return true;
}

// The other item is ignored; the answer depends only on whether this is group 0.
int CCLGroupItem::Compare(const CCLItem*) const { return group != 0 ? -1 : 1; }

void CCLGroupItem::SetOpen(bool isOpen)
{
    SetOpenFlag(isOpen);
    if (group == 0)
        return;
    if (IClItemHost* host = Host())
        host->StoreGroupOpen(group, isOpen);
}

int CCLGroupItem::GetOnlineCount() const
{
    int count = 0;
    for (CCLItem* child = firstChild; child; child = child->next) {
        if (child->GetKind() != Kind::Contact)
            break;
        auto* contact = static_cast<CCLContactItem*>(child);
        // Stops at the first contact that is neither online nor unread, so the children must be
        // kept in the order of CCLContactItem::Compare. An unread contact counts even when
        // offline: one such, then statuses 3, 2 and 0, gives 3.
        if (contact->status.status <= 1 && !contact->unread)
            break;
        ++count;
    }
    return count;
}

void CCLGroupItem::FillContextMenu(CMenuInfo& menu)
{
    if (IClItemHost* host = Host())
        host->FillMenu(*this, menu);
}

void CCLGroupItem::ShowContextMenu(HWND window, int x, int y)
{
    if (IClItemHost* host = Host())
        host->ShowMenu(*this, window, x, y);
}

void CCLGroupItem::Paint(HDC dc, const RECT& item, const RECT& clip, bool)
{
    PaintBase(dc, item, clip, false);
    IClItemHost* host = Host();
    if (!host)
        return;
    RECT row = {item.left, item.top, item.right, item.top + GetItemHeight()};
    int middle = (row.top + row.bottom) / 2;
    if (style) {
        bool show = IsOpen() || !host->HasUnreadInGroup(group) || host->BlinkVisible();
        if (show) {
            host->DrawImage(IsOpen() ? style->openImage : style->closedImage, dc, row.left + ClScaleX(3),
                            middle - ClScaleY(8), row.left + ClScaleX(19), middle + ClScaleY(8));
        }
    }
    RECT area = row;
    area.left += ClScaleX(22);
    const UINT flags = DT_VCENTER | DT_NOCLIP;
    ClPaint::Text(dc, name, area, host->GetColor(5), flags);
    int width = ClPaint::TextWidth(dc, name);
    // A negative width means the text could not be measured, so the counts are left out.
    if (width >= 0) {
        area.left += width + ClScaleX(4);
        std::u16string all;
        for (char c : std::to_string(GetChildCount()))
            all += static_cast<char16_t>(c);
        // With 3 of 12 online this draws "3" in colour 6 and then "/12" in colour 5, moved right
        // by the measured width of the first part.
        if (group != 0) {
            std::u16string online;
            for (char c : std::to_string(GetOnlineCount()))
                online += static_cast<char16_t>(c);
            ClPaint::Text(dc, online.c_str(), area, host->GetColor(6), flags);
            int onlineWidth = ClPaint::TextWidth(dc, online.c_str());
            if (onlineWidth >= 0) {
                area.left += onlineWidth;
                ClPaint::Text(dc, (u"/" + all).c_str(), area, host->GetColor(5), flags);
            }
        } else {
            ClPaint::Text(dc, all.c_str(), area, host->GetColor(9), flags);
        }
    }
    PaintGrid(dc, item, clip, GridColumns());
}
