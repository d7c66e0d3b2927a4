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
// Replaces the text of the item with that command id; the platform's result.
BOOL SetMenuItemText(HMENU menu, UINT command, const WCHAR* text);
// The same with the language pack's text textId, or fallback when the pack
// has none.
BOOL SetMenuItemLangText(HMENU menu, UINT command, int textId, const WCHAR* fallback);
