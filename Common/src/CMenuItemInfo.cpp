/*
 * Builds menu entries of the different kinds; a submenu entry holds its own copy of the menu
 * passed in, so later changes to the caller's menu don't reach it.
 */
#include "CMenuItemInfo.h"

#include <new>

#include "CMenuInfo.h"

CMenuItemInfo::CMenuItemInfo() = default;

CMenuItemInfo::CMenuItemInfo(MenuItemType kind) : type(kind) {}

CMenuItemInfo::CMenuItemInfo(MenuItemType kind, const CJuxString& itemText) : type(kind), text(itemText) {}

CMenuItemInfo::CMenuItemInfo(const CJuxString& itemText, void* callback, int isChecked)
    : type(Item), text(itemText), data(callback), checked(isChecked)
{
}

CMenuItemInfo::CMenuItemInfo(const CJuxString& itemText, DWORD commandId, int isChecked)
    : type(Item), text(itemText), id(commandId), checked(isChecked)
{
}

CMenuItemInfo::CMenuItemInfo(const CJuxString& itemText, const CMenuInfo& menu) : type(SubMenu), text(itemText)
{
    CMenuInfo* copy = new (std::nothrow) CMenuInfo(menu);
    // Without memory the entry remains of type SubMenu but gets no menu.
    if (!copy)
        return;
    try {
        // The owner takes the copy first, so subMenu is never set to a copy that was already
        // freed.
        m_subMenuOwner.reset(copy);  // frees the copy itself when it fails
        subMenu = copy;
    } catch (...) {
    }
}

CMenuItemInfo::~CMenuItemInfo() = default;
