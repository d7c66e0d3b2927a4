/*
 * Keeps the known capabilities in a vector sorted by GUID and uses it to name the capabilities a
 * contact reports. The constructor fills the vector from CapabilityTable, and Insert keeps it
 * ordered so that Find can use a binary search. Collect turns raw bytes into a list, and
 * HasCapability then tests such a list.
 */
#include "CapabilityMap.h"

#include "CapabilityTable.h"
#include "VupText.h"

#include <algorithm>
#include <cstring>

namespace {

// Insert and Find must share this order, or the binary search would miss rows.
bool GuidLess(const Capability& row, const BYTE* guid)
{
    return std::memcmp(row.GetGuid(), guid, Capability::GuidSize) < 0;
}

}  // namespace

CapabilityMap::CapabilityMap()
{
    int count = 0;
    const CapabilityRow* rows = CapabilityTable::Rows(count);
    m_rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        BYTE guid[Capability::GuidSize];
        // A row whose GUID text does not parse is left out.
        if (CapabilityTable::ParseGuid(rows[i].guid, guid))
            Insert(Capability(guid, VupText::FromAscii(rows[i].id), VupText::FromAscii(rows[i].description)));
    }
}

CapabilityMap::~CapabilityMap() = default;

const CapabilityMap& CapabilityMap::Shared()
{
    // Built on first use, once even with several threads, and const afterwards, so row pointers
    // taken from it stay valid until the program ends.
    static const CapabilityMap map;
    return map;
}

void CapabilityMap::Insert(const Capability& row)
{
    auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row.GetGuid(), GuidLess);
    // lower_bound gives the first row not below the new GUID, so a duplicate can only be here.
    if (at != m_rows.end() && std::memcmp(at->GetGuid(), row.GetGuid(), Capability::GuidSize) == 0)
        return;  // the first row with a GUID wins
    // Inserting at that position keeps the order without a later sort.
    m_rows.insert(at, row);
}

// The guid must have GuidSize readable bytes; null or unknown gives nullptr.
const Capability* CapabilityMap::Find(const BYTE* guid) const
{
    if (!guid)
        return nullptr;
    auto at = std::lower_bound(m_rows.begin(), m_rows.end(), guid, GuidLess);
    if (at == m_rows.end() || std::memcmp(at->GetGuid(), guid, Capability::GuidSize) != 0)
        return nullptr;
    return &*at;
}

// The rows are sorted by GUID, not by id, so this search goes through them one by one.
const Capability* CapabilityMap::FindById(const CJuxString& id) const
{
    for (const Capability& row : m_rows) {
        if (row.GetId() == id)
            return &row;
    }
    return nullptr;
}

const Capability* CapabilityMap::FindById(const char* id) const
{
    return FindById(VupText::FromAscii(id));
}

// The id is looked up in this table, not in the list, so an id without a row gives false. count
// sets how many leading GUID bytes must agree, which lets variants that differ only in their last
// bytes match.
bool CapabilityMap::HasCapability(const CapabilityList& list, const CJuxString& id, int count) const
{
    const Capability* row = FindById(id);
    if (!row)
        return false;
    for (const Capability& c : list) {
        if (c.MatchesPrefix(row->GetGuid(), count))
            return true;
    }
    return false;
}

bool CapabilityMap::HasCapability(const CapabilityList& list, const char* id, int count) const
{
    return HasCapability(list, VupText::FromAscii(id), count);
}

// Full GUIDs come first, then the short ones, each in the order received; duplicates stay. Either
// pointer may be null, and its part is then skipped.
CapabilityList CapabilityMap::Collect(const BYTE* guids, int guidBytes, const BYTE* shortCaps,
                                      int shortBytes) const
{
    CapabilityList list;
    // Only whole GUIDs are read: 40 bytes give two, and the last 8 are ignored.
    for (int i = 0; guids && i + Capability::GuidSize <= guidBytes; i += Capability::GuidSize) {
        const Capability* known = Find(guids + i);
        // An unknown GUID is kept with an empty id and description, so it can still be compared.
        list.push_back(known ? *known : Capability(guids + i, CJuxString(), CJuxString()));
    }
    // A short capability xx yy stands for 0946xxyy-4C7F-11D1-8222-444553540000.
    static const BYTE kShortBase[Capability::GuidSize] = {0x09, 0x46, 0x00, 0x00, 0x4C, 0x7F, 0x11, 0xD1,
                                                          0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    for (int i = 0; shortCaps && i + 2 <= shortBytes; i += 2) {
        BYTE guid[Capability::GuidSize];
        std::memcpy(guid, kShortBase, sizeof(guid));
        // The bytes 13 49 turn the base into 09461349-4C7F-11D1-8222-444553540000, which is then
        // looked up like a full GUID.
        guid[2] = shortCaps[i];
        guid[3] = shortCaps[i + 1];
        const Capability* known = Find(guid);
        list.push_back(known ? *known : Capability(guid, CJuxString(), CJuxString()));
    }
    return list;
}
