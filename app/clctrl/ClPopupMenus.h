// Popup menus of the program, built from menu descriptions and drawn by the
// program itself.
#pragma once

#include <windows.h>

#include "CMenuInfo.h"

// Appends the items of menu to target (a new popup menu when 0); items with
// id 0 take nextId, which grows by one each. 0 when the platform fails.
HMENU BuildPopupMenu(const CMenuInfo& menu, int& nextId, HMENU target);
int MeasureMenuItem(HWND window, MEASUREITEMSTRUCT& item);
int DrawMenuItem(HWND window, const DRAWITEMSTRUCT& item);
// The description item with the command id, searched through sub-menus too.
const CMenuItemInfo* FindMenuItem(const CMenuInfo& menu, DWORD id, int firstAutoId);
