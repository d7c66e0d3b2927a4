// Notifications an image grid sends its parent window: wParam the grid's
// window, lParam the cell index.
#pragma once

#include <windows.h>

// Enter on a selected cell, or a tap on a cell.
#define WM_LISTIMAGE_ACTIVATE (WM_USER + 8)
// An arrow key moved the selection.
#define WM_LISTIMAGE_SELCHANGE (WM_USER + 9)
