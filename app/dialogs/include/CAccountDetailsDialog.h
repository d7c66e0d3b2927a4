// The user's own details on one account, item id the account number.
#pragma once

#include "CDetailsDialog.h"

class CAccountDetailsDialog : public CDetailsDialog {
public:
    CAccountDetailsDialog(HWND parent, int accountNo) : CDetailsDialog(parent, accountNo) {}
    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;
};
