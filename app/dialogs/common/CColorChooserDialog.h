// The colour chooser: red, green and blue each by a slider and a number
// field, a preview of the colour and a palette of fixed colours. A number
// typed above 255 is taken as 255 and shown so. The choice lives in one
// static colour, kept from one opening to the next within the run. GUI
// thread only.
#pragma once

#include "CAppModalDialog.h"

class CColorChooserDialog : public CAppModalDialog {
public:
    // The static colour becomes `color`.
    CColorChooserDialog(HWND parent, COLORREF color);
    ~CColorChooserDialog() override;

    // The chosen colour; read it after DoModal returned 1.
    static COLORREF GetColor();

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    // The colour being edited.
    COLORREF GetCurrentColor() const { return RGB(m_red, m_green, m_blue); }

protected:
    // Runs the palette; 1 when a colour was chosen.
    virtual int RunPalette();

private:
    BYTE* Component(int control);
    void SetControls();
    void UpdatePreview();
    void TakeTrackbar(int bar);
    void TakeEdit(int edit);

    BYTE m_red = 0;
    BYTE m_green = 0;
    BYTE m_blue = 0;
    HBRUSH m_brush = nullptr;
};
