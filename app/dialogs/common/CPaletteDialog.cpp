/*
 * Shows the colour grid and mirrors the selected cell in the red, green and blue fields. The
 * choice is a cell number in a file static, so the next dialog opens on it and GetColor can be
 * read after the dialog has gone. OnInitDialog sizes and creates the grid; its selection messages
 * then update the static and the fields.
 */
#include "CPaletteDialog.h"

#include "CPaletteCtrl.h"
#include "CommonDialogIds.h"
#include "CommonDialogText.h"

#include <algorithm>

namespace {

constexpr int kOkCancelMenu = 138;
int s_selectedCell = 0;

}  // namespace

CPaletteDialog::CPaletteDialog(HWND parent) : CAppModalDialog(parent, IDD_PALETTE, kOkCancelMenu, 0) {}

CPaletteDialog::~CPaletteDialog() = default;

COLORREF CPaletteDialog::GetColor()
{
    // An out-of-range cell gives 0xFFFFFFFF, which is no RGB value. CellColor alone would return
    // black, which is also the colour of cell 0.
    if (s_selectedCell < 0 || s_selectedCell >= CPaletteCtrl::kCells)
        return static_cast<COLORREF>(-1);
    return CPaletteCtrl::CellColor(s_selectedCell);
}

int CPaletteDialog::GetSelectedCell() { return s_selectedCell; }

void CPaletteDialog::SetSelectedCell(int cell) { s_selectedCell = cell; }

int CPaletteDialog::GetSoftKeyCap(int key, CJuxString& caption) { return OkCancelSoftKeyCap(key, caption); }

void CPaletteDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    SetDialogLabels(m_hDlg, {{IDC_PALETTE_RED_LABEL, 233, u"R:"},
                             {IDC_PALETTE_GREEN_LABEL, 234, u"G:"},
                             {IDC_PALETTE_BLUE_LABEL, 235, u"B:"}});
    for (int id : {IDC_PALETTE_RED, IDC_PALETTE_GREEN, IDC_PALETTE_BLUE})
        SendDlgItemMessageW(m_hDlg, id, EM_LIMITTEXT, 3, 0);

    // The grid fills the hidden group box: 8 columns and 16 rows of cells
    // with one-pixel gaps inside the control's frame and scroll bar.
    RECT area{};
    GetWindowRect(GetDlgItem(m_hDlg, IDC_PALETTE_AREA), &area);
    MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&area), 2);
    int frameWidth = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER);
    int frameHeight = 2 * GetSystemMetrics(SM_CYBORDER);
    // Eight cells have nine gaps around them and sixteen have seventeen. An area 200 wide with a
    // frame of 18 gives (200 - 18 - 9) / 8 = 21. The lower limit of 1 keeps a tiny area from
    // giving zero or negative cells.
    int cellWidth = std::max(1, static_cast<int>((area.right - area.left - frameWidth - 9) / 8));
    int cellHeight = std::max(1, static_cast<int>((area.bottom - area.top - frameHeight - 17) / 16));
    m_palette = std::make_unique<CPaletteCtrl>(m_hDlg, cellWidth, cellHeight);
    m_palette->Create(WS_VISIBLE, area);
    HWND palette = *m_palette;
    RECT outer{};
    RECT inner{};
    GetWindowRect(palette, &outer);
    GetClientRect(palette, &inner);
    // The division leaves spare pixels, so the control is cut to its cells and gaps plus its
    // measured non-client part: in that example a client width of 8 * 21 + 9 = 177.
    SetWindowPos(palette, nullptr, 0, 0, 8 * cellWidth + 9 + (outer.right - outer.left) - inner.right,
                 16 * cellHeight + 17 + (outer.bottom - outer.top) - inner.bottom, SWP_NOMOVE | SWP_NOZORDER);
    SetFocus(static_cast<HWND>(*m_palette));
    m_palette->SetSelectImage(s_selectedCell);
    ShowSelectedColor();
}

void CPaletteDialog::ShowSelectedColor()
{
    COLORREF color = CPaletteCtrl::CellColor(s_selectedCell);
    SetDlgItemInt(m_hDlg, IDC_PALETTE_RED, GetRValue(color), FALSE);
    SetDlgItemInt(m_hDlg, IDC_PALETTE_GREEN, GetGValue(color), FALSE);
    SetDlgItemInt(m_hDlg, IDC_PALETTE_BLUE, GetBValue(color), FALSE);
}

INT_PTR CPaletteDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LISTIMAGE_ACTIVATE || message == WM_LISTIMAGE_SELCHANGE) {
        int cell = static_cast<int>(lParam);
        // With -1 there is no cell to take, so the previous choice and its values stay.
        if (cell != -1) {
            s_selectedCell = cell;
            ShowSelectedColor();
        }
        return 1;
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}
