/*
 * Builds the 128 colours once, on the first CellColor call, and gives each control one solid brush
 * per cell. RedrawImage then fills a cell with its ready brush, so painting creates no GDI
 * objects.
 */
#include "CPaletteCtrl.h"

#include "AppBackground.h"

namespace {

std::array<COLORREF, CPaletteCtrl::kCells> MakeColors()
{
    std::array<COLORREF, CPaletteCtrl::kCells> colors{};
    constexpr int steps[] = {0, 51, 102, 153, 204};
    int next = 0;
    for (int blue : steps) {
        for (int green : steps) {
            // Red runs fastest. RGB(153, 102, 51) lands in cell 40: the blue 51 block starts at
            // 27, after 25 mixes and two pure colours, then come 10 for green and 3 for red.
            for (int red : steps)
                colors[next++] = RGB(red, green, blue);
            if (blue == 0 && green == 0)
                colors[next++] = RGB(255, 0, 0);
            if (blue == 0 && green == 204)
                colors[next++] = RGB(0, 255, 0);
        }
    }
    colors[next] = RGB(0, 0, 255);
    return colors;
}

}  // namespace

CPaletteCtrl::CPaletteCtrl(HWND parent, int cellWidth, int cellHeight)
    : CListImageCtrl(nullptr, parent, kCells, cellWidth, cellHeight, 1, 1)
{
    for (int i = 0; i < kCells; ++i)
        m_brushes[i] = CreateSolidBrush(CellColor(i));
}

CPaletteCtrl::~CPaletteCtrl()
{
    for (HBRUSH brush : m_brushes)
        DeleteObject(brush);
}

COLORREF CPaletteCtrl::CellColor(int cell)
{
    static const std::array<COLORREF, kCells> colors = MakeColors();
    return cell >= 0 && cell < kCells ? colors[cell] : RGB(0, 0, 0);
}

void CPaletteCtrl::RedrawImage(int index, const RECT& cell, CJuxDrawContext* context)
{
    // The index is checked because it goes straight into the brush array.
    if (index >= 0 && index < kCells && context)
        FillRect(context->hdc, &cell, m_brushes[index]);
}

HBRUSH CPaletteCtrl::GetBkBrush() { return GetAppBackgroundBrush(); }
