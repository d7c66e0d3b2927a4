// The volume keys scroll a chat log: while some window wants them, a
// low-level keyboard hook turns a key-down of volume up (0x75) into a line-up
// WM_VSCROLL and of volume down (0x76) into a line-down one, sent to the
// target window, and swallows those key-downs. A key-down of 0x5C lets the
// next volume-up through once.
//
// The hook calls are looked up by name in the device's core library
// "coredll.dll"; when that fails the keys keep their normal function.
//
// Process-wide state; GUI thread only (the hook runs on the thread that
// installed it).
#pragma once

#include <windows.h>

// Makes target the window that the volume keys scroll and returns the
// previous one. The first non-null target installs the hook; null removes it
// and unloads the library. Another target while installed only retargets.
HWND SetVolumeScrollTarget(HWND target);
HWND GetVolumeScrollTarget();

bool InstallKeyboardHook(HINSTANCE module, HOOKPROC proc);
void RemoveKeyboardHook();
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM info);

// Whether a hook is installed now (for tests and diagnostics).
bool IsVolumeKeyHookInstalled();
