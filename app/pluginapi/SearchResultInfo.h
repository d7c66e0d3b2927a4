// One user found by an account's search, carried by "Search result" (in a
// CSearchResultEventArg) and handed back to the account with "Init find menu".
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"

struct SearchResultInfo {
    int contact = 0;  // the found user's contact id; 0 ends the search
    CJuxArray<int> images{10};
    CJuxString accountName;
    CJuxString nickname;
    CJuxString firstName;
    CJuxString lastName;
    CJuxString email;
    BYTE gender = 0;  // 1 female, 2 male
    WORD age = 0;     // shown when 1 to 999
};
