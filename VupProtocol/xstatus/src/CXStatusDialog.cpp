/*
 * Shows 36 pictures in a grid below two edits that hold the title and description of the chosen
 * picture. Opening fits the edits, fills them and then builds the grid, whose messages move
 * m_current and refill the edits from m_list. Typed text reaches m_list only on OK, for the
 * picture current at that moment, so moving to another picture drops it. The list belongs to the
 * caller, which reads it and the final number once the dialog has closed.
 */
#include "CXStatusDialog.h"

#include "CVupTexts.h"
#include "CXStatusPictureList.h"
#include "HIDPI.h"
#include "JuxWindowMessages.h"
#include "VupModule.h"
#include "VupResourceIds.h"
#include "VupSoftKeys.h"
#include "XStatusPicker.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 6;
// Plain pixels at every dpi, unlike the cell sizes and gaps, which LayoutPictures scales.
constexpr int kMargin = 5;

}  // namespace

// A number outside 0 to 35 starts on picture 0: 36 becomes 0, 35 stays. The list and the image
// array are kept as pointers, so both must outlive the dialog.
CXStatusDialog::CXStatusDialog(HWND parent, XStatusList* list, int current, const CJuxArray<int>* images)
    : CJuxModalDialog(VupModuleInstance(), parent, IDD_XSTATUS, IDR_XSTATUS_MENU, 0),
      m_current(current >= 0 && current < XStatusPicker::PictureCount ? current : 0),
      m_list(list),
      m_images(images) {}

CXStatusDialog::~CXStatusDialog() { delete m_pictures; }

INT_PTR CXStatusDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                const CJuxString name = EditText(IDC_XSTATUS_NAME);
                const CJuxString description = EditText(IDC_XSTATUS_DESC);
                // Picture n has row n - 1, so 7 writes row 6; 0 wraps to 4294967295, where the
                // list has no row.
                if (m_list) {
                    m_list->SetText(static_cast<unsigned>(m_current - 1), name, description);  // none for 0
                }
                EndDialog(IDOK);
                return 1;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(IDCANCEL);
                return 1;
            }
            break;
        case WM_LISTIMAGE_ACTIVATE:
        case WM_LISTIMAGE_SELCHANGE:
            if (m_pictures && reinterpret_cast<HWND>(wParam) == static_cast<HWND>(*m_pictures)) {
                m_current = static_cast<int>(lParam);
                // Goes before the enabled check below, which reads the state this sets for the new
                // picture.
                ShowTexts();
                // A tap or Enter on a picture goes on to its title, unless
                // the picture has no texts.
                HWND name = GetDlgItem(m_hDlg, IDC_XSTATUS_NAME);
                if (message == WM_LISTIMAGE_ACTIVATE && name && IsWindowEnabled(name)) {
                    SetFocus(name);
                }
                return 1;
            }
            break;
        default:
            break;
    }
    return CJuxModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

void CXStatusDialog::OnInitDialog() {
    CJuxModalDialog::OnInitDialog();
    SetWindowTextW(m_hDlg, CVupTexts::Get(28, "Status picture"));
    SetDlgItemTextW(m_hDlg, IDC_XSTATUS_NAME_LABEL, CVupTexts::Get(29, "Name"));
    SetDlgItemTextW(m_hDlg, IDC_XSTATUS_DESC_LABEL, CVupTexts::Get(30, "Description"));
    FitEdits();
    ShowTexts();
    LayoutPictures();
}

void CXStatusDialog::FitEdits() {
    // A wide dialog font can push the edits past a narrow screen's edge.
    RECT client{};
    GetClientRect(m_hDlg, &client);
    for (int id : {IDC_XSTATUS_NAME, IDC_XSTATUS_DESC}) {
        HWND edit = GetDlgItem(m_hDlg, id);
        RECT rect{};
        GetWindowRect(edit, &rect);
        MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&rect), 2);
        // Only the width shrinks: an edit from 60 to 260 in a client area 240 wide gets 235 - 60 =
        // 175. One that starts at or beyond the limit is left alone, as its width would not be
        // positive.
        if (rect.right > client.right - kMargin && client.right - kMargin > rect.left) {
            SetWindowPos(edit, nullptr, 0, 0, client.right - kMargin - rect.left, rect.bottom - rect.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CXStatusDialog::LayoutPictures() {
    const int lpx = g_HIDPI_LogPixelsX;
    const int lpy = g_HIDPI_LogPixelsY;
    // Adding 3 rounds to the nearest pixel: at 131 dpi 134 * 16 / 96 gives 22, where 131 would
    // give 21. The 48 below does the same for the gaps.
    const int width = (lpx + 3) * 16 / 96;
    const int height = (lpy + 3) * 16 / 96;
    const int g5x = (5 * lpx + 48) / 96;
    const int g5y = (5 * lpy + 48) / 96;

    // Below the description edit, 5 pixels in from every side, at most six
    // rows high.
    RECT rect{};
    GetClientRect(m_hDlg, &rect);
    RECT edit{};
    GetWindowRect(GetDlgItem(m_hDlg, IDC_XSTATUS_DESC), &edit);
    MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&edit), 2);
    rect.top = edit.bottom;
    InflateRect(&rect, -kMargin, -kMargin);
    if (rect.bottom > rect.top + kRows * (height + g5y)) {
        rect.bottom = rect.top + kRows * (height + g5y);
    }
    const int hGap = g5x > 0 ? (rect.right - rect.left - kColumns * width) / g5x : 0;

    m_pictures = new CXStatusPictureList(m_hDlg, XStatusPicker::PictureCount, width, height, hGap, g5y, m_images);
    m_pictures->Create(WS_VISIBLE, rect);
    SetFocus(*m_pictures);
    m_pictures->SetSelectImage(m_current);
}

void CXStatusDialog::ShowTexts() {
    HWND name = GetDlgItem(m_hDlg, IDC_XSTATUS_NAME);
    HWND description = GetDlgItem(m_hDlg, IDC_XSTATUS_DESC);
    CJuxString nameText;
    CJuxString descriptionText;
    // A row with empty texts still enables the edits; without a list or a row they are emptied and
    // disabled.
    const bool has = m_list && m_list->GetText(static_cast<unsigned>(m_current - 1), nameText, descriptionText);
    EnableWindow(name, has);
    EnableWindow(description, has);
    SetWindowTextW(name, has ? static_cast<const WCHAR*>(nameText) : u"");
    SetWindowTextW(description, has ? static_cast<const WCHAR*>(descriptionText) : u"");
}

CJuxString CXStatusDialog::EditText(int id) const {
    // The extra element is for the closing null, so longer text is cut to MaxText characters.
    WCHAR buffer[MaxText + 1] = {};
    GetDlgItemTextW(m_hDlg, id, buffer, MaxText + 1);
    return CJuxString(buffer);
}

int CXStatusDialog::GetSoftKeyCap(int key, CJuxString& caption) { return GetVupSoftKeyCap(key, caption); }

HBRUSH CXStatusDialog::GetBkBrush() {
    if (CImageService* images = XStatusPicker::GetImageService()) {
        return images->GetBackgroundBrush(0);
    }
    return CJuxModalDialog::GetBkBrush();
}
