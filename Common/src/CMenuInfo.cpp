/*
 * Makes a list of menu items copyable together with its title, leaving the items themselves to the
 * array base class.
 */
#include "CMenuInfo.h"

template class CJuxArray<CMenuItemInfo>;

CMenuInfo::CMenuInfo() : CJuxArray<CMenuItemInfo>(10) {}

CMenuInfo::CMenuInfo(const CMenuInfo& other) : CJuxArray<CMenuItemInfo>(other), title(other.title) {}

CMenuInfo::~CMenuInfo() = default;

CMenuInfo& CMenuInfo::operator=(const CMenuInfo& other)
{
    if (this != &other) {
        CJuxArray<CMenuItemInfo>::operator=(other);
        title = other.title;
    }
    return *this;
}
