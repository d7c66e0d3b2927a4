// One chat-log entry as its makers (contact-list control, history reader,
// message window) hand it to a chat log. The maker owns the record; the log
// copies what it needs.
#pragma once

#include "CJuxString.h"

struct ChatMessageItem {
    enum Kind : int { Incoming = 0, Outgoing = 1, Service = 2, Separator = 3 };

    int kind;
    int messageId;
    int imageId;
    CJuxString sender;    // messages: the name; service messages: the first text
    CJuxString timeText;  // messages: the time; service messages: the second text
    CJuxString text;      // messages only
    // Messages: the history does not have it (its save failed, or saving is
    // off), so a chat log keeps it for itself instead of reading it back.
    bool unsaved = false;
};
