// A custom-painted list with a vertical scroll bar: taps and the up/down
// keys select a line, the bar scrolls.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

class CDemoList {
public:
    static bool Register(HINSTANCE instance);
    static HWND Create(HWND parent, const RECT& rect, int id);

private:
    explicit CDemoList(HWND hwnd);
    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint();
    void UpdateScrollBar();
    void Select(int line);
    int LineHeight() const;

    HWND m_hwnd;
    std::vector<std::u16string> m_lines;
    int m_selected = 0;
    int m_top = 0;  // first visible line
};
