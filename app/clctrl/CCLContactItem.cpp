/*
 * Places, orders and draws a contact's row, and passes chat and menu requests to the host. The
 * order from Compare puts unread contacts first, and the group's online count depends on it.
 * Painting also starts the status query, so a contact's status is first asked for when its row is
 * drawn.
 */
#include "CCLContactItem.h"

#include <cwctype>

#include "ClPaint.h"
#include "IClItemHost.h"

namespace {

// ASCII without the library call: a long list sorts by millions of these.
wint_t Lower(WCHAR c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<wint_t>(c + 32) : static_cast<wint_t>(c);
    return static_cast<wint_t>(std::towlower(static_cast<wint_t>(c)));
}

}  // namespace

int ClCompareNoCase(const WCHAR* a, const WCHAR* b)
{
    // Null counts as empty text. A shorter text meets its ending zero first and sorts ahead, so
    // "Ann" comes before "Anna".
    a = a ? a : u"";
    b = b ? b : u"";
    for (;; ++a, ++b) {
        const wint_t ca = Lower(*a);
        const wint_t cb = Lower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!*a)
            return 0;
    }
}

int CCLContactItem::GetRect(RECT& rect) const
{
    // Dividing by the columns and rounding down gives the row: k = 5 with two columns is row 2,
    // two item heights below the parent's header. Left and right are not set here.
    int k = parent ? ClChildTree::VisibleBefore(this) : 0;
    int top = GetItemHeight() * (k / GetColumnCount());
    if (parent) {
        RECT parentRect = rect;
        parent->GetRect(parentRect);
        top += parentRect.top + parent->GetItemHeight();
    }
    rect.top = top;
    rect.bottom = top + GetHeight();
    return rect.bottom;
}

bool CCLContactItem::OnTap(int, int, int) { return true; }

bool CCLContactItem::OnDoubleTap(int, int, int)
{
    if (IClItemHost* host = Host())
        host->OpenChat(contact);
    return false;
}

bool CCLContactItem::OnEnter() { return OnDoubleTap(0, 0, 0); }

int CCLContactItem::Compare(const CCLItem* other) const
{
    if (!other || other->GetKind() != Kind::Contact)
        return -1;
    auto* that = static_cast<const CCLContactItem*>(other);
    if (unread && !that->unread)
        return -1;
    if (!unread && that->unread)
        return 1;
    // Reached only when both contacts are alike in being unread or not. A status of 2 or more goes
    // ahead of status 0, and otherwise the names decide.
    if (status.status == 0 && that->status.status > 1)
        return 1;
    if (status.status > 1 && that->status.status == 0)
        return -1;
    return ClCompareNoCase(alias, that->alias);
}

void CCLContactItem::FillContextMenu(CMenuInfo& menu)
{
    if (IClItemHost* host = Host())
        host->FillMenu(*this, menu);
}

void CCLContactItem::ShowContextMenu(HWND window, int x, int y)
{
    if (IClItemHost* host = Host())
        host->ShowMenu(*this, window, x, y);
}

void CCLContactItem::Paint(HDC dc, const RECT& item, const RECT& clip, bool)
{
    PaintBase(dc, item, clip, false);
    IClItemHost* host = Host();
    if (!host)
        return;
    // Marked as asked before the request goes out, so a repaint does not ask again.
    if (statusPending == 1) {
        statusPending = 2;
        host->RequestContactStatus(account, contact);
    }
    RECT row = {item.left, item.top, item.right, item.top + GetItemHeight()};
    int middle = (row.top + row.bottom) / 2;
    int top = middle - ClScaleY(8);
    int bottom = middle + ClScaleY(8);
    int x = row.left;
    int pending = host->GetPendingImage(contact);
    bool statusOnly = host->StatusOnly();
    // An unread mark shows even when the account gave no status pictures.
    int places = status.statusImages.Count();
    if (pending != -1 && places == 0)
        places = 1;
    for (int i = 0; i < places; ++i) {
        // The unread mark takes the first place. While the blink is off nothing is drawn there,
        // but x still advances, so the name does not jump.
        if (i == 0 && pending != -1) {
            if (host->BlinkVisible())
                host->DrawImage(pending, dc, x + ClScaleX(3), top, x + ClScaleX(19), bottom);
        } else if (statusOnly && i > 0) {
            break;
        } else {
            // All pictures of one place share a rectangle and are drawn over one another in list
            // order.
            const CJuxArray<int>& place = status.statusImages[i];
            for (int j = 0; j < place.Count(); ++j)
                host->DrawImage(place[j], dc, x + ClScaleX(3), top, x + ClScaleX(19), bottom);
        }
        x += ClScaleX(19);
    }
    int right = row.right;
    if (!statusOnly) {
        // Extra pictures fill from the right edge inwards, and what remains of right bounds the
        // name.
        for (int i = 0; i < status.extraImages.Count(); ++i) {
            const CJuxArray<int>& place = status.extraImages[i];
            for (int j = 0; j < place.Count(); ++j)
                host->DrawImage(place[j], dc, right - ClScaleX(19), top, right - ClScaleX(3), bottom);
            right -= ClScaleX(16);
        }
    }
    int color = status.status >= 2 ? 7 : (listed ? 8 : 4);
    RECT text = {x + ClScaleX(3), row.top, right, row.bottom};
    ClPaint::Text(dc, alias, text, host->GetColor(color), DT_VCENTER);
}
