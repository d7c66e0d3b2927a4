/*
 * Hands the contact-list control's requests on to the program's dialogs, the clipboard and the
 * system idle timer.
 */
#include "CClDialogs.h"

#include "CAccountOptionsSheet.h"
#include "CNewGroupDialog.h"
#include "ControlHelpers.h"
#include "DetailsDialogs.h"
#include "jux/IdleTimer.h"

bool CClDialogs::AskName(HWND parent, CJuxString& name)
{
    CNewGroupDialog dialog(parent);
    if (name.GetLength() > 0)
        dialog.name = name;
    if (dialog.DoModal() != IDOK)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's text as it was.
    name = dialog.GetName();
    return true;
}

// The leading :: picks the global function; without it the method would call itself.
void CClDialogs::ShowAccountOptions(HWND parent, int account) { ::ShowAccountOptions(parent, account); }

void CClDialogs::ShowContactDetails(HWND parent, int contact) { ::ShowContactDetails(parent, contact); }

void CClDialogs::CopyText(const CJuxString& text) { CopyTextToClipboard(text.GetUnits() ? text.GetUnits() : u""); }

void CClDialogs::ResetIdleTimer() { SystemIdleTimerReset(); }
