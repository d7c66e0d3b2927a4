// The two pages a Jabber account adds to the program's account options
// sheet: "Account" (dialog 135) and "Expert" (dialog 136). The exchange
// callbacks get the account number; they read and write the account's
// settings and always succeed. GUI thread only.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "DlgPageInfo.h"
#include "JabberAccount.h"
#include "JabberAccounts.h"

namespace JabberPages {

inline constexpr int AccountDialog = 135;
inline constexpr int ExpertDialog = 136;
// What the Account page shows in place of a stored password.
inline constexpr const char16_t* PasswordMask = u"**************";

// The plug-in's own module, whose resources hold the page templates.
HINSTANCE ModuleInstance();
void AppendOptionsPages(CJuxArray<DlgPageInfo>* pages);

// Page helpers shared by the pages of the plug-in.
void SetLabel(HWND page, int control, int textId, const char16_t* fallback);
// The control's text, at most `limit` characters.
CJuxString ItemText(HWND page, int control, int limit);
// The control's text as a number; false when it holds none.
bool ItemNumber(HWND page, int control, int* value);
void EnableItems(HWND page, const int* controls, int count, bool enable);

// Loads or stores the page for its live account; a page whose account has
// gone does nothing. The option pages always succeed.
template <class Load, class Store>
DlgPageResult ExchangeWithAccount(HWND page, int direction, int accountNumber, Load load, Store store)
{
    if (std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber)) {
        if (direction == kDlgPageLoad)
            load(page, *account);
        else if (direction == kDlgPageStore)
            store(page, *account);
    }
    return DlgPageResult{};
}

}  // namespace JabberPages

DlgPageResult AccountPageProc(HWND page, int direction, int accountNumber);
int AccountPageCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult ExpertPageProc(HWND page, int direction, int accountNumber);
int ExpertPageCommand(HWND page, int id, int code, LPARAM data);
