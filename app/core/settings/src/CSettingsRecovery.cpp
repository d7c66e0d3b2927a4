/*
 * Fills a settings store that was read only in part from the last whole copy of its file, and
 * words the notice that tells the user. Restore parses the copy, adds the sections the store
 * lacks, merges into those recorded as incomplete, then sorts the places where reading stopped
 * into taken and lost. Notice reads those results through Describe, so it reports what was taken
 * only after Restore has run. SectionNames walks the same file layout without parsing the section
 * bodies.
 */
#include "CSettingsRecovery.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ServiceGuids.h"

namespace {

constexpr int kCodePageUtf8 = 65001;

// The notice's texts in the program's language pack, English when it lacks them.
enum TextId {
    kDamaged = 266,
    kTaken = 267,
    kLost = 268,
    kWhatFollows = 277,
    kEverything = 278,
};

// Declared ahead because SectionLabel falls back on it and is defined first.
CJuxString Printable(const CJuxString& name);

// The owner of a known section in words, the section's name otherwise.
CJuxString SectionLabel(const TextLookup& lookup, const CJuxString& name)
{
    static const struct {
        const JUX_GUID* owner;
        int id;
        const char16_t* english;
    } known[] = {
        {&CoreGuid, 269, u"program"},          {&GuiGuid, 270, u"windows"},
        {&ProtocolsGuid, 271, u"accounts"},    {&ContactListGuid, 272, u"contact list"},
        {&NetworkServiceGuid, 273, u"network"}, {&AppearanceGuid, 274, u"appearance"},
        {&SoundsGuid, 275, u"sounds"},         {&HistoryGuid, 276, u"history"},
    };
    for (const auto& entry : known) {
        // A section is recognised only when its name equals the text form of the owner's GUID.
        if (entry.owner->GetString() == name)
            return LookUpText(lookup, entry.id, entry.english);
    }
    return Printable(name);  // read from damaged bytes, it may hold anything
}

// A key as the user sees it: one read from damaged bytes may hold anything.
CJuxString Printable(const CJuxString& name)
{
    // The null check keeps a null pointer out of the u16string constructor.
    std::u16string units(name.GetUnits() ? name.GetUnits() : u"", static_cast<size_t>(name.GetLength()));
    for (char16_t& unit : units) {
        if (unit < 0x20 || unit == 0x7F)
            unit = u'?';
    }
    // Zero units have become '?' too, so c_str() ends only at the true end and no part of the name
    // is dropped.
    return CJuxString(units.c_str());
}

// Only name is cleaned here; where is expected to be printable already. An empty where gives the
// name alone, with no separator.
CJuxString JoinPath(const CJuxString& where, const CJuxString& name)
{
    return where.GetLength() ? where + CJuxString(u" > ") + Printable(name) : Printable(name);
}

// The caller must have checked that four bytes are there. The casts come before the shifts so that
// a high byte of 0x80 or more does not overflow a signed int.
uint32_t ReadLe32(const unsigned char* in)
{
    return in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

// The sections of a settings file that reads whole; false otherwise.
bool ParseWhole(const std::vector<unsigned char>& data, std::map<CJuxString, CPropertyBag>& sections)
{
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t n = data[pos];
        // A section is one byte of name length, n name bytes, four bytes of body length, then the
        // body. Subtracting from the size, here and below, keeps a huge declared length from
        // wrapping a sum.
        if (data.size() - pos < n + 5)
            return false;
        const uint32_t length = ReadLe32(&data[pos + 1 + n]);
        if (data.size() - pos - n - 5 < length)
            return false;
        CJuxString name = n ? CJuxString(&data[pos + 1], static_cast<int>(n), kCodePageUtf8) : CJuxString();
        CPropertyBag bag;
        // An empty body is a valid empty section and is not parsed. Otherwise the bag must use up
        // the body exactly.
        if (length && bag.Parse(&data[pos + 5 + n], length) != length)
            return false;
        // A repeated name keeps its last bag. On a later failure the sections read so far stay in
        // the map, so the caller must discard it, as Restore does.
        sections[name] = std::move(bag);
        pos += n + 5 + length;
    }
    return true;
}

// Adds to into the items of from that it lacks; with cutLevels > 0 its last
// item was kept cut, and its list gets the same, one level less. The names
// of the items added to or given a value go to changed.
void Merge(CPropertyBag& into, const CPropertyBag& from, int cutLevels, std::vector<CJuxString>* changed)
{
    // The cut item has to be picked before the loop, since an insertion may put another item last.
    // Its name is copied for the same reason; afterwards the pointer is only tested for null.
    const CPropertyItem* cut = cutLevels > 0 && into.GetCount() ? into.GetAt(into.GetCount() - 1) : nullptr;
    const CJuxString cutName = cut ? cut->GetName() : CJuxString();
    for (unsigned i = 0; i < from.GetCount(); ++i) {
        const CPropertyItem* item = from.GetAt(i);
        CPropertyItem* have = into.Find(item->GetName());
        if (!have) {
            if (into.Insert(*item) && changed)
                changed->push_back(item->GetName());
            continue;
        }
        // An item that is present and was not cut keeps its own value, even where the copy's
        // differs.
        if (!cut || !(have->GetName() == cutName))
            continue;
        CPropertyBag theirs;
        // The length test matters: parsing zero bytes returns 0, which would equal the length and
        // make an empty value look like a list.
        if (item->GetLength() == 0 || theirs.Parse(item->GetData(), item->GetLength()) != item->GetLength()) {
            // Not a list: what was kept of it is no value at all.
            have->SetBinary(item->GetData(), static_cast<int>(item->GetLength()));
            if (changed)
                changed->push_back(item->GetName());
            continue;
        }
        CPropertyBag mine;
        // If the kept bytes do not parse, mine stays empty and the copy's items are added as if
        // none had been there.
        mine.Parse(have->GetData(), have->GetLength());
        std::vector<CJuxString> added;
        // With cutLevels 2, the section's last item is opened, then the last item of that list,
        // and the innermost call, at 0, only adds what is lacking.
        Merge(mine, theirs, cutLevels - 1, &added);
        if (added.empty())
            continue;
        // The merge worked on a parsed duplicate, so the result must be serialised back into the
        // item.
        std::vector<unsigned char> bytes(mine.GetSerializedSize());
        unsigned length = mine.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
        have->SetBinary(bytes.data(), static_cast<int>(length));
        if (changed)
            changed->push_back(have->GetName());
    }
}

}  // namespace

