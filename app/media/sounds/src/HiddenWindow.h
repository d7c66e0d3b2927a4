// Hidden pop-up windows that receive platform callbacks on the GUI thread.
#pragma once

#include <windows.h>

// Registers the class on first use (no icon, cursor or background), then
// creates a hidden pop-up of it without parent. Null on failure.
HWND CreateHiddenWindow(const WCHAR* className, WNDPROC proc);
