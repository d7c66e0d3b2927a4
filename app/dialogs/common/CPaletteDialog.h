// The palette dialog: 128 fixed colours in 8 columns and 16 rows with the
// selected colour's red, green and blue shown above. A tap or an arrow key
// selects a cell, OK confirms it. The selected cell is kept from one opening
// to the next within the run. GUI thread only.
#pragma once

#include <memory>

#include "CAppModalDialog.h"

class CPaletteCtrl;

class CPaletteDialog : public CAppModalDialog {
public:
    explicit CPaletteDialog(HWND parent);
    ~CPaletteDialog() override;

    // The colour of the selected cell; (COLORREF)-1 when none is selected.
    static COLORREF GetColor();
    // The selected cell, 0 to 127 (0 until a cell is chosen).
    static int GetSelectedCell();
    static void SetSelectedCell(int cell);

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    CPaletteCtrl* GetPalette() const { return m_palette.get(); }

private:
    void ShowSelectedColor();

    std::unique_ptr<CPaletteCtrl> m_palette;
};
