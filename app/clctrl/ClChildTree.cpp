/*
 * Keeps the items in a treap: list order is the in-order walk, and no node has a lower priority
 * than its children. Pull recomputes a node's sums from its two children, so the children must be
 * right before their parent is pulled. Lookups by position, rank or height walk down from m_root
 * and choose a side by the left subtree's sum. The reverse questions climb the up links instead,
 * so they need no tree object, but the item must be linked in one.
 */
#include "ClChildTree.h"

#include "CCLItem.h"

namespace {

// A well-mixed priority from the item's address: the same item always gets
// the same one, and no state is shared between trees.
uint32_t PriorityOf(const CCLItem* item)
{
    uint64_t z = reinterpret_cast<uintptr_t>(item) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

ClChildNode& ClChildTree::Node(CCLItem* item) { return item->m_node; }
const ClChildNode& ClChildTree::Node(const CCLItem* item) { return item->m_node; }
bool ClChildTree::IsVisible(const CCLItem* item) { return item->IsVisible(); }
// A null link counts as 0 here and in the two sums below, so callers pass left and right without a
// test.
int ClChildTree::CountOf(const CCLItem* item) { return item ? item->m_node.count : 0; }
int ClChildTree::VisibleCountOf(const CCLItem* item) { return item ? item->m_node.visibleCount : 0; }
int ClChildTree::HeightSumOf(const CCLItem* item) { return item ? item->m_node.heightSum : 0; }

int ClChildTree::Count() const { return CountOf(m_root); }
int ClChildTree::VisibleCount() const { return VisibleCountOf(m_root); }
int ClChildTree::VisibleHeight() const { return HeightSumOf(m_root); }

void ClChildTree::Pull(CCLItem* item)
{
    ClChildNode& node = Node(item);
    const bool visible = IsVisible(item);
    node.count = 1 + CountOf(node.left) + CountOf(node.right);
    node.visibleCount = (visible ? 1 : 0) + VisibleCountOf(node.left) + VisibleCountOf(node.right);
    // A hidden item still adds 1 to count and keeps its own height, but adds nothing to
    // visibleCount or heightSum.
    node.heightSum = (visible ? node.height : 0) + HeightSumOf(node.left) + HeightSumOf(node.right);
}

void ClChildTree::Replace(CCLItem* old, CCLItem* with)
{
    CCLItem* up = Node(old).up;
    if (!up)
        m_root = with;
    else if (Node(up).left == old)
        Node(up).left = with;
    else
        Node(up).right = with;
    // Null when a leaf is removed. The links of old are left as they were, for the caller to
    // settle.
    if (with)
        Node(with).up = up;
}

void ClChildTree::Rotate(CCLItem* item)
{
    ClChildNode& node = Node(item);
    CCLItem* above = node.up;
    ClChildNode& parent = Node(above);
    // Changes only the link over the pair, so parent.left below still tells which side the item
    // was on.
    Replace(above, item);
    if (parent.left == item) {
        // The moved subtree lies between the two items in list order, so it changes owner and the
        // order stays.
        parent.left = node.right;
        if (node.right)
            Node(node.right).up = above;
        node.right = above;
    } else {
        parent.right = node.left;
        if (node.left)
            Node(node.left).up = above;
        node.left = above;
    }
    parent.up = item;
    // The former parent is now the child, so it is summed first. Sums higher up stay right, as the
    // same items are below them.
    Pull(above);
    Pull(item);
}

void ClChildTree::InsertAt(CCLItem* item, int position, CCLItem* last)
{
    ClChildNode& node = Node(item);
    node.left = node.right = node.up = nullptr;
    node.priority = PriorityOf(item);
    Pull(item);
    if (!m_root) {
        m_root = item;
        return;
    }
    CCLItem* at = m_root;
    if (position >= CountOf(m_root)) {
        // The last item is the end of the right edge: the new one hangs there.
        if (last)
            at = last;
        while (Node(at).right)
            at = Node(at).right;
        Node(at).right = item;
    } else {
        for (;;) {
            ClChildNode& here = Node(at);
            const int before = CountOf(here.left);
            if (position <= before) {
                if (!here.left) {
                    here.left = item;
                    break;
                }
                at = here.left;
            } else {
                // The left subtree and this node are passed: with 2 items on the left, position 3
                // becomes 3 - (2 + 1) = 0, the front of the right subtree.
                position -= before + 1;
                if (!here.right) {
                    here.right = item;
                    break;
                }
                at = here.right;
            }
        }
    }
    node.up = at;
    // Every node above gains the new one: its sums grow without reading
    // the other branches.
    const int visible = IsVisible(item) ? 1 : 0;
    // Must run before the rotations, which rebuild sums only for the two nodes they turn.
    for (CCLItem* above = at; above; above = Node(above).up) {
        ClChildNode& sums = Node(above);
        ++sums.count;
        sums.visibleCount += visible;
        sums.heightSum += visible ? node.height : 0;
    }
    while (node.up && Node(node.up).priority < node.priority)
        Rotate(item);
}

void ClChildTree::Remove(CCLItem* item)
{
    // The child with the higher priority is lifted, so it may stand over its sibling without
    // breaking the heap order.
    ClChildNode& node = Node(item);
    // Down to a node with at most one child, then out.
    while (node.left && node.right)
        Rotate(Node(node.left).priority > Node(node.right).priority ? node.left : node.right);
    CCLItem* up = node.up;
    Replace(item, node.left ? node.left : node.right);
    // Starts at the old parent, saved before the links are cleared, and goes up so that each sum
    // uses a finished child.
    for (CCLItem* above = up; above; above = Node(above).up)
        Pull(above);
    node.left = node.right = node.up = nullptr;
}

void ClChildTree::Update(CCLItem* item)
{
    for (; item; item = Node(item).up)
        Pull(item);
}

void ClChildTree::PullTree(CCLItem* item)
{
    if (!item)
        return;
    PullTree(Node(item).left);
    PullTree(Node(item).right);
    Pull(item);
}

void ClChildTree::UpdateAll() { PullTree(m_root); }

int ClChildTree::SumBefore(const CCLItem* item, int (*sumOf)(const CCLItem*), int (*weightOf)(const CCLItem*))
{
    // Example: an item with 2 items in its left subtree, itself the right child of a root with 4
    // on the left, has index 2 + 4 + 1 = 7.
    int sum = sumOf(Node(item).left);
    for (; Node(item).up; item = Node(item).up) {
        const CCLItem* up = Node(item).up;
        if (Node(up).right == item)
            sum += sumOf(Node(up).left) + weightOf(up);
    }
    return sum;
}

int ClChildTree::IndexOf(const CCLItem* item)
{
    return SumBefore(item, CountOf, [](const CCLItem*) { return 1; });
}

int ClChildTree::VisibleBefore(const CCLItem* item)
{
    return SumBefore(item, VisibleCountOf, [](const CCLItem* up) { return IsVisible(up) ? 1 : 0; });
}

int ClChildTree::HeightBefore(const CCLItem* item)
{
    return SumBefore(item, HeightSumOf, [](const CCLItem* up) { return IsVisible(up) ? Node(up).height : 0; });
}

CCLItem* ClChildTree::At(int index) const
{
    if (index < 0)
        return nullptr;
    for (CCLItem* item = m_root; item;) {
        const ClChildNode& node = Node(item);
        const int before = CountOf(node.left);
        if (index < before) {
            item = node.left;
        } else if (index == before) {
            return item;
        } else {
            index -= before + 1;
            item = node.right;
        }
    }
    return nullptr;
}

CCLItem* ClChildTree::VisibleAt(int rank) const
{
    if (rank < 0)
        return nullptr;
    for (CCLItem* item = m_root; item;) {
        const ClChildNode& node = Node(item);
        const int before = VisibleCountOf(node.left);
        if (rank < before) {
            item = node.left;
            continue;
        }
        // The rank now counts from this item on. A hidden item uses up no rank, so the search goes
        // right with it unchanged.
        rank -= before;
        if (IsVisible(item)) {
            if (rank == 0)
                return item;
            --rank;
        }
        item = node.right;
    }
    return nullptr;
}

CCLItem* ClChildTree::AtHeight(int y, int& top) const
{
    top = 0;
    if (y < 0)
        return nullptr;
    for (CCLItem* item = m_root; item;) {
        const ClChildNode& node = Node(item);
        const int before = HeightSumOf(node.left);
        if (y < before) {
            item = node.left;
            continue;
        }
        // With visible heights 20 and 30 in the list, y = 25 passes the first item, leaves 5 and
        // gives the second with top = 20. Past the end the result is null and top is the whole
        // visible height.
        y -= before;
        top += before;
        if (IsVisible(item)) {
            if (y < node.height)
                return item;
            y -= node.height;
            top += node.height;
        }
        item = node.right;
    }
    return nullptr;
}
