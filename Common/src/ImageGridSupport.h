// Steps shared by the two image grids.
#pragma once

#include <windows.h>

#include "JuxWindowMessages.h"

namespace jux::grid {

// One-pixel frame in the highlight colour just outside `cell`.
inline void DrawSelectionFrame(HDC dc, const RECT& cell) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, pen);
    POINT path[5] = {{cell.left - 1, cell.top - 1},
                     {cell.right, cell.top - 1},
                     {cell.right, cell.bottom},
                     {cell.left - 1, cell.bottom},
                     {cell.left - 1, cell.top - 1}};
    Polyline(dc, path, 5);
    SelectObject(dc, old);
    DeleteObject(pen);
}

inline void Notify(HWND parent, UINT message, HWND grid, int index) {
    SendMessageW(parent, message, reinterpret_cast<WPARAM>(grid), static_cast<LPARAM>(index));
}

// Scroll request that brings content row `top` to the top of the window.
// The position travels in a 16-bit word, so it is kept within 0 .. 65535.
inline WPARAM ScrollToRequest(int top) {
    if (top < 0) {
        top = 0;
    } else if (top > 0xFFFF) {
        top = 0xFFFF;
    }
    return MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(top));
}

// `rectOf(index, &rect)` gives a cell's client rectangle (false: no cell).

// The selection frame, then every cell in index order.
template <class RectOf, class Draw>
void PaintCells(HDC dc, int count, int selected, RectOf rectOf, Draw draw) {
    RECT cell{};
    if (rectOf(selected, &cell)) {
        DrawSelectionFrame(dc, cell);
    }
    for (int i = 0; i < count; ++i) {
        rectOf(i, &cell);
        draw(i, cell);
    }
}

template <class RectOf, class Lay>
void LayoutCells(int count, RectOf rectOf, Lay lay) {
    for (int i = 0; i < count; ++i) {
        RECT cell{};
        rectOf(i, &cell);
        lay(i, cell);
    }
}

// Scrolls the selected cell's row to the top when the cell is not wholly
// in view, then repaints.
template <class RectOf>
void KeepInView(HWND grid, int selected, int vGap, RectOf rectOf) {
    RECT cell{};
    if (!rectOf(selected, &cell)) {
        return;
    }
    RECT client{};
    GetClientRect(grid, &client);
    if (cell.top < client.top || cell.bottom > client.bottom) {
        int contentTop = cell.top + GetScrollPos(grid, SB_VERT);
        SendMessageW(grid, WM_VSCROLL, ScrollToRequest(contentTop - vGap), 0);
    }
    InvalidateRect(grid, nullptr, FALSE);
}

// Left and Right move the same way in both grids; -1 when the key does not move.
inline int StepLeft(int selected) { return selected >= 1 ? selected - 1 : -1; }
inline int StepRight(int selected, int count) { return selected < count - 1 ? selected + 1 : -1; }

// Keys and taps, the same in both grids. `next(key)` gives the cell an arrow
// key selects (-1: no move), `hit(x, y)` the tapped cell, `sync()` keeps the
// selection in view. Returns true with `*result` set when the message is
// fully handled; false when it goes on to the scroll window.
template <class Next, class Hit, class Sync>
bool HandleInput(HWND grid, HWND parent, int& selected, UINT message, WPARAM wParam, LPARAM lParam, Next next,
                 Hit hit, Sync sync, LRESULT* result) {
    switch (message) {
        case WM_GETDLGCODE:
            *result = DLGC_WANTARROWS;
            return true;
        case WM_KEYDOWN: {
            if (wParam == VK_RETURN && selected >= 0) {
                Notify(parent, WM_LISTIMAGE_ACTIVATE, grid, selected);
            }
            int to = next(static_cast<UINT>(wParam));
            if (to >= 0 && to != selected) {
                selected = to;
                sync();
                Notify(parent, WM_LISTIMAGE_SELCHANGE, grid, selected);
            }
            return false;
        }
        case WM_LBUTTONDOWN:
            SetFocus(grid);
            selected = hit(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            sync();
            // Repaint at once so the old frame does not linger after a miss.
            InvalidateRect(grid, nullptr, FALSE);
            if (selected >= 0) {
                Notify(parent, WM_LISTIMAGE_ACTIVATE, grid, selected);
            }
            *result = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace jux::grid
