// The children of one tree item in list order, kept as a balanced binary
// tree (a treap) whose nodes live in the items themselves. Every node knows
// the number of items, of visible items and the summed height of the visible
// items under it, so a position, a count or a height is found in O(log n)
// and an insert or removal costs O(log n) without moving the others.
// Used under the control's tree lock, like the items.
#pragma once

#include <cstdint>

class CCLItem;

// An item's links in its parent's tree and the sums of its subtree.
struct ClChildNode {
    CCLItem* left = nullptr;
    CCLItem* right = nullptr;
    CCLItem* up = nullptr;
    uint32_t priority = 0;
    int height = 0;  // the item's own height, as last laid out
    int count = 0;
    int visibleCount = 0;
    int heightSum = 0;
};

class ClChildTree {
public:
    int Count() const;
    int VisibleCount() const;
    int VisibleHeight() const;

    // Puts the item at the position (0 = first, Count() = last); last, when
    // given, is the item now last, which the new one follows.
    void InsertAt(CCLItem* item, int position, CCLItem* last = nullptr);
    void Remove(CCLItem* item);
    // The item's visibility or node height changed: the sums above it follow.
    void Update(CCLItem* item);
    // Sums every node again, after the heights of many items changed.
    void UpdateAll();

    // How many items lead the list while the test holds; the items must be
    // partitioned by it.
    template <class Test>
    int PartitionPoint(Test test) const;

    // The item's position in the list, and the item at a position (or null).
    static int IndexOf(const CCLItem* item);
    CCLItem* At(int index) const;
    // The visible items before the item in the list, and their height.
    static int VisibleBefore(const CCLItem* item);
    static int HeightBefore(const CCLItem* item);
    // The visible item of that rank, or null.
    CCLItem* VisibleAt(int rank) const;
    // The visible item whose rows hold the offset y, with its top; or null.
    CCLItem* AtHeight(int y, int& top) const;

private:
    static ClChildNode& Node(CCLItem* item);
    static const ClChildNode& Node(const CCLItem* item);
    static bool IsVisible(const CCLItem* item);
    static int CountOf(const CCLItem* item);
    static int VisibleCountOf(const CCLItem* item);
    static int HeightSumOf(const CCLItem* item);
    static void Pull(CCLItem* item);
    // Lifts the item above its parent node.
    void Rotate(CCLItem* item);
    void Replace(CCLItem* old, CCLItem* with);
    static void PullTree(CCLItem* item);
    // The sum over the items before the item: sumOf of whole subtrees,
    // weightOf of single items.
    static int SumBefore(const CCLItem* item, int (*sumOf)(const CCLItem*), int (*weightOf)(const CCLItem*));

    CCLItem* m_root = nullptr;
};

template <class Test>
int ClChildTree::PartitionPoint(Test test) const
{
    int leading = 0;
    for (CCLItem* item = m_root; item;) {
        if (test(static_cast<const CCLItem*>(item))) {
            leading += CountOf(Node(item).left) + 1;
            item = Node(item).right;
        } else {
            item = Node(item).left;
        }
    }
    return leading;
}
