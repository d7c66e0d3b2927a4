/*
 * Keeps the notification icons in one list, where the pair of window and id names an icon and can
 * occur only once. Changes are made under g_lock, and the task bar is marked dirty after the lock
 * is released, so the screen can call GetTrayIcons without a deadlock.
 */
#include "jux/TrayIcons.h"

#include <algorithm>
#include <mutex>

#include "CScreen.h"

namespace jux {

namespace {
std::mutex g_lock;
std::vector<TrayIcon>& Icons() {
    // Never deleted, so the list stays usable while other statics are destroyed at exit.
    static auto* icons = new std::vector<TrayIcon>();
    return *icons;
}
// The caller must hold g_lock for as long as it uses the iterator.
std::vector<TrayIcon>::iterator FindIcon(HWND hwnd, UINT id) {
    return std::find_if(Icons().begin(), Icons().end(),
                        [&](const TrayIcon& i) { return i.hwnd == hwnd && i.id == id; });
}
}  // namespace

bool AddTrayIcon(const TrayIcon& icon) {
    {
        std::lock_guard lock(g_lock);
        if (FindIcon(icon.hwnd, icon.id) != Icons().end()) {
            return false;
        }
        Icons().push_back(icon);
    }
    display::CScreen::Get().MarkTaskBarDirty();
    return true;
}

bool ModifyTrayIcon(const TrayIcon& icon) {
    {
        std::lock_guard lock(g_lock);
        auto it = FindIcon(icon.hwnd, icon.id);
        if (it == Icons().end()) {
            return false;
        }
        *it = icon;
    }
    display::CScreen::Get().MarkTaskBarDirty();
    return true;
}

bool RemoveTrayIcon(HWND hwnd, UINT id) {
    {
        std::lock_guard lock(g_lock);
        auto it = FindIcon(hwnd, id);
        if (it == Icons().end()) {
            return false;
        }
        Icons().erase(it);
    }
    display::CScreen::Get().MarkTaskBarDirty();
    return true;
}

// Returns a copy, so callers can loop over it without the lock.
std::vector<TrayIcon> GetTrayIcons() {
    std::lock_guard lock(g_lock);
    return Icons();
}

}  // namespace jux
