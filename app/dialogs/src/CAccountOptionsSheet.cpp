/*
 * Collects an account's option pages from the protocols manager and runs them as a modal sheet.
 */
#include "CAccountOptionsSheet.h"

#include "CProtocolsManager.h"

bool CAccountOptionsSheet::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    if (CProtocolsManager* protocols = CProtocolsManager::Instance())
        protocols->GetOptionsDlgInfo(GetItemId(), &pages);
    // Without a manager this still succeeds with nothing added, so a caller has to check the page
    // count too.
    return true;
}

void ShowAccountOptions(HWND parent, int accountNo)
{
    CAccountOptionsSheet sheet(parent, accountNo);
    sheet.DoModal();
}
