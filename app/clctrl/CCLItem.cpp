#include "CCLItem.h"

#include <algorithm>

#include "CCLRootItem.h"
#include "ClPaint.h"
#include "IClItemHost.h"

CCLItem::~CCLItem()
{
    CCLItem* child = firstChild;
    while (child) {
        CCLItem* following = child->next;
        delete child;
        child = following;
    }
}

IClItemHost* CCLItem::Host() const
{
    const CCLItem* top = this;
    while (top->parent)
        top = top->parent;
    return top->GetKind() == Kind::Root ? static_cast<const CCLRootItem*>(top)->GetHost() : nullptr;
}

CCLItem* CCLItem::LastChild() const
{
    CCLItem* child = firstChild;
    while (child && child->next)
        child = child->next;
    return child;
}

bool CCLItem::IsAncestorOf(const CCLItem* item) const
{
    for (; item; item = item->parent) {
        if (item == this)
            return true;
    }
    return false;
}

int CCLItem::GetHeight() const
{
    int height = GetItemHeight();
    if (open) {
        for (CCLItem* child = firstChild; child; child = child->next) {
            if (child->visible)
                height += child->GetHeight();
        }
    }
    return height;
}

int CCLItem::GetRect(RECT& rect) const
{
    int top = 0;
    for (CCLItem* sibling = prev; sibling; sibling = sibling->prev) {
        if (sibling->visible)
            top += sibling->GetHeight();
    }
    if (parent) {
        RECT parentRect = rect;
        parent->GetRect(parentRect);
        top += parentRect.top + parent->GetItemHeight();
    }
    rect.top = top;
    rect.bottom = top + GetHeight();
    return rect.bottom;
}

int CCLItem::GetChildCount() const
{
    int count = 0;
    for (CCLItem* child = firstChild; child; child = child->next)
        ++count;
    return count;
}

int CCLItem::GetVisibleChildCount() const
{
    int count = 0;
    for (CCLItem* child = firstChild; child; child = child->next)
        count += child->visible ? 1 : 0;
    return count;
}

void CCLItem::InsertChild(CCLItem* child)
{
    if (!child)
        return;
    child->next = child->prev = nullptr;
    // The new child goes before the first one, when that one says so, or
    // else after the run of children that keep their place ahead of it. The
    // children are sorted, so that run is found by halving.
    size_t position = 0;
    if (!m_children.empty() && m_children.front()->Compare(child) < 1) {
        auto after = std::partition_point(m_children.begin() + 1, m_children.end(),
                                          [child](const CCLItem* item) { return item->Compare(child) <= 0; });
        position = static_cast<size_t>(after - m_children.begin());
    }
    CCLItem* following = position < m_children.size() ? m_children[position] : nullptr;
    CCLItem* before = position > 0 ? m_children[position - 1] : nullptr;
    child->next = following;
    child->prev = before;
    if (following)
        following->prev = child;
    if (before)
        before->next = child;
    else
        firstChild = child;
    m_children.insert(m_children.begin() + static_cast<long>(position), child);
    m_childById.emplace(child->GetId(), child);
    child->parent = this;
}

bool CCLItem::RemoveChild(CCLItem* child)
{
    if (!child || child->parent != this)
        return false;
    if (child->prev)
        child->prev->next = child->next;
    else
        firstChild = child->next;
    if (child->next)
        child->next->prev = child->prev;
    child->parent = child->next = child->prev = nullptr;
    auto at = std::find(m_children.begin(), m_children.end(), child);
    if (at != m_children.end())
        m_children.erase(at);
    const int id = child->GetId();
    auto byId = m_childById.find(id);
    if (byId != m_childById.end() && byId->second == child) {
        m_childById.erase(byId);
        for (CCLItem* other : m_children) {
            if (other->GetId() == id) {
                m_childById.emplace(id, other);
                break;
            }
        }
    }
    return true;
}

CCLItem* CCLItem::ChildById(int id) const
{
    auto found = m_childById.find(id);
    return found == m_childById.end() ? nullptr : found->second;
}

void CCLItem::Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren)
{
    PaintBase(dc, item, clip, paintChildren);
}

void CCLItem::PaintBase(HDC dc, const RECT& item, const RECT& clip, bool paintChildren)
{
    IClItemHost* host = Host();
    int rowHeight = GetItemHeight();
    if (selected && host && rowHeight > 0) {
        RECT row = {item.left, item.top, item.right, item.top + rowHeight};
        ClPaint::Gradient(dc, row, host->GetColor(10), host->GetColor(11));
        ClPaint::Frame(dc, row, host->GetColor(12));
    }
    if (!open || !paintChildren)
        return;
    int y = item.top + rowHeight;
    for (CCLItem* child = firstChild; child; child = child->next) {
        if (!child->visible)
            continue;
        RECT rect = {item.left, y, item.right, y + child->GetHeight()};
        if (ClPaint::Intersects(rect, clip))
            child->Paint(dc, rect, clip, true);
        y = rect.bottom;
    }
}

