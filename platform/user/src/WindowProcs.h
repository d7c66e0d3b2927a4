// Calling window procedures and the internal steps of the window manager.
#pragma once

#include "CMessageQueue.h"
#include "UserState.h"

namespace jux::user {

// Calls the window's procedure on the calling thread; 0 for a window that is gone.
LRESULT CallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A WM_PAINT for a window of `queue` that needs painting.
bool FindPaintMessage(CMessageQueue* queue, const Filter& filter, MSG* out);
// Invalidates every window under the screen rectangle (after a move, hide or
// destroy) and marks it for the screen.
void InvalidateScreenArea(const RECT& screenRect);
// Invalidates the window, its frame and all its descendants; lock held.
void InvalidateTree(Window* w);
// Marks the window's frame (border, scroll bars) for repainting.
void InvalidateFrame(Window* w);
// Paints the frame of a window on its owner thread.
void PaintFrame(HWND hwnd);
// Routes a stylus or key event of the display to the window that gets it;
// time is when it happened (GetTickCount's clock), however late it comes.
void DeliverMouse(UINT msg, POINT screenPoint, DWORD time);
void DeliverKey(UINT vk, bool down, bool fromText, DWORD time);
void DeliverChar(WCHAR ch);
// A turn of the mouse wheel (WHEEL_DELTA a notch, positive away from the
// user) over a screen point: WM_MOUSEWHEEL to the window under it.
void DeliverWheel(int delta, POINT screenPoint);
// Keeps the thread's key state (GetKeyState) in step with the key messages it takes.
void NoteKeyMessage(const MSG& msg);
// Destroys the windows of a thread that ends.
void DestroyThreadWindows(CMessageQueue* queue);
// Tells every top-level window that the screen changed size.
void BroadcastScreenChange(SIZE oldSize);

}  // namespace jux::user

namespace jux::user {
// Appends the parts of `a` outside `b`.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>* out);
LRESULT DefTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace jux::user
