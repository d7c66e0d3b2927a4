// A menu description: items in display order and a title. The main program
// fills it, hands it to accounts to add their items, then builds the popup.
#pragma once

#include "CJuxArray.h"
#include "CJuxString.h"
#include "CMenuItemInfo.h"

extern template class CJuxArray<CMenuItemInfo>;

class CMenuInfo : public CJuxArray<CMenuItemInfo> {
public:
    CMenuInfo();
    CMenuInfo(const CMenuInfo& other);
    virtual ~CMenuInfo();
    CMenuInfo& operator=(const CMenuInfo& other);

    CJuxString title;
};
