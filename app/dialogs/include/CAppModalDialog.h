// Base of the main program's modal dialogs: the program's own resources and
// skin, and the soft-key commands OK (closes when storing succeeds), Cancel
// and Apply (stores and stays open). GUI thread only.
#pragma once

#include "CJuxModalDialog.h"

class CAppModalDialog : public CJuxModalDialog {
public:
    // Command of "Apply" (soft-key menu 137) and of "Search" (menu 159).
    static constexpr int kApplyCommand = 32774;
    // The soft-key menu whose keys read "Apply" and "Cancel".
    static constexpr int kApplyCancelMenu = 137;

    // menuIsToolbar: 1 when menuId names a menu-bar resource, 0 a plain menu.
    CAppModalDialog(HWND parent, int dialogId, int menuId, int menuIsToolbar);
    ~CAppModalDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
    HBRUSH GetBkBrush() override;
};