// Gives the names in file order, repeats included. A file whose lengths do not add up gives an
// empty list, just as an empty file does.
std::vector<CJuxString> CSettingsRecovery::SectionNames(const std::vector<unsigned char>& file)
{
    std::vector<CJuxString> names;
    size_t pos = 0;
    while (pos < file.size()) {
        const size_t n = file[pos];
        if (file.size() - pos < n + 5)
            return {};
        const uint32_t length = ReadLe32(&file[pos + 1 + n]);
        if (file.size() - pos - n - 5 < length)
            return {};
        names.push_back(n ? CJuxString(&file[pos + 1], static_cast<int>(n), kCodePageUtf8) : CJuxString());
        pos += n + 5 + length;
    }
    return names;
}

// Returns false, with nothing changed, when the copy is empty or does not parse whole. A section
// that is present and not listed as incomplete is left alone.
bool CSettingsRecovery::Restore(const std::vector<unsigned char>& copy, std::map<CJuxString, CPropertyBag>& sections)
{
    std::map<CJuxString, CPropertyBag> whole;
    if (copy.empty() || !ParseWhole(copy, whole))
        return false;
    for (const auto& [name, bag] : whole) {
        auto have = sections.find(name);
        if (have == sections.end()) {
            sections[name] = bag;
            m_takenSections.push_back(name);
            continue;
        }
        auto incomplete = m_incomplete.find(name);
        if (incomplete != m_incomplete.end())
            Merge(have->second, bag, incomplete->second, nullptr);
    }
    // Where reading stopped in a section the copy holds, the copy's items
    // were taken; what the copy does not hold is lost. The places between
    // sections are named by the sections taken.
    std::vector<CBagSalvage::Place> lost;
    for (CBagSalvage::Place& place : m_lost) {
        if (place.keys.empty())
            continue;
        // A place inside a section that was taken as a whole is dropped, because the section's own
        // line in the notice covers it.
        if (whole.count(place.section) == 0)
            lost.push_back(std::move(place));
        else if (std::find(m_takenSections.begin(), m_takenSections.end(), place.section) == m_takenSections.end())
            m_takenPlaces.push_back(std::move(place));
    }
    // The loop moved places out of m_lost, so the list must be replaced as a whole.
    m_lost = std::move(lost);
    return true;
}

CJuxString CSettingsRecovery::Describe(const TextLookup& lookup, const CBagSalvage::Place& place)
{
    CJuxString where = place.section.GetLength() ? SectionLabel(lookup, place.section) : CJuxString();
    const bool after = place.kind == CBagSalvage::Place::After;
    // For After, the last key is held back so that the words can go in front of it, as in
    // "accounts > what follows Login".
    const size_t named = after && !place.keys.empty() ? place.keys.size() - 1 : place.keys.size();
    for (size_t i = 0; i < named; ++i)
        where = JoinPath(where, place.keys[i]);
    if (after) {
        // The text is joined directly to a name, so it has to bring its own trailing space.
        CJuxString follows = LookUpText(lookup, kWhatFollows, u"what follows ");
        return place.keys.empty() ? follows + where : JoinPath(where, follows + Printable(place.keys.back()));
    }
    if (place.kind == CBagSalvage::Place::Everything)
        return JoinPath(where, LookUpText(lookup, kEverything, u"everything"));
    return where;
}

// The damage sentence is there even when nothing was taken or lost, so the caller decides whether
// a notice is due.
CJuxString CSettingsRecovery::Notice(const TextLookup& lookup) const
{
    CJuxString text = LookUpText(lookup, kDamaged, u"The settings file was damaged; a copy is kept as settings.jux.bad.");
    if (!m_takenSections.empty() || !m_takenPlaces.empty()) {
        text += CJuxString(u"\n") + LookUpText(lookup, kTaken,
                                          u"Taken from the last whole copy of the settings, without the changes made "
                                          u"since that copy:");
        for (const CBagSalvage::Place& place : m_takenPlaces)
            text += CJuxString(u"\n") + Describe(lookup, place);
        for (const CJuxString& section : m_takenSections)
            text += CJuxString(u"\n") + SectionLabel(lookup, section);
    }
    if (!m_lost.empty()) {
        text += CJuxString(u"\n") +
                LookUpText(lookup, kLost, u"These settings could not be read, each with what followed it:");
        for (const CBagSalvage::Place& place : m_lost)
            text += CJuxString(u"\n") + Describe(lookup, place);
    }
    return text;
}
