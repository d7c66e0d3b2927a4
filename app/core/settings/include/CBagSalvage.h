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
    // Adds to bag what can be read of size bytes at data; cut: they end where
    // the file was cut. True when they read whole; otherwise Lost() names
    // where reading stopped.
    bool Read(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& where);

    // Each entry: the path ("section > key > key") of the first item that
    // could not be read whole; it and what followed it in its list are lost.
    const std::vector<CJuxString>& Lost() const { return m_lost; }
    // A place named by the caller (a section whose framing was cut).
    void AddLost(const CJuxString& what) { m_lost.push_back(what); }
    // "where > what follows <the bag's last item>", or "where > everything".
    static CJuxString Following(const CJuxString& where, const CPropertyBag& bag);

private:
    bool ReadItems(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& where,
                   int depth);

    std::vector<CJuxString> m_lost;
};
