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
    // Not in the history yet: a message of a stranger the list does not
    // save, written once the user sees the chat or keeps the stranger.
    BYTE historyHeld = 0;
};
