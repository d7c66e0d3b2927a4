// Sibling order and what lies above a window on the screen. Lock held.
#pragma once

#include <vector>

#include "UserState.h"

namespace jux::user {

// Puts `w` into its parent's children at `after` (HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a sibling). Topmost windows stay in front.
void InsertInZOrder(Window* w, HWND after);
bool IsTopLevelParent(const Window* parent);
// Screen rectangles of the visible windows above `w` (and the task bar).
std::vector<RECT> OccludingRects(const Window* w);
// Activates the frontmost visible top-level window other than `except`.
void ActivateNextTopLevel(HWND except);
Window* HitTest(POINT screenPoint);

}  // namespace jux::user
