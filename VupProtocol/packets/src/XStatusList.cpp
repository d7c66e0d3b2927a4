/*
 * Holds the XStatus rows, built from the capability table in the order of their numbers, and maps
 * received GUIDs to a row. The name and description of a row can be read and replaced, while its
 * GUID stays the key for the search.
 */
#include "XStatusList.h"

#include "CapabilityTable.h"
#include "VupText.h"

#include <cstring>
#include <string>

XStatusList::XStatusList()
{
    int count = 0;
    const CapabilityRow* rows = CapabilityTable::Rows(count);
    m_rows.reserve(Count);
    for (unsigned k = 1; k <= Count; ++k) {
        const std::string id = "capXS" + std::to_string(k) + "pic";
        for (int i = 0; i < count; ++i) {
            // Searching by id makes the row order follow k, not the table order.
            if (id != rows[i].id)
                continue;
            BYTE guid[Capability::GuidSize];
            CapabilityTable::ParseGuid(rows[i].guid, guid);
            m_rows.emplace_back(Capability(guid, VupText::FromAscii(rows[i].id),
                                           VupText::FromAscii(rows[i].description)));
            break;
        }
    }
}

// Returns a row number starting at 1, with 0 for no match or null guids. GetText and SetText count
// from 0, so a result of 1 belongs to their row 0.
int XStatusList::IndexOf(const BYTE* guids, unsigned count) const
{
    // The received GUIDs form the outer loop, so the first one that matches decides.
    for (unsigned i = 0; guids && i < count; ++i) {
        const BYTE* guid = guids + static_cast<size_t>(i) * Capability::GuidSize;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (std::memcmp(m_rows[row].GetGuid(), guid, Capability::GuidSize) == 0)
                return static_cast<int>(row) + 1;
        }
    }
    return 0;
}

bool XStatusList::GetText(unsigned row, CJuxString& name, CJuxString& description) const
{
    if (row >= m_rows.size())
        return false;
    name = m_rows[row].statusName;
    description = m_rows[row].statusDescription;
    return true;
}

bool XStatusList::SetText(unsigned row, const CJuxString& name, const CJuxString& description)
{
    if (row >= m_rows.size())
        return false;
    m_rows[row].statusName = name;
    m_rows[row].statusDescription = description;
    return true;
}
