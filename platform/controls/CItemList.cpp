/*
 * Keeps the items of a list or combo box in a vector whose index is the item number the messages
 * use. Add, Insert and Remove shift the items after the changed place, so a caller that holds an
 * index must adjust it itself. Sorting and searching share Fold, so both ignore case in the same
 * way. The message forms check the index first and answer -1 for a bad one.
 */
#include "CItemList.h"

namespace jux::controls {
namespace {

// Latin A to Z and the Cyrillic range 0x410 to 0x42F lie 32 below their small letters. Other
// letters, such as accented ones, pass unchanged and so stay case-sensitive.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c + 32);
    }
    if (c >= 0x410 && c <= 0x42F) {
        return static_cast<char16_t>(c + 32);  // Cyrillic capitals
    }
    return c;
}

int Compare(const std::u16string& a, const std::u16string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]);
        const char16_t y = Fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Fold(text[i]) != Fold(prefix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CItemList::Add(const std::u16string& text, bool sorted) {
    size_t at = m_items.size();
    if (sorted) {
        at = 0;
        // The <= puts a new text after its equals: adding "b" to "a", "B", "c" gives index 2.
        while (at < m_items.size() && Compare(m_items[at].text, text) <= 0) {
            ++at;
        }
    }
    m_items.insert(m_items.begin() + static_cast<long>(at), Item{text, 0});
    return static_cast<int>(at);
}

int CItemList::Insert(int index, const std::u16string& text) {
    if (index == -1) {
        index = Count();
    }
    if (index < 0 || index > Count()) {
        return -1;
    }
    m_items.insert(m_items.begin() + index, Item{text, 0});
    return index;
}

bool CItemList::Remove(int index) {
    if (!Valid(index)) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    return true;
}

int CItemList::Find(int start, const std::u16string& prefix, bool exact) const {
    const int n = Count();
    if (n == 0) {
        return -1;
    }
    // The search starts after the given item and reaches that item last: with 3 items and start 1
    // the order is 2, 0, 1.
    const int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const std::u16string& t = m_items[static_cast<size_t>(i)].text;
        if (exact ? Compare(t, prefix) == 0 : StartsWith(t, prefix)) {
            return i;
        }
    }
    return -1;
}

LPARAM CItemList::DataMessage(int index, LPARAM value, bool set) {
    if (!Valid(index)) {
        return -1;
    }
    if (set) {
        At(index).data = value;
        return 0;
    }
    return At(index).data;
}

// The buffer must have room for TextLength plus one, because no size is passed and a zero is
// added.
LPARAM CItemList::CopyText(int index, char16_t* buffer) const {
    if (!Valid(index) || !buffer) {
        return -1;
    }
    const std::u16string& t = At(index).text;
    std::copy(t.begin(), t.end(), buffer);
    buffer[t.size()] = 0;
    return static_cast<LPARAM>(t.size());
}

LPARAM CItemList::TextLength(int index) const {
    return Valid(index) ? static_cast<LPARAM>(At(index).text.size()) : -1;
}

std::u16string CItemList::TextParam(LPARAM lParam) {
    auto* text = reinterpret_cast<const char16_t*>(lParam);
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace jux::controls
