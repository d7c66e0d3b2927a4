// The thread's caret. The window that owns it draws it at the end of its
// WM_PAINT with DrawCaret; the caret calls invalidate where it was and is.
#pragma once

#include "windlg.h"

namespace jux::controls {

// Draws the caret of `hwnd` into its paint DC when it is shown.
void DrawCaret(HWND hwnd, HDC dc);

}  // namespace jux::controls
