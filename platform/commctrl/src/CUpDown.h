// The up-down control: two arrows that step a number, optionally shown in a
// buddy window (UDS_SETBUDDYINT) and placed against it (UDS_ALIGNRIGHT/LEFT).
#pragma once

#include "CControl.h"

namespace jux::controls {

class CUpDown : public CControl {
public:
    explicit CUpDown(HWND hwnd) : CControl(hwnd) {}
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    bool Horizontal() const { return Style() & UDS_HORZ; }
    HWND SetBuddy(HWND buddy);
    void AlignToBuddy();
    // Reads the buddy's number into the position; false when it is not one.
    bool ReadBuddy();
    void WriteBuddy();
    int Clamp(int pos) const;
    void Step(int delta);

    HWND m_buddy = nullptr;
    int m_lower = 100;  // the device's defaults: up goes towards 0
    int m_upper = 0;
    int m_pos = 0;
    int m_pressed = 0;  // +1 up arrow, -1 down arrow
};

}  // namespace jux::controls
