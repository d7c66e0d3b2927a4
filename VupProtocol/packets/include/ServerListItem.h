// One item of the server-side list as it travels in 13/06 and the edits:
// name, group id, item id, type and the item's TLVs.
#pragma once

#include "CJuxString.h"
#include "CTLVCol.h"

#include <windows.h>

struct ServerListItem {
    static constexpr WORD Contact = 0;
    static constexpr WORD Group = 1;
    static constexpr WORD Visible = 2;
    static constexpr WORD Invisible = 3;
    static constexpr WORD Privacy = 4;
    static constexpr WORD Ignore = 14;

    CJuxString name;
    WORD groupId = 0;
    WORD itemId = 0;
    WORD type = 0;
    CTLVCol data;
};
