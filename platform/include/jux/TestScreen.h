// Driving the device screen from tests: stylus and keys, running the message
// loop, and looking at windows and pixels. Uses the memory-only screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../winuser.h"

namespace jux::test {

// Selects the memory-only screen ("480x640@192", "240x320@96", ...). Call
// before the first window; later calls keep the screen as it is.
void UseHeadlessScreen(const char* mode = "480x640@192");

void StylusDown(int x, int y);
void StylusMove(int x, int y);
void StylusUp(int x, int y);
void Tap(int x, int y);
// Holds the stylus for `ms` while the calling thread's messages run (not on
// a scroll bar: the bar waits for the stylus to lift).
void PressAndHold(int x, int y, int ms = 1000);
// Queues a whole drag; run the loop afterwards (unread moves merge, as on the device).
void Drag(int x0, int y0, int x1, int y1, int steps = 8);
// Turns the mouse wheel by `notches` (positive: away from the user, up the page) over a point.
void Wheel(int x, int y, int notches);
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void PressKey(UINT vk);
// Typed text: each character reaches the focused window as WM_CHAR.
void TypeText(const std::u16string& text);
void Rotate();

// Runs the calling thread's messages (posted, sent, paints, due timers) until
// none is left, then brings the screen up to date. Returns how many ran.
int RunUntilIdle();
// Runs the calling thread's messages for `ms` milliseconds, timers included.
void RunFor(int ms);

struct WindowInfo {
    HWND hwnd;
    HWND parent;
    std::u16string className;
    std::u16string text;
    RECT rect;  // screen coordinates
    bool visible;
};
// Every window, parents before children, front to back.
std::vector<WindowInfo> ListWindows();
HWND FindWindowByText(const std::u16string& text, const std::u16string& className = u"");

// 0xAARRGGBB of a screen pixel; 0 outside the screen.
uint32_t ReadPixel(int x, int y);
// The window whose text caret is shown (not hidden) now, or null.
HWND ShownCaret();
// A relative path is taken in the folder JUX_SHOTS_DIR names (kept), else in
// a temporary folder of the process, removed when it ends.
bool SaveScreenshot(const char* path);

}  // namespace jux::test
