/*
 * Keeps the live menus in a table from handle to Menu, which owns them, and finds items in them.
 * Every use of a handle goes through FindMenu, so a freed or made-up one yields nullptr. The lock
 * guards the table only; a returned Menu is used without it and lasts until FreeMenu.
 */
#include "CMenu.h"

#include <map>
#include <mutex>

namespace jux::menus {
namespace {

std::map<HMENU, std::unique_ptr<Menu>>& Menus() {
    // Never deleted, so the table can still be used while static objects are destroyed at exit.
    static auto* menus = new std::map<HMENU, std::unique_ptr<Menu>>();
    return *menus;
}
std::mutex g_lock;
uintptr_t g_next = 0x20000;

}  // namespace

Menu* FindMenu(HMENU menu) {
    std::lock_guard lock(g_lock);
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    std::lock_guard lock(g_lock);
    auto handle = reinterpret_cast<HMENU>(g_next);
    // Handles count up (0x20000, 0x20004) and a freed one is not handed out again.
    g_next += 4;
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    Menus()[handle] = std::move(menu);
    return handle;
}

bool FreeMenu(HMENU menu) {
    std::unique_ptr<Menu> gone;
    {
        std::lock_guard lock(g_lock);
        auto it = Menus().find(menu);
        if (it == Menus().end()) {
            return false;
        }
        // Taken out first so the lock is released before the recursion below, which locks the same
        // non-recursive mutex.
        gone = std::move(it->second);
        Menus().erase(it);
    }
    for (const MenuItem& item : gone->items) {
        if (item.subMenu) {
            FreeMenu(item.subMenu);
        }
    }
    return true;
}

int FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
    Menu* m = FindMenu(menu);
    if (!m) {
        return -1;
    }
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) {
            return -1;
        }
        *owner = menu;
        return static_cast<int>(item);
    }
    // The menu's own items come before those of sub-menus.
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (!m->items[i].subMenu && m->items[i].id == item && !(m->items[i].type & MFT_SEPARATOR)) {
            *owner = menu;
            return static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].subMenu) {
            const int found = FindItem(m->items[i].subMenu, item, flags, owner);
            if (found >= 0) {
                return found;
            }
        }
    }
    return -1;
}

}  // namespace jux::menus
