// What the user searches for: filled by the search pages and handed to the
// account with the "Search" request.
#pragma once

#include "CJuxString.h"

#include <windows.h>

struct SearchCriteria {
    int kind = 0;  // 0 by number, 1 by e-mail, 2 white pages
    DWORD number = 0;
    CJuxString email;
    BYTE onlineOnly = 0;
    CJuxString nickname;
    CJuxString firstName;
    CJuxString lastName;
    CJuxString city;
    CJuxString keywords;
    BYTE language = 0;
    BYTE gender = 0;
    BYTE minAge = 0;
    BYTE maxAge = 0;
    BYTE maritalStatus = 0;
    WORD country = 0;
    WORD occupation = 0;
    WORD interestsCategory = 0;
    WORD pastCategory = 0;
    WORD affiliationCategory = 0;
};
