// Icons in the task bar's notification area. A tap on an icon posts its
// callback message to its window: wParam the icon id, lParam WM_LBUTTONDOWN
// or WM_LBUTTONUP.
#pragma once

#include <string>
#include <vector>

#include "../winuser.h"

namespace jux {

struct TrayIcon {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::u16string tip;
};

// False when an icon with the same window and id exists (add) or does not (modify, remove).
bool AddTrayIcon(const TrayIcon& icon);
bool ModifyTrayIcon(const TrayIcon& icon);
bool RemoveTrayIcon(HWND hwnd, UINT id);
std::vector<TrayIcon> GetTrayIcons();

}  // namespace jux
