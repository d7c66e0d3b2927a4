/*
 * Carries a single text, the reason for an authorization request, between m_reason and its edit
 * control. DoDataExchange(0) shows the text and any other value reads it back, cut to MaxText.
 * Nothing is checked here, so an empty reason is accepted.
 */
#include "AuthRequestDialog.h"

#include "CVupTexts.h"
#include "VupDialogCommands.h"
#include "VupModule.h"
#include "VupPageControls.h"
#include "VupPageIds.h"
#include "VupSoftKeys.h"

using namespace VupPageControls;

AuthRequestDialog::AuthRequestDialog(HWND parent, const CJuxString& reason)
    : CJuxModalDialog(VupModuleInstance(), parent, IDD_VUP_AUTH_REQUEST, IDR_VUP_OK_CANCEL, 0), m_reason(reason)
{
}

INT_PTR AuthRequestDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handled OK or Cancel stops here; every other message goes on to the base class.
    if (VupDialogCommands::Handle(*this, message, wParam))
        return 1;
    return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

void AuthRequestDialog::OnInitDialog()
{
    CJuxModalDialog::OnInitDialog();
    SetWindowTextW(m_hDlg, CVupTexts::Get(33, "Authorization request"));
    SetLabel(m_hDlg, IDC_VUP_REASON_LABEL, 34, "Enter request reason");
}

int AuthRequestDialog::DoDataExchange(int save)
{
    if (save == 0)
        SetText(m_hDlg, IDC_VUP_REASON, m_reason);
    else
        m_reason = Text(m_hDlg, IDC_VUP_REASON, MaxText);
    return CJuxModalDialog::DoDataExchange(save);
}

int AuthRequestDialog::GetSoftKeyCap(int key, CJuxString& caption) { return GetVupSoftKeyCap(key, caption); }

HBRUSH AuthRequestDialog::GetBkBrush()
{
    // The brush is null when the image service is not there, so the base class's background takes
    // over.
    HBRUSH brush = VupDialogCommands::SkinBrush();
    return brush ? brush : CJuxModalDialog::GetBkBrush();
}
