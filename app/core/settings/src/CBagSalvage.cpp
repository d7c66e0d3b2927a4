/*
 * Walks framed items into a bag until one does not fit, then tries that item's value as a list of
 * its own, one level deeper. Read starts the walk for a section; ReadItems calls itself for nested
 * lists and hands each shortened list back as the item's new value. Places where reading stopped
 * gather in m_lost over successive Read calls, while m_cutLevels starts anew with each.
 */
#include "CBagSalvage.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int Utf8 = 65001;
// Lists nest a few levels deep (section, "CL data", account, group, contact).
constexpr int MaxDepth = 8;

std::vector<CJuxString> With(std::vector<CJuxString> keys, const CJuxString& name)
{
    keys.push_back(name);
    return keys;
}

}  // namespace

CBagSalvage::Place CBagSalvage::Following(const CJuxString& section, std::vector<CJuxString> keys,
                                          const CPropertyBag& bag)
{
    const CPropertyItem* last = bag.GetCount() ? bag.GetAt(bag.GetCount() - 1) : nullptr;
    if (!last)
        return {section, std::move(keys), Place::Everything};
    return {section, With(std::move(keys), last->GetName()), Place::After};
}

bool CBagSalvage::Read(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& section)
{
    m_cutLevels = 0;
    return ReadItems(data, size, cut, bag, section, {}, 0);
}

bool CBagSalvage::ReadItems(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag,
                            const CJuxString& section, const std::vector<CJuxString>& keys, int depth)
{
    size_t used = 0;
    while (used < size) {
        const unsigned char* at = data + used;
        const size_t left = size - used;
        CPropertyItem item;
        unsigned n = left > 0xFFFFFFFFu ? 0 : item.Parse(at, static_cast<unsigned>(left));
        if (n > 0) {
            // A repeated name is refused here, but its bytes are still stepped over.
            bag.Insert(item);
            used += n;
            continue;
        }
        // The item does not fit: what of it can be read?
        const size_t nameLength = at[0];
        if (left < 1 + nameLength) {
            m_lost.push_back(Following(section, keys, bag));
            return false;
        }
        CJuxString name = nameLength ? CJuxString(at + 1, static_cast<int>(nameLength), Utf8) : CJuxString();
        const std::vector<CJuxString> path = With(keys, name);
        const size_t valueStart = 1 + nameLength + 4;
        // With a one-byte name and 10 bytes left, the value starts at 6 and its last 4 bytes are
        // tried as a list. The depth limit bounds the recursion.
        if (cut && left > valueStart && depth < MaxDepth) {
            CPropertyBag nested;
            const size_t lostBefore = m_lost.size();
            if (ReadItems(at + valueStart, left - valueStart, true, nested, section, path, depth + 1))
                m_lost.push_back(Following(section, path, nested));  // cut between two of its items
            if (nested.GetCount() > 0) {
                std::vector<unsigned char> bytes(nested.GetSerializedSize());
                unsigned length = nested.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
                bag.Insert(CPropertyItem(name, bytes.data(), static_cast<int>(length)));
                // The deeper call has already stored its level: a list cut two levels down set 2,
                // and max keeps it when this level offers 1.
                m_cutLevels = std::max(m_cutLevels, depth + 1);
                return false;
            }
            // Nothing of the value was kept, so places noted inside it give way to the item
            // itself.
            m_lost.resize(lostBefore);
        }
        m_lost.push_back({section, path, Place::Item});
        return false;
    }
    return true;
}
