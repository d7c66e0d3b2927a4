/*
 * Edits the colours of one skin in a working array, shown as an owner-drawn list with a swatch and
 * a name on each row. DoDataExchange fills the array from the appearance manager and hands it back
 * on save, so edits stay in the dialog until then. A single row is changed through the colour
 * chooser, and the whole set through a popup menu that restores, loads or saves it. The row number
 * is the index into both the colours and the labels, which ties the list, the drawing and the
 * editing together.
 */
#include "CColorSchemeDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "CAppearanceManager.h"
#include "CColorChooserDialog.h"
#include "CFileBrowseDialog.h"
#include "CMenuInfo.h"
#include "ClPopupMenus.h"
#include "CommonDialogIds.h"
#include "ControlHelpers.h"
#include "HIDPI.h"

namespace {

struct EntryLabel {
    int textId;
    const WCHAR* english;
};
// Indexed by list row, in step with m_colors, so the order here decides which colour each name
// stands for. If kEntries grows without a new line here, the code still compiles but the added
// entry has a null text.
constexpr EntryLabel kLabels[CColorSchemeDialog::kEntries] = {
    {155, u"Account name text"},
    {156, u"Account button"},
    {157, u"Account button gradient"},
    {158, u"Divider"},
    {159, u"Group name"},
    {160, u"Online counter in group"},
    {161, u"Online"},
    {162, u"Offline"},
    {163, u"Not in list"},
    {164, u"Focus"},
    {165, u"Focus gradient"},
    {166, u"Focus frame"},
    {167, u"Incoming events timestamp"},
    {168, u"Outgoing events timestamp"},
    {169, u"Message text"},
    {170, u"Custom status text"},
    {171, u"Highlighting"},
    {172, u"Highlight text"},
    {173, u"Link"},
    {174, u"History separator"},
    {175, u"Editing text"},
};

constexpr int kPictureDefault = 54;
constexpr int kPictureLoad = 58;
constexpr int kPictureSave = 55;
constexpr WCHAR kColorFilter[] = u"*.ini;";

CMenuItemInfo MenuCommand(int id, int textId, const WCHAR* fallback, int picture)
{
    CMenuItemInfo item(LocalizedText(textId, fallback), static_cast<DWORD>(id), 0);
    item.icons.Append(picture);
    return item;
}

// Scales from 96 dpi; adding 48, half of 96, rounds to the nearest pixel. At 120 dpi, 14 gives
// 1728 / 96 = 18 and 5 gives 648 / 96 = 6.
int Scale(int n, int dpi) { return (dpi * n + 48) / 96; }

}  // namespace

CColorSchemeDialog::CColorSchemeDialog(HWND parent, const CJuxString& skin)
    : CAppModalDialog(parent, IDD_COLOR_SCHEME, kApplyCancelMenu, 0), m_skin(skin)
{
}

CColorSchemeDialog::~CColorSchemeDialog() = default;

int CColorSchemeDialog::DoDataExchange(int save)
{
    // Without a manager the working colours stay as they are, and the base exchange still runs.
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        if (save) {
            // The colours are handed over before SaveSettings is called, so that it runs with the
            // new set in place.
            appearance->SetSkinColors(m_skin, m_colors);
            appearance->SaveSettings();
        } else
            appearance->GetSkinColors(m_skin, m_colors);
    }
    return CAppModalDialog::DoDataExchange(save);
}

void CColorSchemeDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    SetWindowTextLocalized(GetDlgItem(m_hDlg, IDC_SCHEME_CHANGE_SET), 152, u"Change set...");
    SetWindowTextLocalized(GetDlgItem(m_hDlg, IDC_SCHEME_CHANGE_SELECTED), 153, u"Change selected...");

    HWND list = GetDlgItem(m_hDlg, IDC_SCHEME_LIST);
    ClearListView(list);
    RECT client{};
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Leaves room for the vertical scroll bar, so that its appearance does not force a horizontal
    // one: a client width of 200 with a 17 pixel bar gives a column of 183.
    column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
    ListView_InsertColumn(list, 0, &column);
    for (int i = 0; i < kEntries; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // The rows hold no text of their own; DrawRow takes the name from kLabels. The cast is
        // needed because pszText is not const, though inserting only reads it.
        item.pszText = const_cast<WCHAR*>(u"");
        ListView_InsertItem(list, &item);
    }
    SetFocus(list);
    // Starts with row 0 selected, so that ChangeSelected has a row to work on at once.
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetListBackground(list);
}

void CColorSchemeDialog::DrawRow(const DRAWITEMSTRUCT& item)
{
    int row = static_cast<int>(item.itemID);
    // An itemID of -1, which means no item, becomes negative through the cast and is dropped here,
    // before it can index m_colors or kLabels.
    if (row < 0 || row >= kEntries)
        return;
    HDC dc = item.hDC;
    HWND list = item.hwndItem;
    RECT r = item.rcItem;
    int dpiX = g_HIDPI_LogPixelsX;
    int dpiY = g_HIDPI_LogPixelsY;

    COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
    if (item.itemState & ODS_SELECTED) {
        // A selected row is drawn in the highlight colours only while the list has the focus.
        // Otherwise it gets the button face colour and keeps the normal text colour. An unselected
        // row is not filled here at all.
        bool focused = GetFocus() == list;
        FillRect(dc, &r, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (focused)
            textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }

    // At 96 dpi, in a row starting at x = 0, the swatch covers 1 to 15 and the label begins at 20.
    RECT swatch{r.left + Scale(1, dpiX), r.top + Scale(1, dpiY), 0, r.bottom - Scale(1, dpiY)};
    swatch.right = swatch.left + (dpiX * 14 + 48) / 96;
    HBRUSH brush = CreateSolidBrush(m_colors[row]);
    FillRect(dc, &swatch, brush);
    DeleteObject(brush);

    RECT label{swatch.right + Scale(5, dpiX), r.top, r.right, r.bottom};
    CJuxString text = LocalizedText(kLabels[row].textId, kLabels[row].english);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, textColor);
    // DT_NOPREFIX shows an ampersand in a translated name as it is. GetUnits may give null, hence
    // the empty fallback.
    DrawTextW(dc, text.GetUnits() ? text.GetUnits() : u"", -1, &label,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The device context belongs to the list, so its text colour and background mode are put back
    // as they were.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

// Colours are read only while drawing, so a change to m_colors becomes visible only through this.
void CColorSchemeDialog::RepaintList() { InvalidateRect(GetDlgItem(m_hDlg, IDC_SCHEME_LIST), nullptr, TRUE); }

// Reached from the button and from Enter in the list. With no valid selection it does nothing, and
// a cancelled chooser leaves the row's colour unchanged.
void CColorSchemeDialog::ChangeSelected()
{
    HWND list = GetDlgItem(m_hDlg, IDC_SCHEME_LIST);
    int row = GetFirstSelectedListItem(list);
    if (row < 0 || row >= kEntries)
        return;
    COLORREF color = m_colors[row];
    if (ChooseColor(color) != IDOK)
        return;
    m_colors[row] = color;
    RepaintList();
}

// The colour passed in is the chooser's starting value and is replaced only on OK. The test is
// needed because the chooser's static colour also moves with edits that are then cancelled.
int CColorSchemeDialog::ChooseColor(COLORREF& color)
{
    CColorChooserDialog chooser(m_hDlg, color);
    int result = chooser.DoModal();
    if (result == IDOK)
        color = CColorChooserDialog::GetColor();
    return result;
}

int CColorSchemeDialog::ChooseFile(bool open, CJuxString& path)
{
    CFileBrowseDialog browser(m_hDlg, kColorFilter, open);
    int result = browser.DoModal();
    if (result == IDOK)
        path = CFileBrowseDialog::GetResultPath();
    return result;
}

void CColorSchemeDialog::RunSetCommand(int command)
{
    // A file that cannot be read whole changes nothing: it is read into a
    // copy, not over the scheme.
    COLORREF read[kEntries];
    // Starting from the current scheme means that an entry the reader leaves unwritten keeps its
    // present colour instead of an uninitialised value.
    std::copy(m_colors, m_colors + kEntries, read);
    CJuxString path;
    switch (command) {
    case IDM_SCHEME_DEFAULT:
        if (CAppearanceManager::ReadSkinColors(m_skin, read))
            std::copy(read, read + kEntries, m_colors);
        RepaintList();
        break;
    case IDM_SCHEME_LOAD:
        if (ChooseFile(true, path) == IDOK) {
            if (CAppearanceManager::ReadColorsFile(path, read))
                std::copy(read, read + kEntries, m_colors);
            RepaintList();
        }
        break;
    case IDM_SCHEME_SAVE:
        // Writes the working colours, including edits not yet applied to the skin.
        if (ChooseFile(false, path) == IDOK)
            CAppearanceManager::WriteColorsFile(path, m_colors);
        break;
    default:
        break;
    }
}

// Returns the chosen command id, or 0 when the menu is dismissed, because of TPM_RETURNCMD; no
// WM_COMMAND is sent for the choice. Here y is the bottom edge of the menu, so it opens upwards.
// The dialog is the owner and so receives the menu's measure and draw messages.
int CColorSchemeDialog::TrackMenu(HMENU menu, int x, int y)
{
    return static_cast<int>(
        TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, x, y, m_hDlg, nullptr));
}

void CColorSchemeDialog::ShowSetMenu()
{
    CMenuInfo menu;
    menu.Append(MenuCommand(IDM_SCHEME_DEFAULT, 90, u"Default", kPictureDefault));
    menu.Append(MenuCommand(IDM_SCHEME_LOAD, 154, u"Load...", kPictureLoad));
    menu.Append(MenuCommand(IDM_SCHEME_SAVE, 188, u"Save as...", kPictureSave));
    int nextId = IDM_SCHEME_DEFAULT;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    RECT button{};
    // Gives screen coordinates, which TrackPopupMenuEx expects.
    GetWindowRect(GetDlgItem(m_hDlg, IDC_SCHEME_CHANGE_SET), &button);
    int command = TrackMenu(popup, button.left, button.top);
    // The popup is freed before the command runs, since a command may open a modal file dialog,
    // and on dismissal too.
    DestroyMenu(popup);
    if (command)
        RunSetCommand(command);
}

INT_PTR CColorSchemeDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDC_SCHEME_CHANGE_SELECTED)
                ChangeSelected();
            else if (LOWORD(wParam) == IDC_SCHEME_CHANGE_SET)
                ShowSetMenu();
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The id and code are checked first, because lParam points to an NMLVKEYDOWN only for this
        // notification.
        if (header && header->idFrom == IDC_SCHEME_LIST && header->code == LVN_KEYDOWN &&
            reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey == VK_RETURN)
            ChangeSelected();
        break;
    }
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) {
            // Menu items and list rows share this message. Anything that is not a menu gets a
            // height of 18 scaled to the vertical dpi.
            if (measure->CtlType == ODT_MENU)
                MeasureMenuItem(hwnd, *measure);
            else
                measure->itemHeight = static_cast<UINT>(HIDPI_ScaleY(18));
        }
        break;
    case WM_DRAWITEM:
        if (auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) {
            if (draw->CtlType == ODT_MENU)
                DrawMenuItem(hwnd, *draw);
            else if (wParam == IDC_SCHEME_LIST)
                DrawRow(*draw);
        }
        break;
    default:
        break;
    }
    // Messages handled above reach the base class as well, and its result is the one returned.
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}
