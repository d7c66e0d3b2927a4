// Reads what can be read of a damaged serialised property bag (a settings
// section, or a list kept as one value). Items are framed one after another,
// so a cut or a bad length damages only the item where it falls and what
// follows it: every whole item before it is kept. When the bytes were cut
// short (a file that ends too soon), the item cut is kept as well when its
// value begins with whole items of a nested list (an account's settings, a
// contact's properties), with those items, and the same rule applies inside
// it. A bad length inside the bytes cannot show where its value ends: that
// item is dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "CJuxString.h"
#include "CPropertyBag.h"

class CBagSalvage {
public:
    // Where reading stopped: the item at keys (below the section), what
    // follows the last of keys (or, with no keys, what follows the section),
    // or everything in keys' list.
    struct Place {
        enum Kind { Item, After, Everything };
        CJuxString section;
        std::vector<CJuxString> keys;
        Kind kind = Item;
    };

    // Adds to bag what can be read of size bytes at data, a section's
    // items; cut: they end where the file was cut. True when they read
    // whole; otherwise Lost() names where reading stopped.
    bool Read(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& section);
    // Of the last Read: 0 when no item was kept cut; else the last item of
    // the bag was kept with only the whole items of its value, and so on for
    // this many levels down.
    int CutLevels() const { return m_cutLevels; }

    const std::vector<Place>& Lost() const { return m_lost; }
    void AddLost(const Place& place) { m_lost.push_back(place); }
    // What follows the bag's last item, or everything in it.
    static Place Following(const CJuxString& section, std::vector<CJuxString> keys, const CPropertyBag& bag);

private:
    bool ReadItems(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& section,
                   const std::vector<CJuxString>& keys, int depth);

    std::vector<Place> m_lost;
    int m_cutLevels = 0;
};
