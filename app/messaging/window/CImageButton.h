// A small focusable child window showing one skin picture. A tap (the stylus
// pressed and released on it, held by the button in between), or Enter or
// Space pressed and released on it, sends WM_COMMAND (IMAGE_BUTTON_CLICK,
// notification 0) with lParam the button's window to the parent. GUI thread
// only.
#pragma once

#include "CWnd.h"

class CImageButton : public CWnd {
public:
    CImageButton(HWND parent, int picture, const RECT& rect);
    ~CImageButton() override;

    int GetPicture() const { return m_picture; }
    bool IsPressed() const { return m_pressed != 0; }

protected:
    void OnPaint(CJuxDrawContext* context) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;

private:
    void Click();
    void SetPressed(bool pressed);
    // Whether a stylus position in client coordinates is on the button.
    bool Inside(LPARAM lParam) const;

    int m_picture;
    int m_pressed = 0;
};
