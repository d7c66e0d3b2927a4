/*
 * Wraps the Win32 calls that the settings pages repeat. Helpers that take a page and a control id
 * look the control up on each call, and check marks, numbers and texts pass straight between
 * control and caller with nothing kept here. One-byte options and popup tracking ask
 * GetPreferencesServices() each time, so a missing service means the fallback, no write or the
 * plain Windows call. The combo helpers work as a pair: one fills the list and selects an item,
 * the other reads the selected text back.
 */
#include "PageControls.h"

#include <commctrl.h>

#include <vector>

#include "CSettingsManager.h"
#include "ControlHelpers.h"
#include "PreferencesServices.h"
#include "ServiceGuids.h"

namespace prefs {

void SetLabels(HWND page, std::initializer_list<Label> labels)
{
    for (const Label& label : labels) {
        if (HWND control = GetDlgItem(page, label.control))
            SetWindowTextLocalized(control, label.textId, label.fallback);
    }
}

bool IsChecked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

void SetChecked(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

void EnableItems(HWND page, std::initializer_list<int> controls, bool on)
{
    for (int id : controls) {
        if (HWND control = GetDlgItem(page, id))
            EnableWindow(control, on ? TRUE : FALSE);
    }
}

int ItemNumber(HWND page, int control)
{
    BOOL ok = FALSE;
    UINT value = GetDlgItemInt(page, control, &ok, FALSE);
    // A number above 2147483647 counts as no number and gives 0, since the result has to fit an
    // int; 3000000000 would otherwise turn negative.
    return ok && value <= 0x7FFFFFFF ? static_cast<int>(value) : 0;
}

CJuxString ItemText(HWND page, int control, int maxLength)
{
    CJuxString text;
    if (HWND wnd = GetDlgItem(page, control))
        GetWindowTextString(wnd, text);
    if (text.GetLength() > maxLength)
        text = text.Substring(0, maxLength);
    return text;
}

void SetItemText(HWND page, int control, const CJuxString& text)
{
    if (HWND wnd = GetDlgItem(page, control))
        SetWindowTextString(wnd, text);
}

void SetUpDown(HWND page, int upDown, int buddy, int low, int high, int value)
{
    HWND arrows = GetDlgItem(page, upDown);
    if (arrows) {
        SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, buddy)), 0);
        SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    }
    // The value goes in as unsigned and isn't held to low and high here, so the caller must pass
    // one that is in range and not negative.
    SetDlgItemInt(page, buddy, static_cast<UINT>(value), FALSE);
}

char ReadGuiByte(const char16_t* key, char fallback)
{
    char value = fallback;
    CSettingsManager* settings = GetPreferencesServices().settings;
    if (!settings || !settings->ReadByte(GuiGuid, CJuxString(key), &value))
        return fallback;
    return value;
}

void WriteGuiByte(const char16_t* key, char value)
{
    if (CSettingsManager* settings = GetPreferencesServices().settings)
        settings->WriteByte(GuiGuid, CJuxString(key), &value);
}

UINT TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    const PreferencesServices& services = GetPreferencesServices();
    if (services.trackPopup)
        return services.trackPopup(menu, flags, x, y, owner);
    // The result is the chosen command only when flags hold TPM_RETURNCMD; without it Windows
    // returns just success or failure.
    return static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
}

int FillComboWithNames(HWND combo, CJuxArray<WCHAR*>& names, const CJuxString& current)
{
    int selected = -1;
    for (int i = 0; i < names.Count(); ++i) {
        WCHAR* name = names[i];
        LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (selected < 0 && index >= 0 && current == CJuxString(name))
            selected = static_cast<int>(index);
        // The combo box has its own copy of the text by now, so the heap copy can go; the array is
        // emptied afterwards to leave no dangling pointers.
        delete[] name;
    }
    names.RemoveAll();
    if (selected >= 0)
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return selected;
}

bool SelectedComboText(HWND combo, CJuxString& out)
{
    LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return false;
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return false;
    // The reported length leaves out the terminator, hence one more place.
    std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    out = CJuxString(text.data());
    return true;
}

}  // namespace prefs
