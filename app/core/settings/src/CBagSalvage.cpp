#include "CBagSalvage.h"

#include <memory>
#include <vector>

namespace {

constexpr int Utf8 = 65001;
// Lists nest a few levels deep (section, "CL data", account, group, contact).
constexpr int MaxDepth = 8;

CJuxString Join(const CJuxString& where, const CJuxString& name)
{
    return where.GetLength() ? where + CJuxString(u" > ") + name : name;
}

}  // namespace

CJuxString CBagSalvage::Following(const CJuxString& where, const CPropertyBag& bag)
{
    const CPropertyItem* last = bag.GetCount() ? bag.GetAt(bag.GetCount() - 1) : nullptr;
    return Join(where, last ? CJuxString(u"what follows ") + last->GetName() : CJuxString(u"everything"));
}

bool CBagSalvage::Read(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag, const CJuxString& where)
{
    return ReadItems(data, size, cut, bag, where, 0);
}

bool CBagSalvage::ReadItems(const unsigned char* data, size_t size, bool cut, CPropertyBag& bag,
                            const CJuxString& where, int depth)
{
    size_t used = 0;
    while (used < size) {
        const unsigned char* at = data + used;
        const size_t left = size - used;
        CPropertyItem item;
        unsigned n = left > 0xFFFFFFFFu ? 0 : item.Parse(at, static_cast<unsigned>(left));
        if (n > 0) {
            bag.Insert(item);
            used += n;
            continue;
        }
        // The item does not fit: what of it can be read?
        const size_t nameLength = at[0];
        if (left < 1 + nameLength) {
            m_lost.push_back(Following(where, bag));
            return false;
        }
        CJuxString name = nameLength ? CJuxString(at + 1, static_cast<int>(nameLength), Utf8) : CJuxString();
        const CJuxString path = Join(where, name);
        const size_t valueStart = 1 + nameLength + 4;
        if (cut && left > valueStart && depth < MaxDepth) {
            CPropertyBag nested;
            const size_t lostBefore = m_lost.size();
            if (ReadItems(at + valueStart, left - valueStart, true, nested, path, depth + 1))
                m_lost.push_back(Following(path, nested));  // cut between two of its items
            if (nested.GetCount() > 0) {
                std::vector<unsigned char> bytes(nested.GetSerializedSize());
                unsigned length = nested.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
                bag.Insert(CPropertyItem(name, bytes.data(), static_cast<int>(length)));
                return false;
            }
            m_lost.resize(lostBefore);
        }
        m_lost.push_back(path);
        return false;
    }
    return true;
}
