// The soft-key menu bar at the bottom of the screen: a top-level window owned
// by the program's window, holding a toolbar with one button per soft key.
// A button opens its sub-menu upward or sends its command to the owner; F1
// and F2 press the left and right keys of the active window's bar.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "aygshell.h"

namespace jux::shell {

class CMenuBar {
public:
    static BOOL Create(SHMENUBARINFO* info);
    // The bar of the active window (or of its nearest owner), null for none.
    static HWND Current();
    static int Height();

private:
    CMenuBar(HWND hwnd, HWND owner) : m_hwnd(hwnd), m_owner(owner) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    bool Load(const SHMENUBARINFO& info);
    bool LoadFromMenu(HINSTANCE instance, UINT id);
    bool LoadFromBarResource(HINSTANCE instance, UINT id);
    void AddButton(int command, BYTE state, BYTE style, const std::u16string& text, HMENU sub);
    void SizeButtons();
    // Presses the soft key at `index`: its sub-menu opens, or its command goes to the owner.
    void Press(int index);
    void OpenSubMenu(int command);
    LRESULT CustomDraw(NMCUSTOMDRAW* cd);

    HWND m_hwnd;
    HWND m_owner;
    HWND m_toolbar = nullptr;
    HMENU m_menu = nullptr;  // loaded here, destroyed with the bar
    std::map<int, HMENU> m_subMenus;
};

}  // namespace jux::shell
