// Where a chat log view gets back the stored messages it let go of. The
// log's stored messages are numbered 0, 1, 2 ... in the order they were added
// (for a chat, the order the history file has them in).
#pragma once

#include <vector>

#include "ChatMessageItem.h"

class IChatLogSource {
public:
    virtual ~IChatLogSource() = default;
    // Appends the stored messages numbered first .. first + count - 1 that
    // can be read, oldest first.
    virtual void Load(int first, int count, std::vector<ChatMessageItem>& items) = 0;
};
