// The plug-in's eight tables and the combo boxes filled from them.
#include <windows.h>


#include "LookupTable.h"

// Each table lives inside its function and is made on the first call, so it can be used regardless
// of the order in which files are initialised. The returned reference is always to the same table.
#define JUX_LOOKUP_TABLE(Name)    \
    LookupTable& Name()           \
    {                             \
        static LookupTable table; \
        return table;             \
    }

JUX_LOOKUP_TABLE(CountryTable)
JUX_LOOKUP_TABLE(OccupationTable)
JUX_LOOKUP_TABLE(LanguageTable)
JUX_LOOKUP_TABLE(InterestTable)
JUX_LOOKUP_TABLE(GroupTable)
JUX_LOOKUP_TABLE(PastBackgroundTable)
JUX_LOOKUP_TABLE(GenderTable)
JUX_LOOKUP_TABLE(MaritalStatusTable)

#undef JUX_LOOKUP_TABLE

void LoadLookupTables(const CJuxString& folder)
{
    // The folder is joined to the file name as it stands, so it must already end with a path
    // separator.
    const struct {
        const char16_t* file;
        LookupTable& table;
    } files[] = {
        {u"countries.txt", CountryTable()},     {u"occupations.txt", OccupationTable()},
        {u"languages.txt", LanguageTable()},    {u"interests.txt", InterestTable()},
        {u"groups.txt", GroupTable()},          {u"pastbg.txt", PastBackgroundTable()},
        {u"Gender.txt", GenderTable()},         {u"MaritalStatus.txt", MaritalStatusTable()},
    };
    for (const auto& entry : files)
        LoadLookupFile(folder + CJuxString(entry.file), entry.table);
}

// Rebuilds the list from the table, with the code of each row kept as its item data. SelectCode
// and SelectedCode depend on that data.
void FillCodeCombo(HWND page, int control, const LookupTable& table)
{
    HWND combo = GetDlgItem(page, control);
    if (!combo)
        return;
    // Deleting a row returns how many are left, so the loop ends at 0, or at the negative error
    // value when there was nothing to delete.
    while (SendMessageW(combo, CB_DELETESTRING, 0, 0) > 0) {
    }
    // If rows are still there, the filling is given up rather than adding a second set below them.
    if (SendMessageW(combo, CB_GETCOUNT, 0, 0) != 0)
        return;
    // The empty row with code 0 lets the user choose nothing.
    LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    if (at >= 0)
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), 0);
    for (const auto& entry : table) {
        const int code = entry.first;
        const CJuxString text = CodeText(table, code);
        at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetUnits() ? text.GetUnits() : u""));
        // The returned position is used, not a running count, because a sorted combo box puts the
        // row where it belongs.
        if (at >= 0)
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(code));
    }
}

// The combo box must have been filled before. A named code is looked up by its text, an unnamed
// one by the item data of the rows.
void SelectCode(HWND page, int control, const LookupTable& table, int code)
{
    HWND combo = GetDlgItem(page, control);
    if (!combo)
        return;
    CJuxString name = LookupName(table, code);
    if (name.GetLength() == 0 && code != 0) {
        // Unknown to the file: shown as the code, and kept by a store.
        CJuxString text = CodeText(table, code);
        // FillCodeCombo may already have listed this code as a number, and so may an earlier call;
        // searching first avoids a second row for it.
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code) {
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                return;
            }
        }
        LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetUnits()));
        if (at >= 0) {
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(code));
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        return;
    }
    // -1 starts the search at the top of the list.
    SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(name.GetUnits() ? name.GetUnits() : u""));
}

// Gives 0 when no row is selected, the same as the empty row; a control that does not exist also
// ends up as 0. Callers therefore need no error case.
int SelectedCode(HWND page, int control)
{
    LRESULT selected = SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return 0;
    return static_cast<int>(SendDlgItemMessageW(page, control, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}
