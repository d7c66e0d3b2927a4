// One element of CContactList::GetAccountItems: a group (contact 0) or a
// contact with the group that holds it (group 0: the account's top level).
#pragma once

struct ContactListRef {
    int group = 0;
    int contact = 0;
};
