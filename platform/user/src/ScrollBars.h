// The window's own scroll bars and border, drawn in its non-client area.
#pragma once

#include "UserState.h"

namespace jux::user {

struct BarParts {
    RECT bar;  // screen coordinates
    RECT up;
    RECT down;
    RECT track;
    RECT thumb;  // empty when there is nothing to scroll
};

BarParts VerticalBarParts(const Window* w);
// Draws border and scroll bars straight onto the screen; lock held.
void DrawFrame(const Window* w);
// Hit-test code of a screen point inside the window rectangle.
int NonClientHit(const Window* w, POINT screenPoint);
// A stylus press on the vertical bar: sends the WM_VSCROLL requests, and
// follows the thumb until the stylus is lifted. On the window's thread.
void TrackVerticalBar(HWND hwnd, POINT screenPoint);
int ClampedPos(const ScrollBarState& bar, int pos);

}  // namespace jux::user
