/*
 * Edits one colour as three byte components, each shown both by a slider and by a number field.
 * DoDataExchange unpacks the static colour into the components, and OnInitDialog then fills the
 * controls from them. After that DialogProc routes slider moves, fields losing focus and palette
 * picks to methods that change the components, bring the paired control into line and rebuild the
 * preview brush. The static colour follows these edits while the dialog is still open, so a caller
 * may use it only after an OK result.
 */
#include "CColorChooserDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "CPaletteDialog.h"
#include "CommonDialogIds.h"
#include "CommonDialogText.h"

namespace {

constexpr int kOkCancelMenu = 138;
// One value for the whole process, shared by all choosers: the constructor overwrites it, so only
// one chooser may be in use at a time.
COLORREF s_color = 0;

struct Channel {
    int edit;
    int bar;
};
constexpr Channel kChannels[] = {
    {IDC_CHOOSER_RED_EDIT, IDC_CHOOSER_RED_BAR},
    {IDC_CHOOSER_GREEN_EDIT, IDC_CHOOSER_GREEN_BAR},
    {IDC_CHOOSER_BLUE_EDIT, IDC_CHOOSER_BLUE_BAR},
};

// The number typed into an edit, 0 to 255: digits only count, anything else
// reads 0, and a number above 255 is 255.
int EditNumber(HWND edit)
{
    WCHAR text[16] = {};
    GetWindowTextW(edit, text, 16);
    int value = 0;
    for (const WCHAR* p = text; *p; ++p) {
        if (*p < u'0' || *p > u'9')
            return 0;
        // The cap at 1000 keeps a long run of digits from overflowing the int while staying above
        // 255: "99999" goes 9, 99, 999, 1000, 1000 and is returned as 255. An empty field skips
        // the loop and gives 0.
        value = std::min(value * 10 + (*p - u'0'), 1000);
    }
    return std::min(value, 255);
}

}  // namespace

CColorChooserDialog::CColorChooserDialog(HWND parent, COLORREF color)
    : CAppModalDialog(parent, IDD_COLOR_CHOOSER, kOkCancelMenu, 0)
{
    s_color = color;
}

CColorChooserDialog::~CColorChooserDialog()
{
    // The dialog owns the brush, which stays null until the first UpdatePreview.
    if (m_brush)
        DeleteObject(m_brush);
}

COLORREF CColorChooserDialog::GetColor() { return s_color; }

int CColorChooserDialog::GetSoftKeyCap(int key, CJuxString& caption) { return OkCancelSoftKeyCap(key, caption); }

int CColorChooserDialog::DoDataExchange(int save)
{
    if (save) {
        // A number still being typed counts as if its field had been left.
        for (const Channel& c : kChannels)
            *Component(c.edit) = static_cast<BYTE>(EditNumber(GetDlgItem(m_hDlg, c.edit)));
        // Packed only after the loop has refreshed all three components.
        s_color = GetCurrentColor();
    } else {
        m_red = GetRValue(s_color);
        m_green = GetGValue(s_color);
        m_blue = GetBValue(s_color);
    }
    return CAppModalDialog::DoDataExchange(save);
}

void CColorChooserDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    SetDialogLabels(m_hDlg, {{IDC_CHOOSER_RED_LABEL, 233, u"R:"},
                             {IDC_CHOOSER_GREEN_LABEL, 234, u"G:"},
                             {IDC_CHOOSER_BLUE_LABEL, 235, u"B:"},
                             {IDC_CHOOSER_PALETTE, 236, u"Choose from palette..."}});
    for (const Channel& c : kChannels) {
        // Three characters still allow 999, so the limit does not replace the clamp in EditNumber.
        SendDlgItemMessageW(m_hDlg, c.edit, EM_LIMITTEXT, 3, 0);
        // The range must be set before SetControls places the sliders: a trackbar starts with 0 to
        // 100 and would hold a component of 200 at 100.
        SendDlgItemMessageW(m_hDlg, c.bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    }
    // SetControls writes the components back to s_color, so they must have been loaded by
    // DoDataExchange(0) before this point; otherwise their initial zeros would turn the starting
    // colour black.
    SetControls();
}

// Maps a field or its slider to the same byte, so both edit one value. Any unlisted id falls
// through to blue, so pass only ids from kChannels.
BYTE* CColorChooserDialog::Component(int control)
{
    switch (control) {
    case IDC_CHOOSER_RED_EDIT:
    case IDC_CHOOSER_RED_BAR:
        return &m_red;
    case IDC_CHOOSER_GREEN_EDIT:
    case IDC_CHOOSER_GREEN_BAR:
        return &m_green;
    default:
        return &m_blue;
    }
}

