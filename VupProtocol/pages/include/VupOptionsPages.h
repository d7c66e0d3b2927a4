// The two pages a Vup account adds to the program's account options sheet:
// "Account" (login name and password) and "Connection" (login server and
// session options). The callbacks get the account number as item id and
// read and write the account's settings; a page whose account is gone does
// nothing and succeeds. GUI thread only.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "DlgPageInfo.h"

namespace VupOptionsPages {

// What the Account page shows in place of a stored password.
inline constexpr const char16_t* PasswordPlaceholder = u"**************";
// The longest login password; longer ones are cut.
inline constexpr int MaxPassword = 8;

// Appends "Account" and "Connection" to the sheet's pages.
void Append(CJuxArray<DlgPageInfo>* pages);

// The last stored state of "Show password" on any Vup account's page; kept
// only while the plug-in is loaded.
bool GetShowPassword();
void SetShowPassword(bool show);

// 1: the text holds an at sign and is an e-mail, kept as it is; 0: a number,
// its decimal digits alone; -1: empty or without any digit.
int NormalizeAccountId(const CJuxString& text, CJuxString& out);
// A login port: 1 to 65535 in decimal digits; 0 for anything else.
int ParsePort(const CJuxString& text);

}  // namespace VupOptionsPages

DlgPageResult AccountPageExchange(HWND page, int direction, int accountNo);
int AccountPageCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult ConnectionPageExchange(HWND page, int direction, int accountNo);
int ConnectionPageCommand(HWND page, int id, int code, LPARAM data);
