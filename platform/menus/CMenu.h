// Menus: items with ids, texts, states, item data and sub-menus. Handles
// are checked against the live set; menus are used on the GUI thread.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "windlg.h"

namespace jux::menus {

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_STRING, MFT_SEPARATOR, MFT_OWNERDRAW, MFT_RADIOCHECK
    UINT state = 0;          // MFS_GRAYED, MFS_CHECKED, ...
    UINT id = 0;
    HMENU subMenu = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The live menu of a handle, or nullptr.
Menu* FindMenu(HMENU menu);
HMENU NewMenu(bool popup);
bool FreeMenu(HMENU menu);
// Index of the item `item` names (by position or command id, searching
// sub-menus for ids); sets *owner to the menu that holds it.
int FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner);

// A menu from template data of `size` bytes (0: not known); nullptr when the
// data is cut short or malformed.
HMENU LoadMenuFromData(const void* data, size_t size);

}  // namespace jux::menus
