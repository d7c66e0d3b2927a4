// What a Vup account keeps per item of its server-side list.
#pragma once

#include "CTLVCol.h"
#include "ServerListItem.h"

struct ServerListEntry {
    ServerListItem item;
    int contactId = 0;     // the matching group or contact of the contact list; 0 none yet
    int status = 0;        // the contact's status code
    CTLVCol userInfo;      // TLVs of the contact's last online notification
    BYTE authRequested = 0;
    bool stranger = false;  // a sender outside the list: not cached until it is added to a group
};

// A list edit sent and not yet answered.
struct PendingListEdit {
    enum Kind : BYTE { Add = 1, Update = 2, Delete = 3, MoveDelete = 4, MoveAdd = 5 };
    Kind kind = Add;
    ServerListItem item;  // as sent
    // The second half of a move: the moved entry's group and item before it.
    WORD fromGroupId = 0;
    WORD fromItemId = 0;
};
