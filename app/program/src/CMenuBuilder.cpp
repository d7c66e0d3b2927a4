/*
 * Translates menu descriptions into owner-drawn Win32 menus and finds the way back from a command
 * id to its description. Build stores each item's address as the menu entry's data, and FindItem
 * reads it from there. Build only appends, so a menu that is to be refilled must go through Clear
 * first.
 */
#include "CMenuBuilder.h"

namespace MenuBuilder {

namespace {

const CMenuItemInfo* ItemOf(ULONG_PTR data) { return reinterpret_cast<const CMenuItemInfo*>(data); }

}  // namespace

void Build(HMENU menu, CMenuInfo& description, UINT* nextId)
{
    for (int i = 0; i < description.Count(); ++i) {
        CMenuItemInfo& item = description[i];
        auto data = reinterpret_cast<LPCWSTR>(&item);
        switch (item.type) {
        case CMenuItemInfo::Separator:
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case CMenuItemInfo::SubMenu: {
            HMENU popup = CreatePopupMenu();
            // The counter is shared by all levels, so automatic ids do not repeat between a menu
            // and its sub-menus.
            if (item.subMenu)
                Build(popup, *item.subMenu, nextId);
            AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(popup), data);
            break;
        }
        case CMenuItemInfo::Label:
        case CMenuItemInfo::Title:
            AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED, item.id, data);
            break;
        default:
            // With *nextId at 500, two items without an id get 500 and 501, and the counter ends
            // at 502.
            if (item.id == 0)
                item.id = (*nextId)++;
            AppendMenuW(menu, MF_OWNERDRAW | (item.checked ? MF_CHECKED : 0), item.id, data);
            break;
        }
    }
}

void Clear(HMENU menu)
{
    while (GetMenuItemCount(menu) > 0) {
        // Position 0 is deleted each time because the rest move up. Stopping on failure prevents
        // an endless loop.
        if (!DeleteMenu(menu, 0, MF_BYPOSITION))
            break;
    }
}

const CMenuItemInfo* FindItem(HMENU menu, UINT command)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_TYPE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        // An entry with a sub-menu is searched inside but is not itself a match.
        if (info.hSubMenu) {
            if (const CMenuItemInfo* found = FindItem(info.hSubMenu, command))
                return found;
        } else if (info.wID == command && !(info.fType & MFT_SEPARATOR)) {
            return info.dwItemData ? ItemOf(info.dwItemData) : nullptr;
        }
    }
    return nullptr;
}

}  // namespace MenuBuilder
