/*
 * Keeps one caret for each thread, as a rectangle with an owner window and a hide count. The calls
 * here paint nothing themselves: they invalidate the rectangle, and DrawCaret fills it while the
 * count is 0. A window creates the caret, sets its position and then shows it, since creation
 * leaves it hidden at 0, 0.
 */
#include "Caret.h"

namespace jux::controls {
namespace {

struct CaretState {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{};
    // The caret shows at 0; each HideCaret adds one, so two hides need two shows.
    int hidden = 1;  // a new caret starts hidden
};

thread_local CaretState t_caret;

void InvalidateCaret() {
    if (t_caret.owner && t_caret.hidden == 0) {
        RECT r{t_caret.pos.x, t_caret.pos.y, t_caret.pos.x + t_caret.width, t_caret.pos.y + t_caret.height};
        InvalidateRect(t_caret.owner, &r, FALSE);
    }
}

}  // namespace

void DrawCaret(HWND hwnd, HDC dc) {
    if (t_caret.owner != hwnd || t_caret.hidden != 0) {
        return;
    }
    RECT r{t_caret.pos.x, t_caret.pos.y, t_caret.pos.x + t_caret.width, t_caret.pos.y + t_caret.height};
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
}

}  // namespace jux::controls

using jux::controls::t_caret;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!hwnd || !IsWindow(hwnd)) {
        return FALSE;
    }
    DestroyCaret();
    t_caret.owner = hwnd;
    t_caret.width = width > 0 ? width : 1;
    t_caret.height = height > 0 ? height : 1;
    t_caret.pos = POINT{0, 0};
    t_caret.hidden = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!t_caret.owner) {
        return FALSE;
    }
    // This must precede the reset, which clears the owner and rectangle it needs.
    jux::controls::InvalidateCaret();
    t_caret = {};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    if (!t_caret.owner || (hwnd && hwnd != t_caret.owner) || t_caret.hidden == 0) {
        return FALSE;
    }
    if (--t_caret.hidden == 0) {
        jux::controls::InvalidateCaret();
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!t_caret.owner || (hwnd && hwnd != t_caret.owner)) {
        return FALSE;
    }
    // This comes before the count goes up, because InvalidateCaret skips a hidden caret and the
    // old image would stay.
    jux::controls::InvalidateCaret();
    ++t_caret.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!t_caret.owner) {
        return FALSE;
    }
    // Invalidated at the old place and again at the new one.
    jux::controls::InvalidateCaret();
    t_caret.pos = POINT{x, y};
    jux::controls::InvalidateCaret();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
    if (!point || !t_caret.owner) {
        return FALSE;
    }
    *point = t_caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return 500; }
