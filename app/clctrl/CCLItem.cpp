/*
 * Links items into the contact-list tree, keeps their heights, paints them and finds the item
 * under a point. An item's height is cached in its node in the parent's child tree, and a change
 * of visibility, openness or children runs Relayout, which carries the new sums up to the root.
 * Painting and hit tests use those sums to go straight to the rows concerned. Children are either
 * stacked (PaintBase, HitTest) or set in cells (PaintGrid, GridHitTest, GridHeight), and a type
 * has to keep to one of the two for height, paint and taps alike.
 */
#include "CCLItem.h"

#include <algorithm>

#include "CCLRootItem.h"
#include "ClPaint.h"
#include "IClItemHost.h"

// Deletes the whole subtree. The item is not unlinked from its own parent here, so a child deleted
// by itself must go through RemoveChild first.
CCLItem::~CCLItem()
{
    CCLItem* child = firstChild;
    while (child) {
        CCLItem* following = child->next;
        delete child;
        child = following;
    }
}

// Null while the item hangs in a tree without a root item, for example before its insertion, so
// callers check the result.
IClItemHost* CCLItem::Host() const
{
    const CCLItem* top = this;
    while (top->parent)
        top = top->parent;
    return top->GetKind() == Kind::Root ? static_cast<const CCLRootItem*>(top)->GetHost() : nullptr;
}

void CCLItem::SetVisible(bool isVisible)
{
    if (IsVisible() == isVisible)
        return;
    m_visible = isVisible ? 1 : 0;
    Relayout();
}

void CCLItem::SetOpenFlag(bool isOpen)
{
    if (IsOpen() == isOpen)
        return;
    m_open = isOpen ? 1 : 0;
    Relayout();
}

void CCLItem::Relayout()
{
    // Goes from the item upwards: the stored height must be new before the parent's sums are
    // updated, because the next round reads those sums in the parent's GetHeight. The root has no
    // parent and so no cached height.
    for (CCLItem* item = this; item->parent; item = item->parent) {
        item->m_node.height = item->GetHeight();
        item->parent->m_children.Update(item);
    }
}

void CCLItem::RelayoutAll()
{
    LayOutChildren();
    Relayout();
}

void CCLItem::LayOutChildren()
{
    // Depth first, since a child's GetHeight reads the sums of its own children. The sums of this
    // level are rebuilt once after the loop; the levels above are left to Relayout.
    for (CCLItem* child = firstChild; child; child = child->next) {
        child->LayOutChildren();
        child->m_node.height = child->GetHeight();
    }
    m_children.UpdateAll();
}

CCLItem* CCLItem::NextVisible() const
{
    if (!parent)
        return nullptr;
    // A visible item counts itself, a hidden one does not. With three visible siblings before it,
    // a visible item has rank 3 and its successor 4, while for a hidden item the successor is rank
    // 3 itself.
    return parent->m_children.VisibleAt(ClChildTree::VisibleBefore(this) + (IsVisible() ? 1 : 0));
}

CCLItem* CCLItem::PrevVisible() const
{
    return parent ? parent->m_children.VisibleAt(ClChildTree::VisibleBefore(this) - 1) : nullptr;
}

bool CCLItem::IsAncestorOf(const CCLItem* item) const
{
    for (; item; item = item->parent) {
        if (item == this)
            return true;
    }
    return false;
}

int CCLItem::GetHeight() const { return GetItemHeight() + (IsOpen() ? m_children.VisibleHeight() : 0); }

// Sets only top and bottom, in tree coordinates without the scroll position; left and right stay
// as the caller passed them. With a parent at 40, a parent row of 18 and 36 of earlier siblings,
// top is 40 + 18 + 36 = 94.
int CCLItem::GetRect(RECT& rect) const
{
    int top = 0;
    if (parent) {
        RECT parentRect = rect;
        parent->GetRect(parentRect);
        top = ClChildTree::HeightBefore(this) + parentRect.top + parent->GetItemHeight();
    }
    rect.top = top;
    rect.bottom = top + GetHeight();
    return rect.bottom;
}

int CCLItem::GetChildCount() const { return m_children.Count(); }
int CCLItem::GetVisibleChildCount() const { return m_children.VisibleCount(); }

