// Small helpers of the preferences' and settings sheet's pages: check
// boxes, enabling groups of controls, localized labels, numbers and texts
// of controls, one-byte options of the program and popup menus.
#pragma once

#include <initializer_list>

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "DlgPageInfo.h"

namespace prefs {

struct Label {
    int control;
    int textId;
    const char16_t* fallback;
};

void SetLabels(HWND page, std::initializer_list<Label> labels);
bool IsChecked(HWND page, int control);
void SetChecked(HWND page, int control, bool on);
void EnableItems(HWND page, std::initializer_list<int> controls, bool on);
// The unsigned number in an edit; 0 for a non-number.
int ItemNumber(HWND page, int control);
// At most maxLength characters of the control's text.
CJuxString ItemText(HWND page, int control, int maxLength = 0x7FFFFFFF);
void SetItemText(HWND page, int control, const CJuxString& text);
// An up-down control bound to its edit, with range and position.
void SetUpDown(HWND page, int upDown, int buddy, int low, int high, int value);
inline int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// One-byte options under GuiGuid; the default when the key is missing.
char ReadGuiByte(const char16_t* key, char fallback);
void WriteGuiByte(const char16_t* key, char value);

// Through the program's popup tracking.
UINT TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner);

// Fills a drop-down list with heap copies of names (freed here) and selects
// the item equal to current; -1 when none is.
int FillComboWithNames(HWND combo, CJuxArray<WCHAR*>& names, const CJuxString& current);
// The selected item's text; false when nothing is selected.
bool SelectedComboText(HWND combo, CJuxString& out);

inline DlgPageResult Success() { return DlgPageResult{}; }

}  // namespace prefs
