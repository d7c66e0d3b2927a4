// Where a dragged scroll thumb stands, in full 32 bits. WM_VSCROLL and
// WM_HSCROLL carry the position of SB_THUMBTRACK and SB_THUMBPOSITION in a
// 16-bit word; the bar's track position (SIF_TRACKPOS) holds all of it.
#pragma once

#include "../winuser.h"

namespace jux {

// The position a thumb request asks for: the bar's track position when its
// low 16 bits are the request's word, else the word itself (a request sent
// by code rather than by the bar).
inline int ThumbPosition(HWND hwnd, int bar, WPARAM wParam) {
    const WORD requested = HIWORD(wParam);
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(hwnd, bar, &si) && static_cast<WORD>(si.nTrackPos) == requested) {
        return si.nTrackPos;
    }
    return requested;
}

}  // namespace jux