void CCLItem::InsertChild(CCLItem* child)
{
    if (!child)
        return;
    // The new child goes before the first one, when that one says so, or
    // else after the run of children that keep their place ahead of it. The
    // children are sorted, so that run is found by halving; a list taken in
    // in order only ever appends.
    int position = 0;
    // Compare gives zero or less when the existing child stays ahead, so equal children keep their
    // order of insertion.
    if (m_lastChild && m_lastChild->Compare(child) <= 0)
        position = m_children.Count();
    else if (firstChild && firstChild->Compare(child) < 1)
        position = m_children.PartitionPoint([child](const CCLItem* item) { return item->Compare(child) <= 0; });
    CCLItem* following = position == m_children.Count() ? nullptr : m_children.At(position);
    CCLItem* before = following ? following->prev : m_lastChild;
    child->next = following;
    child->prev = before;
    if (following)
        following->prev = child;
    else
        m_lastChild = child;
    if (before)
        before->next = child;
    else
        firstChild = child;
    child->parent = this;
    // The height has to be in the node before InsertAt, which takes the node into the sums.
    child->m_node.height = child->GetHeight();
    m_children.InsertAt(child, position, following ? nullptr : before);
    const int id = child->GetId();
    // emplace leaves an existing entry alone, so the first child of an id goes on answering
    // ChildById and a later one is put aside.
    if (!m_childById.emplace(id, child).second) {
        if (!m_sameIds)
            m_sameIds = std::make_unique<std::unordered_multimap<int, CCLItem*>>();
        m_sameIds->emplace(id, child);
    }
    Relayout();
}

// Unlinks the child without deleting it: ownership passes to the caller. A null or another
// parent's child gives false and changes nothing.
bool CCLItem::RemoveChild(CCLItem* child)
{
    if (!child || child->parent != this)
        return false;
    ForgetId(child);
    m_children.Remove(child);
    if (child->prev)
        child->prev->next = child->next;
    else
        firstChild = child->next;
    if (child->next)
        child->next->prev = child->prev;
    else
        m_lastChild = child->prev;
    // With its links cleared the child can be inserted elsewhere, and a second removal fails the
    // parent check above.
    child->parent = child->next = child->prev = nullptr;
    Relayout();
    return true;
}

