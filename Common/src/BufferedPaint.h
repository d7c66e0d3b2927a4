// Double-buffered painting and control colours shared by CWnd and
// CJuxModalDialog: the background brush's origin follows the screen, so a
// pattern continues seamlessly across neighbouring windows.
#pragma once

#include <windows.h>

namespace jux::paint {

// Answers WM_PAINT: fills an off-screen bitmap of the client size with
// `background`, calls `draw` with its DC (transparent background mode), and
// copies the result to the window in one step.
template <class Draw>
void PaintBuffered(HWND hwnd, HBRUSH background, Draw draw);

// Answers WM_CTLCOLOR*: aligns the child DC's brush origin with the screen
// and makes its background transparent; returns `background`.
LRESULT AlignedControlColor(HDC childDc, HWND child, HBRUSH background);

// The non-template steps of PaintBuffered.
struct OffScreen {
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    PAINTSTRUCT ps{};
    int width = 0;
    int height = 0;
};
bool BeginBuffered(HWND hwnd, HBRUSH background, OffScreen* off);
void EndBuffered(HWND hwnd, OffScreen* off);

template <class Draw>
void PaintBuffered(HWND hwnd, HBRUSH background, Draw draw) {
    OffScreen off;
    if (!BeginBuffered(hwnd, background, &off)) {
        return;
    }
    draw(off.memory ? off.memory : off.screen);
    EndBuffered(hwnd, &off);
}

}  // namespace jux::paint
