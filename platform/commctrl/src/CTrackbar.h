// The trackbar control: a thumb on a channel between a minimum and a maximum;
// every move is reported to the parent with WM_HSCROLL (WM_VSCROLL when vertical).
#pragma once

#include "CControl.h"

namespace jux::controls {

class CTrackbar : public CControl {
public:
    explicit CTrackbar(HWND hwnd) : CControl(hwnd) {}
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    bool Vertical() const { return Style() & TBS_VERT; }
    RECT Channel() const;
    RECT Thumb() const;
    int PosAt(POINT pt) const;
    void SetPos(int pos, bool redraw);
    // Moves the thumb and tells the parent.
    void MoveBy(int code, int pos);

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = 20;
    bool m_dragging = false;
};

}  // namespace jux::controls