// Must find the same id the child had when inserted, so an item's id may not change while it has a
// parent.
void CCLItem::ForgetId(CCLItem* child)
{
    const int id = child->GetId();
    auto byId = m_childById.find(id);
    if (!m_sameIds) {
        if (byId != m_childById.end() && byId->second == child)
            m_childById.erase(byId);
        return;
    }
    auto [first, last] = m_sameIds->equal_range(id);
    // Another child answers for the id, so this one can only be among those put aside.
    if (byId == m_childById.end() || byId->second != child) {
        for (auto it = first; it != last; ++it) {
            if (it->second == child) {
                m_sameIds->erase(it);
                break;
            }
        }
        return;
    }
    // The first other child of the id in list order answers for it now.
    auto heir = last;
    for (auto it = first; it != last; ++it) {
        if (heir == last || ClChildTree::IndexOf(it->second) < ClChildTree::IndexOf(heir->second))
            heir = it;
    }
    if (heir == last) {
        m_childById.erase(byId);
    } else {
        byId->second = heir->second;
        m_sameIds->erase(heir);
    }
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
    // The band covers the item's own row only, not its open children.
    if (selected && host && rowHeight > 0) {
        RECT row = {item.left, item.top, item.right, item.top + rowHeight};
        ClPaint::Gradient(dc, row, host->GetColor(10), host->GetColor(11));
        ClPaint::Frame(dc, row, host->GetColor(12));
    }
    if (!IsOpen() || !paintChildren)
        return;
    // Only the children in the clip: the first by its height, then the next
    // visible ones down to the clip's bottom.
    const int childrenTop = item.top + rowHeight;
    int top = 0;
    // Turns the clip's top into a height within the children: with children starting at 118 and a
    // clip from 300, the search is for height 182. A clip that starts higher begins at the first
    // child.
    CCLItem* child = m_children.AtHeight(clip.top > childrenTop ? clip.top - childrenTop : 0, top);
    int rank = child ? ClChildTree::VisibleBefore(child) : 0;
    for (int y = childrenTop + top; child && y < clip.bottom; child = m_children.VisibleAt(++rank)) {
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
    // From here y counts from the first child, and the child gets it counted from its own top.
    // With a row of 18, y = 50 becomes 32, and a child starting at 20 is asked about 12.
    y -= static_cast<unsigned>(GetItemHeight());
    if (!IsOpen() || y > static_cast<unsigned>(m_children.VisibleHeight()))
        return nullptr;
    int top = 0;
    CCLItem* child = m_children.AtHeight(static_cast<int>(y), top);
    return child ? child->HitTest(x, y - static_cast<unsigned>(top), width) : nullptr;
}

bool CCLItem::OnTap(int, int, int) { return false; }
bool CCLItem::OnDoubleTap(int, int, int) { return false; }

bool CCLItem::OnEnter()
{
    SetOpen(!IsOpen());
    return true;
}

void CCLItem::ShowContextMenu(HWND, int, int) {}
void CCLItem::FillContextMenu(CMenuInfo&) {}

// Follows the last visible child down until an item is closed or has no visible children; that
// item is the bottom row of this subtree.
CCLItem* CCLItem::GetLastVisible()
{
    if (!IsOpen() || !firstChild)
        return this;
    CCLItem* child = m_children.VisibleAt(m_children.VisibleCount() - 1);
    return child ? child->GetLastVisible() : this;
}

int CCLItem::Compare(const CCLItem*) const { return -1; }
void CCLItem::SetOpen(bool isOpen) { SetOpenFlag(isOpen); }
bool CCLItem::HasUnread() const { return false; }
int CCLItem::GetColumnCount() const { return 1; }

int CCLItem::GetColumn() const
{
    int count = (parent ? ClChildTree::VisibleBefore(this) : 0) + (IsVisible() ? 1 : 0);
    int columns = StyleColumns(GetColumnCount());
    // The second modulo keeps the result in range when count is 0, for a hidden item with no
    // visible one before it: with 3 columns, -1 % 3 is -1, and (-1 + 3) % 3 is 2. A fifth visible
    // item gives 4 % 3 = 1.
    return ((count - 1) % columns + columns) % columns;
}

int CCLItem::GridHeight(bool countHidden) const
{
    int height = GetItemHeight();
    int n = countHidden ? GetChildCount() : GetVisibleChildCount();
    if (IsOpen() && n > 0) {
        int columns = StyleColumns(GridColumns());
        // Rounds up to whole rows, all as high as the first child's row: 7 children in 3 columns
        // take (7 + 2) / 3 = 3 rows.
        height += firstChild->GetItemHeight() * ((n + columns - 1) / columns);
    }
    return height;
}

// The last cell of a grid row reaches the row's end: a contact alone in
// its row owns the whole row, for the selection band and for taps.
bool CCLItem::EndsGridRow(int rank, int column, int columns) const
{
    return column == columns - 1 || rank == m_children.VisibleCount() - 1;
}

CCLItem* CCLItem::GridHitTest(int x, unsigned y, int width)
{
    if (y < static_cast<unsigned>(GetItemHeight()))
        return this;
    if (!IsOpen())
        return nullptr;
    y -= static_cast<unsigned>(GetItemHeight());
    const int count = m_children.VisibleCount();
    CCLItem* first = m_children.VisibleAt(0);
    const int rowHeight = first ? first->GetHeight() : 0;
    if (rowHeight <= 0)
        return nullptr;
    const int columns = StyleColumns(GridColumns());
    const int cell = width / columns;
    const unsigned row = y / static_cast<unsigned>(rowHeight);
    // Below the last row there is nothing to hit; without children the first check on the row
    // height has already returned.
    if (row >= static_cast<unsigned>((count + columns - 1) / columns))
        return nullptr;
    for (int column = 0; column < columns; ++column) {
        const int rank = static_cast<int>(row) * columns + column;
        if (rank >= count)
            break;
        // The last cell also takes what the division left over: a width of 200 in 3 columns gives
        // cells of 66, and the third reaches 200 instead of 198.
        int right = EndsGridRow(rank, column, columns) ? width : cell * (column + 1);
        if (x >= cell * column && x < right)
            return m_children.VisibleAt(rank);
    }
    return nullptr;
}

// Paints the cells only; the item's own row is up to the caller.
void CCLItem::PaintGrid(HDC dc, const RECT& item, const RECT& clip, int columns)
{
    if (!IsOpen() || !firstChild)
        return;
    columns = StyleColumns(columns);
    const int cell = (item.right - item.left) / columns;
    const int rowsTop = item.top + GetItemHeight();
    const int rowHeight = firstChild->GetItemHeight();
    const int count = m_children.VisibleCount();
    if (rowHeight <= 0)
        return;
    // Only the rows in the clip.
    const int rows = (count + columns - 1) / columns;
    // Skips the rows above the clip: with rows from 18, each 20 high, and a clip from 100,
    // painting starts at row 82 / 20 = 4.
    for (int row = clip.top > rowsTop ? (clip.top - rowsTop) / rowHeight : 0; row < rows; ++row) {
        const int top = rowsTop + row * rowHeight;
        if (top >= clip.bottom)
            break;
        for (int column = 0; column < columns; ++column) {
            const int rank = row * columns + column;
            if (rank >= count)
                break;
            int right = EndsGridRow(rank, column, columns) ? item.right : item.left + (column + 1) * cell;
            RECT rect = {item.left + column * cell, top, right, top + rowHeight};
            if (ClPaint::Intersects(rect, clip))
                m_children.VisibleAt(rank)->Paint(dc, rect, clip, true);
        }
    }
}
