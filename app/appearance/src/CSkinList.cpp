/*
 * Keeps the skins in order and converts them to and from nested property bags. Load takes an
 * entry's colours from its stored bytes when their length fits, otherwise from the reader, and
 * from the defaults when that fails too. Serialize numbers the entries anew from 0 without gaps,
 * which Load needs because it stops at the first missing number. Prune drops the entries whose
 * folder is gone.
 */
#include "CSkinList.h"

#include <string>

#include "CPropertyBag.h"

namespace {

constexpr unsigned ColorBytes = ColorScheme::Count * 4;

CJuxString Decimal(int value)
{
    return CJuxString(std::to_string(value).c_str(), 65001);
}

// Works on a copy because ToLower changes the string in place.
CJuxString Lower(const CJuxString& text)
{
    CJuxString copy = text;
    copy.ToLower();
    return copy;
}

}  // namespace

SkinEntry* CSkinList::Find(const CJuxString& name)
{
    for (auto& entry : m_entries) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

SkinEntry* CSkinList::Append(const CJuxString& name, const ColorScheme& colors)
{
    auto entry = std::make_unique<SkinEntry>();
    entry->name = name;
    entry->colors = colors;
    m_entries.push_back(std::move(entry));
    // The local pointer is empty after the move, so the result is taken from the list.
    return m_entries.back().get();
}

SkinEntry* CSkinList::AppendFromFolder(const CJuxString& name, const ColorReader& reader)
{
    ColorScheme colors = DefaultColorScheme;
    // A reader may have filled in some colours before it failed, so the whole default scheme is
    // put back.
    if (!reader || !reader(name, colors.colors))
        colors = DefaultColorScheme;
    return Append(name, colors);
}

void CSkinList::Load(const void* data, unsigned size, const ColorReader& reader)
{
    CPropertyBag outer;
    if (!data || size == 0 || !outer.Parse(data, size))
        return;
    for (unsigned i = 0; i < outer.GetCount(); ++i) {
        const CPropertyItem* item = outer.Find(Decimal(static_cast<int>(i)));
        // A missing number ends the list, while a damaged item is only passed over. With items
        // "0", "1" and "3" the count is 3, "2" is not found and "3" stays unread.
        if (!item)
            break;
        CPropertyBag inner;
        if (item->GetLength() == 0 || !inner.Parse(item->GetData(), item->GetLength()))
            continue;
        const CPropertyItem* name = inner.Find(CJuxString(u"SN"));
        if (!name || name->GetLength() == 0)
            continue;
        const CPropertyItem* colors = inner.Find(CJuxString(u"SP"));
        if (colors && colors->GetLength() == ColorBytes) {
            ColorScheme scheme;
            const unsigned char* bytes = colors->GetData();
            for (int c = 0; c < ColorScheme::Count; ++c) {
                const unsigned char* p = bytes + c * 4;
                // Each byte is widened before its shift; the bytes 56 34 12 00 give 0x00123456.
                scheme.colors[c] = static_cast<COLORREF>(p[0]) | static_cast<COLORREF>(p[1]) << 8 |
                                   static_cast<COLORREF>(p[2]) << 16 | static_cast<COLORREF>(p[3]) << 24;
            }
            Append(name->GetString(), scheme);
        } else {
            AppendFromFolder(name->GetString(), reader);
        }
    }
}

std::vector<unsigned char> CSkinList::Serialize() const
{
    CPropertyBag outer;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const SkinEntry& entry = *m_entries[i];
        unsigned char colors[ColorBytes];
        for (int c = 0; c < ColorScheme::Count; ++c) {
            const COLORREF value = entry.colors.colors[c];
            // Lowest byte first, the order in which Load puts the value together again.
            for (int b = 0; b < 4; ++b)
                colors[c * 4 + b] = static_cast<unsigned char>(value >> (8 * b));
        }
        CPropertyBag inner;
        CPropertyItem name(CJuxString(u"SN"), nullptr, 0);
        name.SetString(entry.name);
        inner.Insert(name);
        inner.Insert(CPropertyItem(CJuxString(u"SP"), colors, static_cast<int>(ColorBytes)));
        // The bag tells its size first, so the buffer has its full length before anything is
        // written.
        std::vector<unsigned char> innerBytes(inner.GetSerializedSize());
        inner.Serialize(innerBytes.data(), static_cast<unsigned>(innerBytes.size()));
        outer.Insert(CPropertyItem(Decimal(static_cast<int>(i)), innerBytes.data(),
                                   static_cast<int>(innerBytes.size())));
    }
    std::vector<unsigned char> bytes(outer.GetSerializedSize());
    if (!bytes.empty())
        outer.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

void CSkinList::Prune(const std::vector<CJuxString>& folders, const std::function<void(SkinEntry*)>& removed)
{
    std::vector<CJuxString> lowered;
    lowered.reserve(folders.size());
    for (const CJuxString& folder : folders)
        lowered.push_back(Lower(folder));
    // Going backwards, an erase shifts only entries that were already checked. An empty folder
    // list removes everything.
    for (size_t i = m_entries.size(); i-- > 0;) {
        const CJuxString name = Lower(m_entries[i]->name);
        bool listed = false;
        for (const CJuxString& folder : lowered)
            listed = listed || folder == name;
        if (listed)
            continue;
        // The entry is still alive during the callback, but its pointer is dead after the erase
        // below.
        if (removed)
            removed(m_entries[i].get());
        m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(i));
    }
}
