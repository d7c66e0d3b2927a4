// An account's options: the pages of the account's plug-in, item id the
// account number, soft keys "Apply" and "Cancel".
#pragma once

#include "CTabDialog.h"

class CAccountOptionsSheet : public CTabDialog {
public:
    CAccountOptionsSheet(HWND parent, int accountNo) : CTabDialog(parent, kApplyCancelMenu, 0) { m_itemId = accountNo; }
    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;
};

// Runs the account's options modally (GUI thread).
void ShowAccountOptions(HWND parent, int accountNo);
