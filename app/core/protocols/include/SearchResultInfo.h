// One user found by an account's search, carried by "Search result" and
// handed back to the account with "Init find menu".
#pragma once

#include "CJuxArray.h"
#include "CJuxString.h"

struct SearchResultInfo {
    int accountNo = 0;  // 0 ends the search
    CJuxArray<int> images{10};
    CJuxString accountName;
    CJuxString nickname;
    CJuxString firstName;
    CJuxString lastName;
    CJuxString email;
};
