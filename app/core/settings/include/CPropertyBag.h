// An ordered set of named values with one serialised form: its items one
// after another in name order (UTF-16 code-unit order), no header.
//
// Pointers returned by Find and GetAt stay valid while the bag lives and the
// item is not removed. Not thread-safe: owners guard their bags.
#pragma once

#include <memory>
#include <vector>

#include "CJuxString.h"
#include "CPropertyItem.h"

class CPropertyBag {
public:
    CPropertyBag();
    ~CPropertyBag();
    CPropertyBag(const CPropertyBag& other);
    CPropertyBag& operator=(const CPropertyBag& other);
    CPropertyBag(CPropertyBag&&) noexcept;
    CPropertyBag& operator=(CPropertyBag&&) noexcept;

    // Adds a copy; false when the name is present or too long to serialise.
    bool Insert(const CPropertyItem& item);
    // The same for the item itself.
    bool InsertOwned(std::unique_ptr<CPropertyItem> item);
    CPropertyItem* Find(const CJuxString& name);
    const CPropertyItem* Find(const CJuxString& name) const;
    // The index-th item in bag order, null past the end.
    CPropertyItem* GetAt(unsigned index);
    const CPropertyItem* GetAt(unsigned index) const;
    unsigned GetCount() const { return static_cast<unsigned>(m_items.size()); }
    void RemoveAll();

    unsigned GetSerializedSize() const;
    // Bytes written; 0 when size is below GetSerializedSize.
    unsigned Serialize(void* buffer, unsigned size) const;
    // Adds the items in data (the first of a repeated name stays). Returns
    // the bytes consumed, or 0 and an empty bag when an item does not fit.
    unsigned Parse(const void* data, unsigned size);

private:
    // Index of the first item whose name is not less than name.
    size_t LowerBound(const CJuxString& name) const;

    std::vector<std::unique_ptr<CPropertyItem>> m_items;
};
