// Drives a popup menu while it is on the screen, from a timer that runs
// inside the menu's tracking: walks every item by keys, or chooses one item
// by taps, tapping the bottom of the menu (its scroll arrow) until the item
// shows. Each item reached must be drawn whole on the screen, below the
// title bar and inside its menu; what the owner draws is seen through its
// WM_DRAWITEM.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

class MenuScreenDriver {
public:
    // One item that can be chosen: the item data of its parents and itself,
    // level by level.
    struct Entry {
        std::vector<ULONG_PTR> path;
        UINT id = 0;
        std::string text;
    };

    // shown: where the test's tracking keeps the menu on the screen.
    MenuScreenDriver(HWND owner, HMENU* shown);
    ~MenuScreenDriver();
    MenuScreenDriver(const MenuScreenDriver&) = delete;
    MenuScreenDriver& operator=(const MenuScreenDriver&) = delete;

    // Arms the driver for the next menu shown: down through every item that
    // can be chosen, into each sub-menu and out again, then Enter on the last.
    void WalkByKeys();
    // Arms it to tap the entry of that index (of Entries()).
    void ChooseByTaps(size_t entry);

    // The entries of the last menu walked, in menu order.
    const std::vector<Entry>& Entries() const { return m_entries; }
    // What went wrong since the last call, emptied.
    std::vector<std::string> TakeFaults();
    // The entry that Enter or the last tap chose.
    UINT Expected() const { return m_expected; }

private:
    struct Drawn {
        RECT rect;  // in the menu window's client area
        bool selected;
    };
    struct Move {
        UINT key;
        size_t depth;
        ULONG_PTR hot;  // the item that shows selected after the key, 0: none
    };

    static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Arm();
    void Tick();
    void KeyTick();
    void TapTick();
    void Finish();
    void ReadMenu(HMENU menu);
    // The item's rectangle on the screen when it is drawn whole where the
    // user sees it; false otherwise.
    bool Visible(size_t depth, ULONG_PTR data, RECT* screen, bool mustBeSelected, std::string* why);
    static std::vector<RECT> MenuWindows();

    HWND m_owner;
    HMENU* m_shown;
    WNDPROC m_previous = nullptr;
    std::map<ULONG_PTR, Drawn> m_drawn;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_faults;
    UINT_PTR m_timer = 0;
    bool m_byKeys = true;
    size_t m_target = 0;
    size_t m_stage = 0;
    int m_ticks = 0;
    int m_arrowTaps = 0;
    std::vector<Move> m_moves;
    size_t m_next = 0;
    UINT m_expected = 0;
};
