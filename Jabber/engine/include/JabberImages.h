// The plug-in's pictures, registered once per process with the program's
// image service, and the status table built on them: names from the
// plug-in's language pack, one picture per status.
//
// Threads: any thread; the table has its own lock.
#pragma once

#include "AccountStatusInfo.h"
#include "CJuxArray.h"
#include "CMenuItemInfo.h"

namespace Services {
class CServicesManager;
}

namespace JabberImages {

// Positions in the image table.
enum : int {
    Protocol = 0,
    FirstStatus = 2,  // offline; the statuses follow in the table's order
    NotInList = 16,
    NeedsAuthorization = 17,
    Request = 18,
    Grant = 19,
    Revoke = 20,
    Count = 21,
};

extern const char16_t* const Files[Count];

// Registers the pictures when the table is empty (needs the image service).
void Register(Services::CServicesManager* services);
// Releases every registration and empties the table (at unload).
void ReleaseAll(Services::CServicesManager* services);
// The image index at that position (the last one for a position past the
// end), -1 when the table is empty.
int At(int position);
CJuxArray<int> All();
// Image-table position of a status picture, -1 for a code without one.
int StatusPosition(int status);

}  // namespace JabberImages

namespace StatusTable {

// Code, name and picture of the status (4 is taken as 3); info is left as it
// was for a code without a row.
void GetStatusInfo(int status, AccountStatusInfo& info);
// The status menu: statuses 5 to 9, 10 to 14, online and invisible, offline,
// with separators; the requested status checked; each item calls back with
// the status code.
void AppendStatusMenu(CJuxArray<CMenuItemInfo>& items, int requested, MenuItemCallback callback);

}  // namespace StatusTable
