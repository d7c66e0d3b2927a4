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
    if (copy) {
        m_subMenuOwner.reset(copy);
        subMenu = copy;
    }
}

CMenuItemInfo::CMenuItemInfo(const CMenuItemInfo& other)
    : type(other.type),
      text(other.text),
      icons(other.icons),
      data(other.data),
      id(other.id),
      param(other.param),
      checked(other.checked),
      subMenu(other.subMenu),
      m_subMenuOwner(other.m_subMenuOwner)
{
}

CMenuItemInfo::~CMenuItemInfo() = default;

CMenuItemInfo& CMenuItemInfo::operator=(const CMenuItemInfo& other)
{
    if (this != &other) {
        type = other.type;
        text = other.text;
        icons = other.icons;
        data = other.data;
        id = other.id;
        param = other.param;
        checked = other.checked;
        subMenu = other.subMenu;
        m_subMenuOwner = other.m_subMenuOwner;
    }
    return *this;
}
