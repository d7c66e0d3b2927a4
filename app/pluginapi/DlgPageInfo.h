// One page of a tabbed dialog contributed by the program or a plug-in. The same
// declarations are compiled into every module, so field order and widths are
// fixed.
#pragma once

#include <windows.h>

#include "CJuxString.h"

struct DlgPageResult {
    bool failed = false;   // true stops the exchange
    CJuxString message;    // shown to the user when failed
    int focusControl = 0;  // control that gets the focus when failed
};

// Directions of an exchange. Before storing, the dialog asks every page to
// check its controls without storing anything (a page with nothing to check
// succeeds), so that one refused value leaves every page's data as it was.
constexpr int kDlgPageLoad = 0;   // fill the controls from the data
constexpr int kDlgPageStore = 1;  // read the controls and apply the values
constexpr int kDlgPageCheck = 2;  // refuse bad values; store nothing

// itemId is the account number or contact id the dialog belongs to, 0 for
// the program's own sheets.
using DlgPageExchangeProc = DlgPageResult (*)(HWND page, int direction, int itemId);
// Control notifications of the page (id, code), owner drawing (code 43 with
// the DRAWITEMSTRUCT, 44 with the MEASUREITEMSTRUCT), list-box keys (code 46
// with the key) and WM_NOTIFY (code from the NMHDR, data the NMHDR).
using DlgPageCommandProc = int (*)(HWND page, int id, int code, LPARAM data);

struct DlgPageInfo {
    CJuxString title;
    int image = -1;
    HINSTANCE module = nullptr;
    int dialogId = 0;
    DlgPageExchangeProc exchange = nullptr;
    DlgPageCommandProc command = nullptr;
};

// The command callback of a page that handles no control.
inline int DlgPageNoCommand(HWND, int, int, LPARAM) { return 0; }
