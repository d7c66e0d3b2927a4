// Private window messages shared between modules.
#pragma once

#include <windows.h>

// From an image grid to its parent: wParam the grid's window, lParam the cell.
// Enter on a selected cell, or a tap on a cell:
#define WM_LISTIMAGE_ACTIVATE (WM_USER + 8)
// An arrow key moved the selection:
#define WM_LISTIMAGE_SELCHANGE (WM_USER + 9)

// To open windows and dialogs after the interface language changed.
#define WM_LANG_CHANGED (WM_USER + 104)
