// Pieces every standard control uses: its state in the window's extra
// bytes, notifications to the parent, colours from the parent and the font.
// Controls run on the thread that owns them.
#pragma once

#include <algorithm>
#include <string>

#include "winbase.h"
#include "winerror.h"

#include "windlg.h"

namespace jux::controls {

// The control's state object, made with its first message and deleted on WM_NCDESTROY.
template <class T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}
template <class T>
T* AttachState(HWND hwnd) {
    T* state = new T();
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
}
template <class T>
void DetachState(HWND hwnd) {
    delete StateOf<T>(hwnd);
    SetWindowLongPtrW(hwnd, 0, 0);
}

// The window procedure of a control whose state is T: the state is made with
// the first message and deleted with WM_NCDESTROY; `Handle` gets the rest.
template <class T, LRESULT (*Handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) {
        DetachState<T>(hwnd);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (!StateOf<T>(hwnd)) {
        AttachState<T>(hwnd);
    }
    return Handle(hwnd, msg, wParam, lParam);
}

DWORD StyleOf(HWND hwnd);
int IdOf(HWND hwnd);
// WM_COMMAND with `code` to the parent.
void NotifyParent(HWND hwnd, int code);
// Sets the default colours on `dc`, asks the parent with `msg`
// (WM_CTLCOLORxxx) and returns the brush to fill with.
HBRUSH ControlBrush(HWND hwnd, HDC dc, UINT msg);
// The font a control draws with: the one set by WM_SETFONT or the system font.
HFONT FontOr(HFONT font);
std::u16string TextOf(HWND hwnd);
// Height of a line of text in `font`.
int LineHeight(HFONT font);
// Scales a length given at 96 dpi to the screen.
int Scaled(int px96);
// Registers a control class (once per process).
void RegisterControlClass(LPCWSTR name, WNDPROC proc);
// A line of text drawn at (x, y) with the DC's current settings.
void TextAt(HDC dc, int x, int y, const std::u16string& text);

}  // namespace jux::controls
