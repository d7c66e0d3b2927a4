// Base of the account and contact details dialogs: a tabbed dialog whose
// pages all come from the account's plug-in, with the soft keys "Update"
// and "Close". "Update" asks the account for its pages again (an online
// account then fetches fresh details) and reloads them; the pages are also
// reloaded when the account reports that details arrived (Reload*Details).
// GUI thread only, except the Reload functions.
#pragma once

#include "CTabDialog.h"

class CDetailsDialog : public CTabDialog {
public:
    static constexpr int kMenu = 145;
    static constexpr int kUpdateCommand = 32784;
    // Posted to an open dialog (from any thread): wParam the item id whose
    // details arrived.
    static constexpr UINT kReloadMessage = WM_APP + 0x120;

    explicit CDetailsDialog(HWND parent, int itemId);
    ~CDetailsDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
};
