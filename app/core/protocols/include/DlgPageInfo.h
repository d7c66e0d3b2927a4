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

// direction 0 fills the controls, 1 stores them; itemId is the account number
// or contact id the dialog belongs to.
using DlgPageExchangeProc = DlgPageResult (*)(HWND page, int direction, int itemId);
using DlgPageCommandProc = int (*)(HWND page, int id, int code, LPARAM data);

struct DlgPageInfo {
    CJuxString title;
    int image = -1;
    HINSTANCE module = nullptr;
    int dialogId = 0;
    DlgPageExchangeProc exchange = nullptr;
    DlgPageCommandProc command = nullptr;
};
