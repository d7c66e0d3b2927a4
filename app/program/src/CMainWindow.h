// The program's one top-level window: the contact-list area above the status
// toolbar, and the menu bar whose left soft key opens the main menu and whose
// right soft key opens the menu of the selected contact-list item.
#pragma once

#include <atomic>

#include <windows.h>

#include "CMenuInfo.h"

class CMainWindow {
public:
    static ATOM RegisterMainWindowClass(HINSTANCE instance, const WCHAR* className);
    HWND Create(HINSTANCE instance, const WCHAR* className, const WCHAR* title);
    HWND Handle() const { return m_hwnd; }
    HWND MenuBar() const { return m_menuBar; }

    // Rebuilds both soft-key menus; null without the protocols manager.
    HWND BuildMainMenu(HWND menuBar);
    HMENU GetLeftSoftKeyMenu(HWND menuBar);
    HMENU GetRightSoftKeyMenu(HWND menuBar);
    const CMenuInfo& MainMenuDescription() const { return m_mainMenu; }
    const CMenuInfo& ItemMenuDescription() const { return m_itemMenu; }

    static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnDestroy();
    void OnSize();
    void OnActivate(WPARAM wParam, LPARAM lParam);
    void OnSettingChange(WPARAM wParam, LPARAM lParam);
    // False when the command is not the main window's own.
    bool OnCommand(int id);
    void OnStatusButton(int command);
    void OnItemMenuCommand(int command);
    void ToggleOption(const char16_t* key);
    bool IsFullScreen();
    HMENU SoftKeyMenu(HWND menuBar, int command, int index);

    // Read by other threads (the GUI client, a later start of the program).
    std::atomic<HWND> m_hwnd{nullptr};
    HWND m_menuBar = nullptr;
    // Without the shell's menu bar, the soft-key menus live in this menu.
    HMENU m_barMenu = nullptr;
    CMenuInfo m_mainMenu;
    CMenuInfo m_itemMenu;
    // Popup menus of this window being tracked, and a rebuild asked for
    // meanwhile (done when the last one closes).
    int m_menuLoops = 0;
    bool m_rebuildAfterMenu = false;
    // Room for the shell's activation record.
    alignas(8) unsigned char m_activation[32] = {};
};
