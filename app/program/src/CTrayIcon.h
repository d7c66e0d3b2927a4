// The icon in the notification area that shows the summary status of all
// accounts while "Show tray icon" is on; a tap brings the main window to the
// front. Updated from the GUI queue's thread, removed on the GUI thread: the
// lock guards the shown flag together with the shell call that goes with it.
#pragma once

#include <mutex>

#include <windows.h>

#include "AccountStatusInfo.h"

class CTrayIcon {
public:
    static constexpr UINT kIconId = 5999;

    void SetOwner(HWND owner) { m_owner = owner; }
    bool IsShown();

    static bool IsTrayIconEnabled();
    void SetTrayIconEnabled(bool on);
    void UpdateTrayIcon();
    void DeleteTrayIcon();
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // Icon of s x s pixels (s from the display density); black pixels of the
    // pictures are transparent. The caller destroys it.
    static HICON DrawTrayIcon(const AccountStatusInfo& info);

private:
    std::mutex m_lock;
    HWND m_owner = nullptr;
    bool m_shown = false;
};
