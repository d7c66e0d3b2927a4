// The known skins with their colours, in the order they were loaded or
// added; kept in the settings as "Skins": a property bag whose items "0",
// "1", ... each hold a nested bag with "SN" (folder name) and "SP" (the 21
// colours as 84 bytes of little-endian COLORREF values).
//
// Entries are heap objects that stay put while the list grows, so a pointer
// to an entry's colours stays valid until the entry is removed.
// Not thread-safe: used on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CJuxString.h"
#include "SkinEntry.h"

class CSkinList {
public:
    // Colours of a skin without stored ones: false when it has none.
    using ColorReader = std::function<bool(const CJuxString& skin, COLORREF colors[21])>;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    SkinEntry* GetAt(int index) { return index >= 0 && index < GetCount() ? m_entries[index].get() : nullptr; }
    // First entry of that name (exact comparison), null when none.
    SkinEntry* Find(const CJuxString& name);
    SkinEntry* Append(const CJuxString& name, const ColorScheme& colors);
    // Appends an entry with the skin's own colours, or the defaults.
    SkinEntry* AppendFromFolder(const CJuxString& name, const ColorReader& reader);
    void RemoveAll() { m_entries.clear(); }

    // Appends the entries of a stored list: items "0", "1", ... up to the
    // first missing one; an empty or nameless item is skipped; an "SP" that
    // is not 84 bytes gives the skin's own colours or the defaults.
    void Load(const void* data, unsigned size, const ColorReader& reader);
    std::vector<unsigned char> Serialize() const;

    // Removes the entries whose name matches none of the folders (compared
    // without regard to case); calls `removed` with each before it goes.
    void Prune(const std::vector<CJuxString>& folders, const std::function<void(SkinEntry*)>& removed);

private:
    std::vector<std::unique_ptr<SkinEntry>> m_entries;
};
