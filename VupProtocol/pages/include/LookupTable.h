// The Vup plug-in's code-to-name tables and the lookup files they are read
// from. The network gives countries, occupations, languages, interests,
// gender and marital status as small numbers; eight files beside the plug-in
// library name them.
//
// File format: UTF-16 little-endian text. Each line is a decimal code, a
// semicolon and a name, ended by CR LF (the last line may end without it).
// Every semicolon is dropped: the first one only separates the code from the
// name. A code part without digits is code 0; a line without a semicolon
// stores its code with an empty name; a later line with the same code
// replaces the earlier name. A line holds at most LookupTable::MaxLine units
// before its CR LF; the rest of a longer line is ignored. A leading
// byte-order mark is skipped.
//
// Threads: the tables are filled while the plug-in loads, before any
// account exists; afterwards only the pages read them, on the GUI thread.
// Nothing guards them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>

#include "CJuxString.h"

class LookupTable {
public:
    static constexpr int MaxLine = 253;
    using Map = std::map<int, CJuxString>;

    // The name of the code; an absent code is added with an empty name.
    CJuxString& operator[](int code) { return m_names[code]; }
    // The name of the code, or false when the table lacks it.
    bool Find(int code, CJuxString& name) const;
    void Set(int code, const CJuxString& name) { m_names[code] = name; }
    void Clear() { m_names.clear(); }
    size_t Count() const { return m_names.size(); }

    // In ascending code order.
    Map::const_iterator begin() const { return m_names.begin(); }
    Map::const_iterator end() const { return m_names.end(); }

private:
    Map m_names;
};

// Reads lines of the file format above from UTF-16 units into the table.
void ParseLookupText(const WCHAR* units, size_t count, LookupTable& table);

// Reads one lookup file into the table. A missing file is created empty;
// a file that cannot be read leaves the table as far as it got.
void LoadLookupFile(const CJuxString& path, LookupTable& table);

// The name stored under the code, or an empty text; the table is unchanged.
CJuxString LookupName(const LookupTable& table, int code);

// What a page shows for a code: its name, or the code in decimal when the
// table has no name for it (a missing or damaged file); empty for code 0
// without a name.
CJuxString CodeText(const LookupTable& table, int code);

// The eight tables of the plug-in, each filled from its file.
LookupTable& CountryTable();        // "countries.txt"
LookupTable& OccupationTable();     // "occupations.txt"
LookupTable& LanguageTable();       // "languages.txt"
LookupTable& InterestTable();       // "interests.txt"
LookupTable& GroupTable();          // "groups.txt"
LookupTable& PastBackgroundTable(); // "pastbg.txt"
LookupTable& GenderTable();         // "Gender.txt"
LookupTable& MaritalStatusTable();  // "MaritalStatus.txt"

// Loads the eight files from the folder (with its trailing '/'), in the
// order above. Done once, when the plug-in library loads.
void LoadLookupTables(const CJuxString& folder);

// Code combo boxes of the pages (sorted drop-down lists): the item data, not
// the position, carries the code.

// Empties the combo box, then adds an empty item with code 0 and one item
// per table entry (its CodeText).
void FillCodeCombo(HWND page, int control, const LookupTable& table);
// Selects the first item whose text begins with the code's name (the empty
// item for code 0 without a name). A code without a name gets an item of
// its own, showing the code, so that storing the page keeps it.
void SelectCode(HWND page, int control, const LookupTable& table, int code);
// The code of the selected item; 0 without a selection.
int SelectedCode(HWND page, int control);
