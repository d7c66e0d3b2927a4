// The toolbar control: a row of buttons with images and text, custom draw,
// drop-down buttons and WM_COMMAND on a tap.
#pragma once

#include <string>
#include <vector>

#include "CControl.h"

namespace jux::controls {

class CToolbar : public CControl {
public:
    explicit CToolbar(HWND hwnd);
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    struct Button {
        int image = I_IMAGENONE;
        int command = 0;
        BYTE state = TBSTATE_ENABLED;
        BYTE style = 0;
        DWORD_PTR data = 0;
        std::u16string text;
        int cx = 0;  // set with TBIF_SIZE; 0: from the content
        RECT rect{};
    };

    static Button FromTb(const TBBUTTON& tb);
    void ToTb(const Button& b, TBBUTTON* tb) const;
    int IndexOf(int command) const;
    int IndexFor(WPARAM wParam, DWORD mask) const;
    bool Insert(int index, const TBBUTTON* tb);
    LRESULT GetInfo(int index, TBBUTTONINFOW* info) const;
    bool SetInfo(int index, const TBBUTTONINFOW* info);
    bool SetStateBit(WPARAM command, BYTE bit, bool on);
    void Layout();
    void AlignToParent();
    int ButtonHeight() const;
    int ContentWidth(const Button& b) const;
    int HitTest(POINT pt) const;
    void DrawButton(HDC dc, const Button& b, int index, bool custom);
    void OnButtonUp(POINT pt);

    std::vector<Button> m_buttons;
    HIMAGELIST m_images = nullptr;
    int m_buttonCx = 0;
    int m_buttonCy = 0;
    int m_bitmapCx;
    int m_bitmapCy;
    int m_pressed = -1;
    DWORD m_itemDraw = 0;  // what the parent asked for at CDDS_PREPAINT
};

}  // namespace jux::controls
