// Asks for the account name, display name and group of a contact to add to
// the server-side list. DoModal returns 1 after OK and 2 after Cancel; the
// getters then give what the user entered (after OK) or what was given.
// OK stays open, with the focus on the field, while the account name or
// the group is empty. Runs on the thread that opens it (the GUI thread).
#pragma once

#include "CJuxArray.h"
#include "CJuxModalDialog.h"
#include "CJuxString.h"

class AddContactDialog : public CJuxModalDialog {
public:
    static constexpr int MaxText = 255;

    // The group names are copied; the group given is selected when an
    // entry begins with it, the first entry otherwise.
    AddContactDialog(HWND parent, const CJuxString& accountName, const CJuxString& contactName,
                     const CJuxString& group, const CJuxArray<CJuxString>& groups);

    CJuxString GetAccountName() const { return m_accountName; }
    CJuxString GetContactName() const { return m_contactName; }
    CJuxString GetGroup() const { return m_group; }

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
    HBRUSH GetBkBrush() override;

private:
    CJuxString m_accountName;
    CJuxString m_contactName;
    CJuxString m_group;
    CJuxArray<CJuxString> m_groups;
};
