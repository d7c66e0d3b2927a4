#include "CNewGroupDialog.h"

CNewGroupDialog::CNewGroupDialog(HWND parent)
    : CJuxModalDialog(GetModuleHandleW(nullptr), parent, DialogId, MenuId, 0), name(u"New group")
{
}

CNewGroupDialog::~CNewGroupDialog() = default;

INT_PTR CNewGroupDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
            // An empty name keeps the dialog open.
            if (DoDataExchange(1))
                EndDialog(IDOK);
            return 1;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return 1;
        default:
            break;
        }
    }
    return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

int CNewGroupDialog::DoDataExchange(int save)
{
    if (!m_hDlg)
        return 0;
    if (!save) {
        SetDlgItemTextW(m_hDlg, NameEdit, name);
        return 1;
    }
    WCHAR text[MaxName + 1] = {};
    GetDlgItemTextW(m_hDlg, NameEdit, text, MaxName + 1);
    if (!text[0])
        return 0;
    name = CJuxString(text);
    return 1;
}
