/*
 * Drives a folder browser whose state is the current folder, the filter mask and the selected row.
 * A change of folder, filter or listing option goes through FillList, which reads the folder and
 * selects the first row, and then through RebuildFolderList, which derives the drop-down from the
 * folder that FillList settled on. Selection notices keep the name field and the left key's
 * caption in step with the list. The left key's command and a row activation both end in
 * OpenOrSave, which enters a folder, or stores the path and closes with IDOK. Path, view and "show
 * all" are statics shared by open and save dialogs.
 */
#include "CFileBrowseDialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include "ClPopupMenus.h"
#include "CommonDialogIds.h"
#include "ControlHelpers.h"
#include "FileBrowseListing.h"
#include "HIDPI.h"

namespace {

namespace listing = FileBrowseListing;

// Written only by SetResultPath and, just before the dialog closes with IDOK, by Save and
// OpenOrSave, so a cancelled dialog leaves the previous path in place.
std::u16string s_resultPath;
bool s_showAll = false;
int s_view = CFileBrowseDialog::kListView;

// Scales a width given for 96 dpi to the screen; the added 48 rounds to the nearest pixel. At 120
// dpi a width of 55 gives (6600 + 48) / 96 = 69, where plain division would give 68.
int Scale(int n) { return (g_HIDPI_LogPixelsX * n + 48) / 96; }

// A string without units becomes an empty one, since std::u16string must not be built from a null
// pointer.
std::u16string ToU16(const CJuxString& text) { return text.GetUnits() ? std::u16string(text.GetUnits()) : u""; }

}  // namespace

CFileBrowseDialog::CFileBrowseDialog(HWND parent, const WCHAR* filters, bool open)
    : CAppModalDialog(parent, IDD_FILE_BROWSER, IDR_FILE_BROWSER_BAR, 1), m_filters(filters ? filters : u""),
      m_open(open)
{
}

CFileBrowseDialog::~CFileBrowseDialog() = default;

CJuxString CFileBrowseDialog::GetResultPath() { return CJuxString(s_resultPath.c_str()); }

void CFileBrowseDialog::SetResultPath(const CJuxString& path) { s_resultPath = ToU16(path); }

bool CFileBrowseDialog::GetShowAllFiles() { return s_showAll; }

int CFileBrowseDialog::GetView() { return s_view; }

// Key 0 reads "Open" here in save mode too; SetSaveKey is what puts "Save" on the bar. Other keys
// than 0 and 1 return 0 and leave the caption untouched.
int CFileBrowseDialog::GetSoftKeyCap(int key, CJuxString& caption)
{
    if (key < 0 || key > 1)
        return 0;
    caption = key == 0 ? LocalizedText(214, u"Open") : LocalizedText(211, u"Menu");
    return 1;
}

// Asks the menu bar for its popup on each call and gives null when there is no bar, so callers
// test the result before using it.
HMENU CFileBrowseDialog::Menu() const
{
    return m_hMenuBar ? reinterpret_cast<HMENU>(SendMessageW(m_hMenuBar, SHCMBM_GETSUBMENU, 0, IDM_BROWSE_MENU))
                      : nullptr;
}

