// Names and pictures of the Jabber statuses, as the protocols manager and the
// status menu show them. The names come from the plug-in's language pack.
#pragma once

#include "AccountStatusInfo.h"

namespace StatusTable {

// Status code 4 is taken as 3.
void GetStatusInfo(int status, AccountStatusInfo& info);

}  // namespace StatusTable
