/*
 * Gets the detail pages of one account from the protocols manager, and fails when there is no
 * manager.
 */
#include "CAccountDetailsDialog.h"

#include "CProtocolsManager.h"

bool CAccountDetailsDialog::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    CProtocolsManager* protocols = CProtocolsManager::Instance();
    if (!protocols)
        return false;
    protocols->GetAccountDetailsDlgInfo(GetItemId(), &pages);
    return true;
}
