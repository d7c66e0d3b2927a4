// One item of a menu description. A command item carries its callback in
// `data` (a MenuItemCallback) and the value handed to it in `param`; the window
// that shows the menu calls callback(owner id, param). An item without a
// callback is handled by its command id; id 0 asks the menu builder for the
// next free automatic id.
//
// A sub-menu item holds a heap copy of its sub-menu, shared by every copy of
// the item and freed with the last of them.
#pragma once

#include <memory>

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"

class CMenuInfo;

using MenuItemCallback = int (*)(int ownerId, INT_PTR param);

class CMenuItemInfo {
public:
    enum MenuItemType {
        Item = 0,       // command
        Separator = 1,
        Label = 2,      // disabled text line
        Title = 3,      // disabled heading line
        SubMenu = 4,
    };

    CMenuItemInfo();  // separator
    explicit CMenuItemInfo(MenuItemType kind);
    CMenuItemInfo(MenuItemType kind, const CJuxString& itemText);
    // Command item with automatic id and the callback in data.
    CMenuItemInfo(const CJuxString& itemText, void* callback, int isChecked);
    // Command item with that id and no callback.
    CMenuItemInfo(const CJuxString& itemText, DWORD commandId, int isChecked);
    // Sub-menu item holding a copy of the menu (null when it cannot be made).
    CMenuItemInfo(const CJuxString& itemText, const CMenuInfo& menu);
    // Copies kind, text and icons; takes over data, id, param, check state and
    // the shared sub-menu.
    CMenuItemInfo(const CMenuItemInfo& other) = default;
    virtual ~CMenuItemInfo();

    CMenuItemInfo& operator=(const CMenuItemInfo& other) = default;
    // Orders by command id.
    bool operator<(const CMenuItemInfo& other) const { return id < other.id; }

    MenuItemCallback GetCallback() const { return reinterpret_cast<MenuItemCallback>(data); }

    MenuItemType type = Separator;
    CJuxString text;
    CJuxArray<int> icons{10};  // image indices drawn over each other
    void* data = nullptr;
    DWORD id = 0;
    INT_PTR param = 0;
    int checked = 0;
    CMenuInfo* subMenu = nullptr;

private:
    std::shared_ptr<CMenuInfo> m_subMenuOwner;
};
