// What a damaged settings file could not give, taken from the last copy of
// the settings that read whole, and what the user is told of it.
//
// Taken: every section the damaged file no longer holds; in a section it
// holds only in part, every item it lacks; and in an item kept cut (a list
// read up to the cut), every item of that list it lacks, the same way down.
// Whatever the damaged file still holds whole stays as it is.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "CBagSalvage.h"
#include "CJuxString.h"
#include "CPropertyBag.h"
#include "TextLookup.h"

class CSettingsRecovery {
public:
    // A section the damaged file holds only in part; cutLevels as
    // CBagSalvage::CutLevels gives it.
    void NoteIncomplete(const CJuxString& section, int cutLevels) { m_incomplete[section] = cutLevels; }
    void SetLost(std::vector<CBagSalvage::Place> lost) { m_lost = std::move(lost); }

    // The names of the sections in a settings file, read from their framing
    // alone; empty when the framing is damaged.
    static std::vector<CJuxString> SectionNames(const std::vector<unsigned char>& file);

    // Fills sections from the copy's bytes; false (and nothing taken) when
    // the copy does not read whole.
    bool Restore(const std::vector<unsigned char>& copy, std::map<CJuxString, CPropertyBag>& sections);

    // The notice: where the damaged file is kept, what was taken from the
    // copy, and what is lost.
    CJuxString Notice(const TextLookup& text) const;

private:
    // "section > key > what follows key", in the language of lookup.
    static CJuxString Describe(const TextLookup& lookup, const CBagSalvage::Place& place);

    std::map<CJuxString, int> m_incomplete;
    std::vector<CBagSalvage::Place> m_lost;
    // Sections taken whole, and places from which a section's items were taken.
    std::vector<CJuxString> m_takenSections;
    std::vector<CBagSalvage::Place> m_takenPlaces;
};
