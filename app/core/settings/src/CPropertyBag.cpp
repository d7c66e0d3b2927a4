/*
 * Keeps items in a vector sorted by name, so lookups are binary searches and serialising is one
 * pass from front to back. Insert, Parse and copying all build items on the heap; the vector moves
 * only the pointers, which is why an item's address outlives insertions around it. InsertOwned
 * guards the two rules the rest relies on: names are unique and fit their length byte.
 */
#include "CPropertyBag.h"

#include <new>

CPropertyBag::CPropertyBag() = default;
CPropertyBag::~CPropertyBag() = default;
CPropertyBag::CPropertyBag(CPropertyBag&&) noexcept = default;
CPropertyBag& CPropertyBag::operator=(CPropertyBag&&) noexcept = default;

CPropertyBag::CPropertyBag(const CPropertyBag& other)
{
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<CPropertyItem>(*item));
}

CPropertyBag& CPropertyBag::operator=(const CPropertyBag& other)
{
    if (this != &other) {
        // The copy is finished before the swap, so a failed allocation leaves this bag as it was.
        // Pointers into the old items end here.
        CPropertyBag copy(other);
        m_items.swap(copy.m_items);
    }
    return *this;
}

size_t CPropertyBag::LowerBound(const CJuxString& name) const
{
    size_t low = 0;
    size_t high = m_items.size();
    // Everything below low is less than name, everything from high on is not. Looking for "d" in
    // a, c, e: c moves low to 2, e moves high to 2, and 2 is returned, the place to insert.
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (m_items[mid]->GetName() < name)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The item must not be null. A refused item is destroyed on return, since the bag was given
// ownership.
bool CPropertyBag::InsertOwned(std::unique_ptr<CPropertyItem> item)
{
    if (!item->HasSerializableName())
        return false;
    const CJuxString& name = item->GetName();
    // Parsed bags arrive in order: appending is the common case.
    if (m_items.empty() || m_items.back()->GetName() < name) {
        m_items.push_back(std::move(item));
        return true;
    }
    size_t at = LowerBound(name);
    if (at < m_items.size() && m_items[at]->GetName() == name)
        return false;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool CPropertyBag::Insert(const CPropertyItem& item)
{
    return InsertOwned(std::make_unique<CPropertyItem>(item));
}

CPropertyItem* CPropertyBag::Find(const CJuxString& name)
{
    return const_cast<CPropertyItem*>(static_cast<const CPropertyBag*>(this)->Find(name));
}

const CPropertyItem* CPropertyBag::Find(const CJuxString& name) const
{
    size_t at = LowerBound(name);
    if (at < m_items.size() && m_items[at]->GetName() == name)
        return m_items[at].get();
    return nullptr;
}

CPropertyItem* CPropertyBag::GetAt(unsigned index)
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

const CPropertyItem* CPropertyBag::GetAt(unsigned index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

void CPropertyBag::RemoveAll()
{
    m_items.clear();
}

unsigned CPropertyBag::GetSerializedSize() const
{
    unsigned total = 0;
    for (const auto& item : m_items)
        total += item->GetSerializedSize();
    return total;
}

unsigned CPropertyBag::Serialize(void* buffer, unsigned size) const
{
    if (!buffer || size < GetSerializedSize())
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    unsigned used = 0;
    // The size check above covers the sum, so each item finds room and used ends at the full size.
    for (const auto& item : m_items)
        used += item->Serialize(out + used, size - used);
    return used;
}

unsigned CPropertyBag::Parse(const void* data, unsigned size)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    unsigned used = 0;
    while (used < size) {
        auto item = std::make_unique<CPropertyItem>();
        unsigned n = in ? item->Parse(in + used, size - used) : 0;
        // Items the bag held before the call go too. With size 0 the loop never runs: the result
        // is also 0, but the bag keeps its items.
        if (n == 0) {
            m_items.clear();
            return 0;
        }
        InsertOwned(std::move(item));
        used += n;
    }
    return used;
}