// Pushes the components out to all the controls; used when they change together, at opening and
// after a palette pick. Setting the field text raises no EN_KILLFOCUS, so this does not loop back
// into TakeEdit.
void CColorChooserDialog::SetControls()
{
    s_color = GetCurrentColor();
    for (const Channel& c : kChannels) {
        SendDlgItemMessageW(m_hDlg, c.bar, TBM_SETPOS, TRUE, *Component(c.bar));
        SetDlgItemInt(m_hDlg, c.edit, *Component(c.edit), FALSE);
    }
    UpdatePreview();
}

// Replaces the brush and invalidates the preview. The repaint sends WM_CTLCOLORSTATIC, which
// DialogProc answers with the new brush. The old one is deleted first, or each slider step would
// leak a GDI object.
void CColorChooserDialog::UpdatePreview()
{
    s_color = GetCurrentColor();
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = CreateSolidBrush(s_color);
    InvalidateRect(GetDlgItem(m_hDlg, IDC_CHOOSER_PREVIEW), nullptr, TRUE);
}

void CColorChooserDialog::TakeTrackbar(int bar)
{
    int position = static_cast<int>(SendDlgItemMessageW(m_hDlg, bar, TBM_GETPOS, 0, 0));
    *Component(bar) = static_cast<BYTE>(std::clamp(position, 0, 255));
    for (const Channel& c : kChannels) {
        if (c.bar == bar)
            SetDlgItemInt(m_hDlg, c.edit, *Component(bar), FALSE);
    }
    UpdatePreview();
}

// Runs when a field loses focus, not at each keystroke, so a half-typed number is left alone.
void CColorChooserDialog::TakeEdit(int edit)
{
    int value = EditNumber(GetDlgItem(m_hDlg, edit));
    *Component(edit) = static_cast<BYTE>(value);
    for (const Channel& c : kChannels) {
        if (c.edit == edit)
            SendDlgItemMessageW(m_hDlg, c.bar, TBM_SETPOS, TRUE, value);
    }
    // The field shows the value taken: a number above 255 reads 255, a
    // non-number 0.
    WCHAR shown[16] = {};
    GetDlgItemTextW(m_hDlg, edit, shown, 16);
    std::u16string expected;
    for (char c : std::to_string(value))
        expected += static_cast<char16_t>(c);
    // Compares text, not numbers, so "007" is rewritten as 7 and an empty field as 0, while a
    // field that already reads correctly is not touched.
    if (expected != shown)
        SetDlgItemInt(m_hDlg, edit, static_cast<UINT>(value), FALSE);
    UpdatePreview();
}

int CColorChooserDialog::RunPalette()
{
    CPaletteDialog palette(m_hDlg);
    return palette.DoModal();
}

INT_PTR CColorChooserDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        // Other static controls go on to the base class. The system does not free a brush returned
        // here, so it stays owned by the dialog.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, IDC_CHOOSER_PREVIEW) && m_brush)
            return reinterpret_cast<INT_PTR>(m_brush);
        break;
    case WM_HSCROLL:
    case WM_NOTIFY: {
        // WM_HSCROLL carries the control handle in lParam, while WM_NOTIFY carries a header that
        // names the sender. The notification code is not examined: any notification from a slider
        // makes its position be read again.
        HWND from = message == WM_HSCROLL ? reinterpret_cast<HWND>(lParam)
                                          : (lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr);
        for (const Channel& c : kChannels) {
            if (from && from == GetDlgItem(hwnd, c.bar)) {
                TakeTrackbar(c.bar);
                return 1;
            }
        }
        break;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (code == EN_KILLFOCUS &&
            (id == IDC_CHOOSER_RED_EDIT || id == IDC_CHOOSER_GREEN_EDIT || id == IDC_CHOOSER_BLUE_EDIT)) {
            TakeEdit(id);
        } else if (id == IDC_CHOOSER_PALETTE && code == BN_CLICKED) {
            if (RunPalette() == IDOK) {
                COLORREF color = CPaletteDialog::GetColor();
                // This value means no colour to take; unpacked, it would give 255, 255, 255 and
                // turn the choice white.
                if (color != static_cast<COLORREF>(-1)) {
                    m_red = GetRValue(color);
                    m_green = GetGValue(color);
                    m_blue = GetBValue(color);
                    SetControls();
                }
            }
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}
