// A contact's details: the pages of the contact's account, item id the
// contact id.
#pragma once

#include "CDetailsDialog.h"

class CContactDetailsDialog : public CDetailsDialog {
public:
    CContactDetailsDialog(HWND parent, int contact) : CDetailsDialog(parent, contact) {}
    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;
};
