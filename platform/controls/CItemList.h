// The items of a list box or combo box: texts, item data, sorting and search.
#pragma once

#include <string>
#include <vector>

#include "wintypes.h"

namespace jux::controls {

class CItemList {
public:
    struct Item {
        std::u16string text;
        LPARAM data = 0;
    };

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    const Item& At(int index) const { return m_items[static_cast<size_t>(index)]; }
    Item& At(int index) { return m_items[static_cast<size_t>(index)]; }

    // Where the text goes: at the end, or in order when `sorted`.
    int Add(const std::u16string& text, bool sorted);
    // At `index`, or at the end for -1; -1 when out of range.
    int Insert(int index, const std::u16string& text);
    bool Remove(int index);
    void Clear() { m_items.clear(); }
    // First item after `start` (-1: from the top) whose text begins with
    // `prefix` (or equals it when `exact`), ignoring case; wraps around.
    int Find(int start, const std::u16string& prefix, bool exact) const;

    // The message forms shared by list and combo boxes: -1 (LB_ERR, CB_ERR)
    // for a bad index, 0 (LB_OKAY, CB_OKAY) for a stored value.
    LPARAM DataMessage(int index, LPARAM value, bool set);
    LPARAM CopyText(int index, char16_t* buffer) const;
    LPARAM TextLength(int index) const;
    // The text of a message's lParam; empty for none.
    static std::u16string TextParam(LPARAM lParam);

private:
    std::vector<Item> m_items;
};

}  // namespace jux::controls
