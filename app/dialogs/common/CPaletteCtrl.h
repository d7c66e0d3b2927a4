// The palette's grid of 128 colour cells: every mix of five steps of red,
// green and blue (0, 51, 102, 153, 204; red fastest, blue slowest) with pure
// red, green and blue put in at cells 5, 26 and 127. One solid brush per
// cell lives as long as the control. GUI thread only.
#pragma once

#include <array>

#include "CListImageCtrl.h"

class CPaletteCtrl : public CListImageCtrl {
public:
    static constexpr int kCells = 128;

    CPaletteCtrl(HWND parent, int cellWidth, int cellHeight);
    ~CPaletteCtrl() override;

    // The colour of a cell (0 to 127); black outside.
    static COLORREF CellColor(int cell);

protected:
    void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context) override;
    HBRUSH GetBkBrush() override;

private:
    std::array<HBRUSH, kCells> m_brushes{};
};
