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
};
