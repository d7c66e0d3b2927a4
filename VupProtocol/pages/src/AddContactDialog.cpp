/*
 * Moves three texts between the members and the dialog's controls. OnInitDialog fills the group
 * combo, DoDataExchange(0) shows the members, and DoDataExchange with another value checks the
 * controls and stores them. The members change only after both checks pass, so the getters never
 * give a half-accepted entry.
 */
#include "AddContactDialog.h"

#include "CVupTexts.h"
#include "VupDialogCommands.h"
#include "VupModule.h"
#include "VupPageControls.h"
#include "VupPageIds.h"
#include "VupSoftKeys.h"

using namespace VupPageControls;

AddContactDialog::AddContactDialog(HWND parent, const CJuxString& accountName, const CJuxString& contactName,
                                   const CJuxString& group, const CJuxArray<CJuxString>& groups)
    : CJuxModalDialog(VupModuleInstance(), parent, IDD_VUP_ADD_CONTACT, IDR_VUP_OK_CANCEL, 0),
      m_accountName(accountName),
      m_contactName(contactName),
      m_group(group),
      m_groups(groups)
{
}

INT_PTR AddContactDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // OK and Cancel are finished here and must not reach the base class as well.
    if (VupDialogCommands::Handle(*this, message, wParam))
        return 1;
    return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

void AddContactDialog::OnInitDialog()
{
    HWND groups = GetDlgItem(m_hDlg, IDC_VUP_ADD_GROUP);
    // The entries go in before the base class's OnInitDialog, because the group can be selected
    // only once the list holds it.
    for (int i = 0; i < m_groups.Count(); ++i)
        SendMessageW(groups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(m_groups[i])));
    CJuxModalDialog::OnInitDialog();
    SetWindowTextW(m_hDlg, CVupTexts::Get(45, "Add contact"));
    SetLabel(m_hDlg, IDC_VUP_ADD_ACCOUNT_LABEL, 46, "Account name");
    SetLabel(m_hDlg, IDC_VUP_ADD_NAME_LABEL, 47, "Contact name");
    SetLabel(m_hDlg, IDC_VUP_ADD_GROUP_LABEL, 48, "Group");
}

int AddContactDialog::DoDataExchange(int save)
{
    HWND groups = GetDlgItem(m_hDlg, IDC_VUP_ADD_GROUP);
    // The search from -1 starts at the top of the list and ignores case: a given "work" selects
    // "Workmates". With no groups at all, CB_SETCURSEL fails too and nothing is selected.
    if (save == 0) {
        SetText(m_hDlg, IDC_VUP_ADD_ACCOUNT, m_accountName);
        SetText(m_hDlg, IDC_VUP_ADD_NAME, m_contactName);
        // The first group that begins with the given one, else the first.
        if (SendMessageW(groups, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(m_group))) == CB_ERR ||
            SendMessageW(groups, CB_GETCURSEL, 0, 0) == CB_ERR)
            SendMessageW(groups, CB_SETCURSEL, 0, 0);
        return CJuxModalDialog::DoDataExchange(save);
    }
    // All three texts are read into locals first. An empty contact name is accepted; only the
    // account name and the group are required.
    const CJuxString accountName = Text(m_hDlg, IDC_VUP_ADD_ACCOUNT, MaxText);
    const CJuxString contactName = Text(m_hDlg, IDC_VUP_ADD_NAME, MaxText);
    const CJuxString group = Text(m_hDlg, IDC_VUP_ADD_GROUP, MaxText);
    // A refused store keeps the texts given, so a later Cancel returns them.
    if (accountName.GetLength() == 0) {
        SetFocus(GetDlgItem(m_hDlg, IDC_VUP_ADD_ACCOUNT));
        // Returning 0 reports the store as failed, which keeps the dialog open on the field that
        // has the focus.
        return 0;
    }
    if (group.GetLength() == 0) {
        SetFocus(groups);
        return 0;
    }
    m_accountName = accountName;
    m_contactName = contactName;
    m_group = group;
    return CJuxModalDialog::DoDataExchange(save);
}

int AddContactDialog::GetSoftKeyCap(int key, CJuxString& caption) { return GetVupSoftKeyCap(key, caption); }

HBRUSH AddContactDialog::GetBkBrush()
{
    // Without the image service there is no skin brush, and the base class supplies the
    // background.
    HBRUSH brush = VupDialogCommands::SkinBrush();
    return brush ? brush : CJuxModalDialog::GetBkBrush();
}
