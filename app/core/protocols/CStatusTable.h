// The fifteen statuses in menu order with their localised names and skin
// pictures: the descriptions of the summary status and the summary status menu.
// Written on the manager's thread, read from the GUI thread, so guarded.
#pragma once

#include <functional>

#include "AccountStatusInfo.h"
#include "CJuxArray.h"
#include "CJuxCriticalSection.h"

#include "CMenuItemInfo.h"

class CStatusTable {
public:
    // Builds the fifteen rows with their English names.
    void Build();
    // Replaces each row's text by the pack's text whose id is the status code;
    // a text the pack lacks keeps the English name.
    void LoadNames(const std::function<bool(int id, CJuxString& text)>& getString);

    // Copies the row of that status; false (info unchanged) when there is none.
    bool Find(int status, AccountStatusInfo* info);
    // Appends the summary status menu: every row but "Connecting", the row of
    // the current status checked, separators after @ Work, Do not Disturb and
    // Invisible for All.
    void AppendMenu(int currentStatus, MenuItemCallback callback, CJuxArray<CMenuItemInfo>* menu);

private:
    CJuxCriticalSection m_lock;
    CJuxArray<AccountStatusInfo> m_rows{10};
};
