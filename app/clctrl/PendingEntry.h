// One incoming message the user has not seen yet.
#pragma once

#include <windows.h>

#include "CJuxString.h"
#include "CTime.h"

struct PendingEntry {
    int serial = 0;
    int account = 0;
    int group = 0;
    int contact = 0;
    int kind = 0;
    int image = 0;
    CTime time;
    CJuxString text;
    BYTE postedToTab = 0;
    BYTE read = 0;
    // 1 when the contact's history holds the message: a chat shows it from
    // there, and its text is not kept once it is no longer among the newest.
    BYTE stored = 0;
};
