// One user found by a meta search.
#pragma once

#include "CJuxString.h"

#include <windows.h>

struct FoundUser {
    DWORD number = 0;
    CJuxString nickname;
    CJuxString firstName;
    CJuxString lastName;
    CJuxString email;
    BYTE authorization = 0;
    WORD status = 0;  // the server's online indicator
    BYTE gender = 0;
    WORD age = 0;
};
