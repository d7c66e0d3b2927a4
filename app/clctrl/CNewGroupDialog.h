// The small modal dialog that asks for the name of a new or renamed group or
// contact: one edit field, "OK" and "Cancel" on the soft keys.
#pragma once

#include "CJuxModalDialog.h"
#include "CJuxString.h"

class CNewGroupDialog : public CJuxModalDialog {
public:
    static constexpr int DialogId = 102;
    static constexpr int MenuId = 138;
    static constexpr int NameEdit = 1026;
    static constexpr int MaxName = 255;

    explicit CNewGroupDialog(HWND parent);
    ~CNewGroupDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;

    CJuxString GetName() const { return name; }

    CJuxString name;
};