// The order matters: the filter is selected before the mask is read from it, and the columns, view
// style and folder are set before FillList adds rows.
void CFileBrowseDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();

    HWND filter = Control(IDC_BROWSE_FILTER);
    for (const std::u16string& pattern : listing::Patterns(m_filters))
        SendMessageW(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pattern.c_str()));
    SendMessageW(filter, CB_SETCURSEL, 0, 0);
    m_mask = SelectedFilter();

    HWND list = Control(IDC_BROWSE_LIST);
    SHFILEINFOW info{};
    // SHGFI_USEFILEATTRIBUTES means the named file need not exist. The call is made for its return
    // value, the system's small image list, into which the icon indexes found in FillList point.
    auto images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        u"dummy.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
        SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images)
        ListView_SetImageList(list, images, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list, ListView_GetExtendedListViewStyle(list) | LVS_EX_FULLROWSELECT);
    struct Column {
        int textId;
        const WCHAR* fallback;
        int width;
        int format;
    };
    // Widths are in 96 dpi units and pass through Scale. The column order must match the subitem
    // numbers FillList writes: 1 for size, 2 for date.
    const Column columns[] = {
        {224, u"Name", 120, LVCFMT_LEFT}, {225, u"Size", 55, LVCFMT_RIGHT}, {226, u"Date", 100, LVCFMT_LEFT}};
    for (int i = 0; i < 3; ++i) {
        CJuxString text = LocalizedText(columns[i].textId, columns[i].fallback);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = columns[i].format;
        column.cx = Scale(columns[i].width);
        column.pszText = text;
        ListView_InsertColumn(list, i, &column);
    }
    SetViewStyle();

    // Without an earlier path the dialog starts at the root. A remembered folder that has since
    // gone is caught in FillList.
    m_folder = s_resultPath.empty() ? std::u16string(u"/") : listing::FolderOf(s_resultPath);
    FillList();
    RebuildFolderList();

    if (HMENU menu = Menu()) {
        SetMenuItemLangText(menu, IDM_BROWSE_OPEN, 214, u"Open");
        SetMenuItemLangText(menu, IDM_BROWSE_UP, 228, u"Up One Level");
        SetMenuItemLangText(menu, IDM_BROWSE_REFRESH, 229, u"Refresh");
        SetMenuItemLangText(menu, IDM_BROWSE_SHOW_ALL, 230, u"Show All Files");
        SetMenuItemLangText(menu, IDM_BROWSE_LIST_VIEW, 231, u"List View");
        SetMenuItemLangText(menu, IDM_BROWSE_DETAILS_VIEW, 232, u"Details View");
        SetMenuItemLangText(menu, IDCANCEL, 209, u"Cancel");
        CheckMenuItem(menu, IDM_BROWSE_SHOW_ALL, MF_BYCOMMAND | (s_showAll ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuRadioItem(menu, IDM_BROWSE_LIST_VIEW, IDM_BROWSE_DETAILS_VIEW,
                           s_view == kDetailsView ? IDM_BROWSE_DETAILS_VIEW : IDM_BROWSE_LIST_VIEW, MF_BYCOMMAND);
    }

    // In save mode the name is typed, starting from the filter's pattern,
    // and the left key (with its menu item) saves.
    HWND name = Control(IDC_BROWSE_NAME);
    if (!m_open) {
        SendMessageW(name, EM_SETREADONLY, FALSE, 0);
        // Set after FillList, because selecting a file in the first row can write that file's name
        // into this same field.
        SetWindowTextW(name, SelectedFilter().c_str());
        SetFocus(name);
        SetSaveKey(true);
    }
}

// Gives an empty string when nothing is selected or the text would not fit. CB_GETLBTEXT takes no
// buffer size, so the length is checked first: 259 characters and the terminator just fill the
// buffer.
std::u16string CFileBrowseDialog::SelectedFilter() const
{
    HWND filter = Control(IDC_BROWSE_FILTER);
    LRESULT index = SendMessageW(filter, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR || SendMessageW(filter, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= MAX_PATH)
        return {};
    WCHAR text[MAX_PATH] = {};
    SendMessageW(filter, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Button and menu item keep the command IDM_BROWSE_OPEN in both states; only their text changes.
// What the command does is decided in OpenOrSave from m_saveKey, so flag and captions are set
// together here.
void CFileBrowseDialog::SetSaveKey(bool save)
{
    m_saveKey = save;
    CJuxString text = save ? LocalizedText(227, u"Save") : LocalizedText(214, u"Open");
    if (m_hMenuBar) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = text;
        SendMessageW(m_hMenuBar, TB_SETBUTTONINFOW, IDM_BROWSE_OPEN, reinterpret_cast<LPARAM>(&info));
    }
    if (HMENU menu = Menu())
        SetMenuItemText(menu, IDM_BROWSE_OPEN, text);
}

void CFileBrowseDialog::SetViewStyle()
{
    HWND list = Control(IDC_BROWSE_LIST);
    LONG style = GetWindowLongW(list, GWL_STYLE);
    LONG view = s_view == kDetailsView ? LVS_REPORT : LVS_LIST;
    if ((style & LVS_TYPEMASK) == view)
        return;
    // The view type is a value within LVS_TYPEMASK, not a set of independent flags, so the old
    // type is cleared before the new one is put in.
    SetWindowLongW(list, GWL_STYLE, (style & ~static_cast<LONG>(LVS_TYPEMASK)) | view);
    // The list lays itself out again on the style change.
    SendMessageW(list, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
}

// Reloads the rows from m_folder and m_mask and selects the first one. Both row fields are reset
// to -1 before the list is emptied, so that notices sent meanwhile do not work with the old
// folder's numbers.
void CFileBrowseDialog::FillList()
{
    HWND list = Control(IDC_BROWSE_LIST);
    m_selected = -1;
    m_folderCount = -1;
    if (m_open)
        SetWindowTextW(Control(IDC_BROWSE_NAME), u"");
    ListView_DeleteAllItems(list);
    if (!listing::FolderExists(m_folder))
        m_folder.assign(1, u'/');  // the root

    int folders = 0;
    std::vector<listing::Entry> entries = listing::List(m_folder, m_mask, s_showAll, folders);
    // Must be set before rows are inserted or selected: OnItemChanged compares the row with it to
    // tell a folder from a file.
    m_folderCount = folders;
    for (size_t i = 0; i < entries.size(); ++i) {
        const listing::Entry& entry = entries[i];
        // The name is appended directly, so m_folder has to end in '/'. EnterFolder adds that
        // slash.
        std::u16string path = m_folder + entry.name;
        SHFILEINFOW info{};
        SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.iImage = info.iIcon;
        item.pszText = const_cast<WCHAR*>(entry.name.c_str());
        int row = ListView_InsertItem(list, &item);
        std::u16string size = entry.folder ? std::u16string() : listing::SizeText(entry.size);
        std::u16string date = listing::DateText(entry.written);
        ListView_SetItemText(list, row, 1, const_cast<WCHAR*>(size.c_str()));
        ListView_SetItemText(list, row, 2, const_cast<WCHAR*>(date.c_str()));
    }
    if (!entries.empty()) {
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // An empty folder skips this and keeps m_selected at -1, which OpenOrSave takes as nothing
        // to open.
        m_selected = 0;
    }
}

// Lists the root and then one row per path component, indented by depth: "/a/b/" gives "/", "a"
// and "b", and the last row is selected. Call it after FillList, which may have sent m_folder back
// to the root. The row count also decides whether the "up" button is enabled.
void CFileBrowseDialog::RebuildFolderList()
{
    HWND folders = Control(IDC_BROWSE_FOLDERS);
    SendMessageW(folders, CB_RESETCONTENT, 0, 0);
    SendMessageW(folders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"/"));
    std::u16string indent;
    for (const std::u16string& component : listing::Components(m_folder)) {
        indent += u"  ";
        std::u16string entry = indent + component;
        SendMessageW(folders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    int count = static_cast<int>(SendMessageW(folders, CB_GETCOUNT, 0, 0));
    SendMessageW(folders, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
    EnableWindow(Control(IDC_BROWSE_UP), count > 1);
}

void CFileBrowseDialog::AfterFolderChange()
{
    FillList();
    RebuildFolderList();
    // Filling the list may have selected a folder row and turned the key to "Open", so a save
    // dialog gets "Save" back here. An open dialog only has the flag set, and OpenOrSave ignores
    // it there.
    m_saveKey = true;
    if (!m_open)
        SetSaveKey(true);
}

void CFileBrowseDialog::EnterFolder(const std::u16string& name)
{
    // A path the system could not hold is not entered.
    if (m_folder.size() + name.size() + 1 >= MAX_PATH)
        return;
    m_folder += name + u"/";
    AfterFolderChange();
}

void CFileBrowseDialog::UpOneLevel()
{
    // A single row in the drop-down is the root. The check is needed here because the menu command
    // can arrive while the button is disabled.
    if (SendMessageW(Control(IDC_BROWSE_FOLDERS), CB_GETCOUNT, 0, 0) <= 1)
        return;
    m_folder = listing::Parent(m_folder);
    AfterFolderChange();
}

std::u16string CFileBrowseDialog::RowName(int row) const
{
    WCHAR name[MAX_PATH] = {};
    ListView_GetItemText(Control(IDC_BROWSE_LIST), row, 0, name, MAX_PATH);
    return name;
}

// Works from the typed name, not from the selected row. An empty name, a name with a slash or a
// path that is too long leaves the dialog open with nothing stored.
void CFileBrowseDialog::Save()
{
    WCHAR typed[MAX_PATH] = {};
    GetWindowTextW(Control(IDC_BROWSE_NAME), typed, MAX_PATH);
    std::u16string name = typed;
    if (name.empty())
        return;
    // A typed folder name opens that folder.
    if (name.find(u'/') == std::u16string::npos && listing::FolderExists(m_folder + name + u"/")) {
        EnterFolder(name);
        return;
    }
    // The extension is settled before the path is built, so that the length check and the question
    // about an existing file concern the name that is really returned.
    name = listing::WithExtension(name, listing::PatternExtension(SelectedFilter()));
    std::u16string path = m_folder + name;
    if (name.find(u'/') != std::u16string::npos || path.size() >= MAX_PATH)
        return;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The temporary strings behind GetUnits live until the end of this full statement, by
        // which time their text has been copied into the question.
        std::u16string question = name + LocalizedText(249, u" already exists.").GetUnits() + u"\n" +
                                  LocalizedText(250, u"Do you want to replace it?").GetUnits();
        CJuxString caption = LocalizedText(227, u"Save");
        // "No" is the default button, and any answer but "Yes" returns to the dialog with the name
        // still in its field.
        if (MessageBoxW(m_hDlg, question.c_str(), caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    s_resultPath = path;
    EndDialog(IDOK);
}

// In save mode the key either saves, enters the selected folder, or, with no folder selected,
// first turns back to "Save" without saving. In open mode it enters the folder or returns the
// file.
void CFileBrowseDialog::OpenOrSave()
{
    if (!m_open && m_saveKey) {
        Save();
        return;
    }
    // Folders must come first in the list: with m_folderCount 3, rows 0 to 2 are folders and row 3
    // is the first file. The -1 of an empty list fails the first test.
    bool folderRow = m_selected >= 0 && m_selected < m_folderCount;
    if (!m_open && !folderRow) {
        SetSaveKey(true);
        return;
    }
    if (m_selected < 0)
        return;
    std::u16string name = RowName(m_selected);
    if (folderRow) {
        EnterFolder(name);
        return;
    }
    if (m_folder.size() + name.size() >= MAX_PATH)
        return;
    s_resultPath = m_folder + name;
    EndDialog(IDOK);
}

// Acts only when the selected bit flips, so a mere focus change does nothing. Moving from one row
// to another gives a notice for each of the two rows.
void CFileBrowseDialog::OnItemChanged(const NMLISTVIEW& change)
{
    bool nowSelected = (change.uNewState & LVIS_SELECTED) != 0;
    bool wasSelected = (change.uOldState & LVIS_SELECTED) != 0;
    if (nowSelected && !wasSelected) {
        m_selected = change.iItem;
        if (m_selected < m_folderCount) {
            // In save mode a folder row leaves the typed name alone and only turns the key to
            // "Open", so the user can change folder and keep the name.
            if (m_open)
                SetWindowTextW(Control(IDC_BROWSE_NAME), u"");
            else
                SetSaveKey(false);
        } else {
            SetWindowTextW(Control(IDC_BROWSE_NAME), RowName(m_selected).c_str());
            if (!m_open)
                SetSaveKey(true);
        }
    } else if (wasSelected && !nowSelected && !m_open) {
        SetSaveKey(true);
    }
}

void CFileBrowseDialog::RunCommand(int command)
{
    switch (command) {
    case IDM_BROWSE_OPEN:
        OpenOrSave();
        break;
    case IDM_BROWSE_UP:
        UpOneLevel();
        break;
    case IDM_BROWSE_SHOW_ALL:
        // The flag is static, so the choice outlasts this dialog. FillList reads it, hence the
        // toggle comes before the reload.
        s_showAll = !s_showAll;
        if (HMENU menu = Menu())
            CheckMenuItem(menu, IDM_BROWSE_SHOW_ALL, MF_BYCOMMAND | (s_showAll ? MF_CHECKED : MF_UNCHECKED));
        FillList();
        RebuildFolderList();
        break;
    case IDM_BROWSE_REFRESH:
        FillList();
        RebuildFolderList();
        break;
    case IDM_BROWSE_LIST_VIEW:
    case IDM_BROWSE_DETAILS_VIEW:
        s_view = command == IDM_BROWSE_DETAILS_VIEW ? kDetailsView : kListView;
        if (HMENU menu = Menu())
            CheckMenuRadioItem(menu, IDM_BROWSE_LIST_VIEW, IDM_BROWSE_DETAILS_VIEW, static_cast<UINT>(command),
                               MF_BYCOMMAND);
        SetViewStyle();
        break;
    default:
        break;
    }
}

// The dialog's own menu commands end here with 1. Drop-down, filter and name notices, and list
// notices other than an activation, are acted on and then still passed to the base class, as is
// everything else.
INT_PTR CFileBrowseDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case IDM_BROWSE_OPEN:
        case IDM_BROWSE_UP:
        case IDM_BROWSE_SHOW_ALL:
        case IDM_BROWSE_REFRESH:
        case IDM_BROWSE_LIST_VIEW:
        case IDM_BROWSE_DETAILS_VIEW:
            RunCommand(id);
            return 1;
        case IDC_BROWSE_UP:
            if (code == BN_CLICKED)
                UpOneLevel();
            return 1;
        case IDC_BROWSE_FOLDERS:
            if (code == CBN_SELENDOK) {
                LRESULT n = SendMessageW(Control(IDC_BROWSE_FOLDERS), CB_GETCURSEL, 0, 0);
                if (n != CB_ERR) {
                    // The row index equals the number of components kept: 0 is the root, and 2 in
                    // "/a/b/c/" stands for "/a/b/".
                    m_folder = listing::CutAfter(m_folder, static_cast<int>(n));
                    FillList();
                    RebuildFolderList();
                }
            }
            break;
        case IDC_BROWSE_FILTER:
            if (code == CBN_SELENDOK) {
                // FillList filters by m_mask and not by the control, so the mask has to be
                // refreshed first.
                m_mask = SelectedFilter();
                FillList();
                RebuildFolderList();
            }
            break;
        case IDC_BROWSE_NAME:
            // Entering the name field means the user wants to save, even if a folder row had
            // turned the key to "Open".
            if (code == EN_SETFOCUS && !m_open)
                SetSaveKey(true);
            break;
        default:
            break;
        }
    } else if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == IDC_BROWSE_LIST) {
            if (header->code == LVN_ITEMACTIVATE) {
                OpenOrSave();
                return 1;
            }
            if (header->code == LVN_ITEMCHANGED) {
                auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
                if (change->uChanged & LVIF_STATE)
                    OnItemChanged(*change);
            }
        }
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}