CCLItem* CCLItem::HitTest(int x, unsigned y, int width)
{
    if (y < static_cast<unsigned>(GetItemHeight()))
        return this;
    y -= static_cast<unsigned>(GetItemHeight());
    if (!open)
        return nullptr;
    for (CCLItem* child = firstChild; child; child = child->next) {
        if (!child->visible)
            continue;
        unsigned height = static_cast<unsigned>(child->GetHeight());
        if (y < height)
            return child->HitTest(x, y, width);
        y -= height;
    }
    return nullptr;
}

bool CCLItem::OnTap(int, int, int) { return false; }
bool CCLItem::OnDoubleTap(int, int, int) { return false; }

bool CCLItem::OnEnter()
{
    SetOpen(!open);
    return true;
}

void CCLItem::ShowContextMenu(HWND, int, int) {}
void CCLItem::FillContextMenu(CMenuInfo&) {}

CCLItem* CCLItem::GetLastVisible()
{
    if (!open || !firstChild)
        return this;
    for (CCLItem* child = LastChild(); child; child = child->prev) {
        if (child->visible)
            return child->GetLastVisible();
    }
    return this;
}

int CCLItem::Compare(const CCLItem*) const { return -1; }
void CCLItem::SetOpen(bool isOpen) { open = isOpen ? 1 : 0; }
bool CCLItem::HasUnread() const { return false; }
int CCLItem::GetColumnCount() const { return 1; }

int CCLItem::GetColumn() const
{
    int count = 0;
    for (const CCLItem* item = this; item; item = item->prev)
        count += item->visible ? 1 : 0;
    int columns = StyleColumns(GetColumnCount());
    return ((count - 1) % columns + columns) % columns;
}

int CCLItem::GridHeight(bool countHidden) const
{
    int height = GetItemHeight();
    int n = countHidden ? GetChildCount() : GetVisibleChildCount();
    if (open && n > 0) {
        int columns = StyleColumns(GridColumns());
        height += firstChild->GetItemHeight() * ((n + columns - 1) / columns);
    }
    return height;
}

// The last cell of a grid row reaches the row's end: a contact alone in
// its row owns the whole row, for the selection band and for taps.
bool CCLItem::EndsGridRow(const CCLItem* child, int column, int columns)
{
    if (column == columns - 1)
        return true;
    for (const CCLItem* after = child->next; after; after = after->next) {
        if (after->visible)
            return false;
    }
    return true;
}

CCLItem* CCLItem::GridHitTest(int x, unsigned y, int width)
{
    if (y < static_cast<unsigned>(GetItemHeight()))
        return this;
    if (!open)
        return nullptr;
    y -= static_cast<unsigned>(GetItemHeight());
    int columns = StyleColumns(GridColumns());
    int cell = width / columns;
    int k = 0;
    for (CCLItem* child = firstChild; child; child = child->next) {
        if (!child->visible)
            continue;
        unsigned height = static_cast<unsigned>(child->GetHeight());
        int column = k % columns;
        int right = EndsGridRow(child, column, columns) ? width : cell * (column + 1);
        if (y < height && x >= cell * column && x < right)
            return child;
        ++k;
        if (k % columns == 0)
            y -= height;
        if (static_cast<int>(y) < 0)
            return nullptr;
    }
    return nullptr;
}

void CCLItem::PaintGrid(HDC dc, const RECT& item, const RECT& clip, int columns)
{
    if (!open || !firstChild)
        return;
    columns = StyleColumns(columns);
    int cell = (item.right - item.left) / columns;
    int rowTop = item.top + GetItemHeight();
    int rowHeight = firstChild->GetItemHeight();
    int k = 0;
    for (CCLItem* child = firstChild; child; child = child->next) {
        if (!child->visible)
            continue;
        int column = k % columns;
        int right = EndsGridRow(child, column, columns) ? item.right : item.left + (column + 1) * cell;
        RECT rect = {item.left + column * cell, rowTop, right, rowTop + rowHeight};
        if (ClPaint::Intersects(rect, clip))
            child->Paint(dc, rect, clip, true);
        ++k;
        if (k % columns == 0)
            rowTop += child->GetHeight();
    }
}
