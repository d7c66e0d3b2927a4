// Builds menu descriptions into real menus as owner-drawn items, drawn by
// MeasureMenuItem and DrawMenuItem. An item's menu data points at its
// CMenuItemInfo in the description, so the description must live as long as
// the menu.
#pragma once

#include <windows.h>

#include "CMenuInfo.h"

namespace MenuBuilder {

// Appends the description's items to menu; items with id 0 get automatic ids
// from *nextId on (written back into the description). Sub-menu items get a
// new popup each, destroyed with menu.
void Build(HMENU menu, CMenuInfo& description, UINT* nextId);
// Removes (and destroys the sub-menus of) every item.
void Clear(HMENU menu);
// The description item of a command in the menu or its sub-menus; null when
// the command is not there or its entry carries no description.
const CMenuItemInfo* FindItem(HMENU menu, UINT command);

}  // namespace MenuBuilder
