/*
 * Finds the account a contact belongs to and asks the protocols manager for that account's pages
 * on the contact, failing when the list or the manager is missing.
 */
#include "CContactDetailsDialog.h"

#include "CContactList.h"
#include "CProtocolsManager.h"

bool CContactDetailsDialog::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    CContactList* list = CContactList::Instance();
    CProtocolsManager* protocols = CProtocolsManager::Instance();
    if (!list || !protocols)
        return false;
    int contact = GetItemId();
    auto account = static_cast<int>(list->GetContactAccount(contact));
    protocols->GetContactDetailsDlgInfo(account, contact, &pages);
    return true;
}
