// Contact list: mode, online-only, columns and rows without extra icons.
#include <commctrl.h>

#include "ControlHelpers.h"
#include "IClOptions.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kMode = 1024;
constexpr int kOnlineOnly = 1025;
constexpr int kColumns = 1026;
constexpr int kStatusOnly = 1027;

// Gives the zero-based index, or -1 (CB_ERR) when nothing is selected. Both uses in the store pass
// test for that case.
int Selected(HWND page, int control)
{
    return static_cast<int>(SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0));
}

}  // namespace

DlgPageResult ContactListExchange(HWND page, int direction, int)
{
    const PreferencesServices& services = GetPreferencesServices();
    IClOptions* control = services.contactListCtrl;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1067, 59, u"Mode:"},
                         {1094, 62, u"Show only online contacts"},
                         {1068, 63, u"Columns:"},
                         {1095, 64, u"Don't show additional icons"}});
        HWND mode = GetDlgItem(page, kMode);
        SendMessageW(mode, CB_RESETCONTENT, 0, 0);
        AddComboStringLocalized(mode, 60, u"Simple");
        AddComboStringLocalized(mode, 61, u"Groups");
        // Index 0 is "Simple" and 1 "Groups", the same numbers that are stored. Any other non-zero
        // byte is shown as "Groups".
        SendMessageW(mode, CB_SETCURSEL, ReadGuiByte(u"CL mode", 1) ? 1 : 0, 0);
        SetFocus(mode);
        SetChecked(page, kOnlineOnly, ReadGuiByte(u"CL online only", IClOptions::OnlineOnlyDefault) != 0);
        HWND columns = GetDlgItem(page, kColumns);
        SendMessageW(columns, CB_RESETCONTENT, 0, 0);
        for (const char16_t* n : {u"1", u"2", u"3", u"4"})
            SendMessageW(columns, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
        // The stored number counts from 1 and the index from 0. The default 2 selects index 1,
        // while a stored 9 is clamped to 4 and selects index 3.
        SendMessageW(columns, CB_SETCURSEL, static_cast<WPARAM>(Clamp(ReadGuiByte(u"CLCtrl columns", 2), 1, 4) - 1),
                     0);
        SetChecked(page, kStatusOnly, ReadGuiByte(u"Status only", 0) != 0);
        return Success();
    }
    if (direction != kDlgPageStore)
        return Success();
    int mode = Selected(page, kMode);
    // A live control is asked for its own mode, which counts over the stored byte; the byte
    // decides only when there is no control.
    int shownMode = control ? control->GetMode() : ReadGuiByte(u"CL mode", 1);
    if (mode >= 0 && mode != shownMode) {
        WriteGuiByte(u"CL mode", static_cast<char>(mode));
        if (control)
            control->SetMode(mode);
    }
    bool onlineOnly = IsChecked(page, kOnlineOnly);
    // The default here must match the one used for loading. Otherwise an untouched box could look
    // changed while the setting is still absent.
    if (onlineOnly != (ReadGuiByte(u"CL online only", IClOptions::OnlineOnlyDefault) != 0)) {
        WriteGuiByte(u"CL online only", onlineOnly ? 1 : 0);
        // The value is written before the control is told, and without a control it is still kept
        // for later.
        if (control)
            control->SetOnlineOnly(onlineOnly);
        // The message is posted, not sent, so the main menu is rebuilt after this call has
        // returned to the message loop and not in the middle of storing.
        if (services.mainWindow)
            PostMessageW(services.mainWindow, kRebuildMainMenuMessage, 0, 0);
    }
    // Turns the index back into a count: index 3 becomes 4 columns, and no selection, -1, becomes
    // 0, which the next test rejects.
    int columns = Selected(page, kColumns) + 1;
    if (columns >= 1 && columns != ReadGuiByte(u"CLCtrl columns", 2)) {
        WriteGuiByte(u"CLCtrl columns", static_cast<char>(columns));
        if (control)
            control->SetColumns(columns);
    }
    // The control reads it at every row it draws.
    char statusOnly = IsChecked(page, kStatusOnly) ? 1 : 0;
    // Compared as 0 or 1, so the byte is rewritten only if the box differs from it.
    if (statusOnly != ReadGuiByte(u"Status only", 0))
        WriteGuiByte(u"Status only", statusOnly);
    return Success();
}

}  // namespace prefs
