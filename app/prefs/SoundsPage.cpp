// Sounds: switches, the four alerts with their files and check marks, the
// volume with a preview, and the sound scheme. Inert without the sounds
// service.
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "CMenuInfo.h"
#include "CSoundsManager.h"
#include "ClPopupMenus.h"
#include "ControlHelpers.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kDisableSounds = 1027;
constexpr int kDisableVibrate = 1028;
constexpr int kSoftMode = 1029;
constexpr int kList = 1022;
constexpr int kFileMenu = 1019;
constexpr int kPlay = 1031;
constexpr int kSpeaker = 1054;
constexpr int kVolume = 1118;
constexpr int kScheme = 1032;
constexpr int kSelectFile = 2000;
constexpr int kDefaultFile = 2001;
constexpr int kNoFile = 2002;
constexpr int kMaxPath = 1024;

const char16_t* const kAlertNames[4] = {u"Jux startup", u"Incoming message", u"Message sent", u"Contact online alert"};

CSoundsManager* Sounds() { return GetPreferencesServices().sounds; }

HWND List(HWND page) { return GetDlgItem(page, kList); }

// The list's second column is where a row's file lives between Load and Store, so edits made on
// the page stay there until Store writes them. A path is read up to 1023 characters, the last
// place being the terminator.
CJuxString RowFile(HWND page, int row)
{
    WCHAR text[kMaxPath] = {};
    ListView_GetItemText(List(page), row, 1, text, kMaxPath);
    return CJuxString(text);
}

void SetRowFile(HWND page, int row, const CJuxString& file)
{
    ListView_SetItemText(List(page), row, 1, file.GetUnits() ? file.GetUnits() : u"");
}

// Load keeps the sound id in the row's item data, because the row number alone doesn't tell it:
// Load skips sounds it can't read. With only ids 1, 2 and 4 readable, row 2 holds id 4.
unsigned RowSound(HWND page, int row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ListView_GetItem(List(page), &item);
    return static_cast<unsigned>(item.lParam);
}

// Soft mode stays available while sound or vibration is still on, and goes grey only when both
// disabling boxes are checked. It reads the boxes' present state, so it has to run after loading
// and after a click on either box.
void SoftModeRule(HWND page)
{
    EnableItems(page, {kSoftMode}, !(IsChecked(page, kDisableSounds) && IsChecked(page, kDisableVibrate)));
}

int VolumePosition(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, kVolume, TBM_GETPOS, 0, 0)); }

// The files the scheme lists, in order; the caller owns nothing.
std::vector<CJuxString> SchemeFiles(HWND page)
{
    // The result is empty when there is no sounds service, no scheme is selected or the scheme
    // lists nothing; callers can't tell these apart. The position counts, as callers match file 0
    // with row 0, and so on.
    std::vector<CJuxString> files;
    CJuxString scheme;
    if (!Sounds() || !SelectedComboText(GetDlgItem(page, kScheme), scheme))
        return files;
    CJuxArray<WCHAR*> names;
    Sounds()->ReadScheme(scheme, names);
    for (int i = 0; i < names.Count(); ++i) {
        files.emplace_back(names[i]);
        delete[] names[i];
    }
    return files;
}

void Load(HWND page, CSoundsManager& sounds)
{
    const SoundOptions options = sounds.GetOptions();
    SetChecked(page, kDisableSounds, options.disableSounds != 0);
    SetChecked(page, kDisableVibrate, options.disableVibrate != 0);
    SetChecked(page, kSoftMode, options.softMode != 0);
    SoftModeRule(page);

    HWND list = List(page);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    ClearListView(list);
    RECT client{};
    GetClientRect(list, &client);
    int width = client.right - client.left;
    CJuxString events = LocalizedText(87, u"Events");
    CJuxString file = LocalizedText(88, u"Sound file");
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = width / 2;
    column.pszText = events;
    ListView_InsertColumn(list, 0, &column);
    // Half plus one and a half client widths make the columns twice as wide as the list: at 200
    // pixels they take 100 and 300. The list can therefore scroll sideways, which ListKey uses for
    // Left and Right.
    column.cx = width * 3 / 2;
    column.pszText = file;
    ListView_InsertColumn(list, 1, &column);

    CJuxArray<unsigned> ids;
    sounds.GetSoundIds(ids);
    for (int i = 0; i < ids.Count(); ++i) {
        SoundEntry entry;
        if (!sounds.GetSound(ids[i], entry))
            continue;
        // Ids 1 to 4 map to name indexes 0 to 3, so id 3 becomes "Message sent"; another id falls
        // back to index 0, which keeps the array access in range.
        int alert = ids[i] >= 1 && ids[i] <= 4 ? static_cast<int>(ids[i]) - 1 : 0;
        CJuxString name = LocalizedText(CSoundsManager::kAlertCodes[alert], kAlertNames[alert]);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = ListView_GetItemCount(list);
        item.pszText = name;
        item.lParam = static_cast<LPARAM>(ids[i]);
        int row = ListView_InsertItem(list, &item);
        if (row < 0)
            continue;
        SetRowFile(page, row, entry.wav);
        ListView_SetCheckState(list, row, entry.enabled != 0);
    }
    // Selecting the first row gives the file menu and play buttons a row to work on at once, as
    // SoundsCommand ignores them without a selection.
    if (ListView_GetItemCount(list) > 0)
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    HWND volume = GetDlgItem(page, kVolume);
    SendMessageW(volume, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    // The slider runs from 0 to 10 and a step is worth 10 units of volume, so 70 shows as position
    // 7 and Store turns it back into 70.
    SendMessageW(volume, TBM_SETPOS, TRUE, CSoundsManager::GetSoundVolume() / 10);

    HWND scheme = GetDlgItem(page, kScheme);
    SendMessageW(scheme, CB_RESETCONTENT, 0, 0);
    CJuxArray<WCHAR*> names;
    sounds.ListSchemes(names);
    // A stored scheme that isn't among the listed ones is added and selected; otherwise the box
    // would show no scheme although one is set.
    if (FillComboWithNames(scheme, names, options.scheme) < 0 && options.scheme.GetLength() > 0) {
        LRESULT index = SendMessageW(scheme, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(options.scheme.GetUnits()));
        SendMessageW(scheme, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    UseArrowKeyButtonProc(GetDlgItem(page, kFileMenu));
    UseArrowKeyButtonProc(GetDlgItem(page, kPlay));
}

void Store(HWND page, CSoundsManager& sounds)
{
    const SoundOptions old = sounds.GetOptions();
    // Starting from the current options keeps the scheme when nothing is selected, since
    // SelectedComboText leaves its output alone on failure.
    SoundOptions options = old;
    options.disableSounds = IsChecked(page, kDisableSounds) ? 1 : 0;
    options.disableVibrate = IsChecked(page, kDisableVibrate) ? 1 : 0;
    options.softMode = IsChecked(page, kSoftMode) ? 1 : 0;
    SelectedComboText(GetDlgItem(page, kScheme), options.scheme);
    HWND list = List(page);
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        unsigned id = RowSound(page, row);
        CJuxString file = RowFile(page, row);
        bool enabled = ListView_GetCheckState(list, row) != FALSE;
        SoundEntry entry;
        // A sound is written only when its file or check mark differs from the stored entry, or
        // when that entry can't be read.
        if (!sounds.GetSound(id, entry) || entry.wav != file || (entry.enabled != 0) != enabled)
            sounds.SetSoundFile(id, file, enabled);
    }
    int volume = VolumePosition(page) * 10;
    if (CSoundsManager::GetSoundVolume() != volume)
        CSoundsManager::SetSoundVolume(volume);
    if (old.disableSounds != options.disableSounds || old.disableVibrate != options.disableVibrate ||
        old.softMode != options.softMode || old.scheme != options.scheme)
        sounds.SetOptions(options);
}

void FileMenu(HWND page, int row)
{
    CMenuInfo menu;
    menu.Append(CMenuItemInfo(LocalizedText(89, u"Select file..."), static_cast<DWORD>(kSelectFile), 0));
    menu.Append(CMenuItemInfo(LocalizedText(90, u"Default"), static_cast<DWORD>(kDefaultFile), 0));
    menu.Append(CMenuItemInfo(LocalizedText(91, u"Disable sound"), static_cast<DWORD>(kNoFile), 0));
    int nextId = kNoFile + 1;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    RECT button{};
    GetWindowRect(GetDlgItem(page, kFileMenu), &button);
    // The menu's bottom edge sits at the button's top, so it opens upwards. TPM_RETURNCMD makes
    // the choice the return value instead of a command message; a cancelled menu gives 0, which
    // matches no branch below.
    UINT chosen = TrackPopup(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, button.left, button.top, page);
    DestroyMenu(popup);
    if (chosen == static_cast<UINT>(kSelectFile)) {
        const PreferencesServices& services = GetPreferencesServices();
        CJuxString path;
        if (services.chooseFile && services.chooseFile(page, u"*.wav;", path))
            SetRowFile(page, row, path);
    } else if (chosen == static_cast<UINT>(kDefaultFile)) {
        // The row number picks the scheme's file, held to the last one: with 3 files, row 4 takes
        // files[2].
        std::vector<CJuxString> files = SchemeFiles(page);
        // A scheme that lists no file leaves the row as it is.
        if (!files.empty())
            SetRowFile(page, row, files[std::min(static_cast<size_t>(row), files.size() - 1)]);
    } else if (chosen == static_cast<UINT>(kNoFile)) {
        SetRowFile(page, row, CJuxString());
    }
}

void Preview(HWND page, int row)
{
    CJuxString file = RowFile(page, row);
    if (file.GetLength() == 0)
        return;
    // The play call is made with the slider's volume set, which may not be stored yet. The
    // previous volume is put back once the call returns, so a preview leaves the setting as it
    // was.
    int stored = CSoundsManager::GetSoundVolume();
    CSoundsManager::SetSoundVolume(VolumePosition(page) * 10);
    CSoundsManager::PlayWaveFile(file);
    CSoundsManager::SetSoundVolume(stored);
}

// Arrow keys in the list leave it at its ends; Left and Right also turn
// the selected row's check mark over.
int ListKey(HWND page, WORD key)
{
    HWND list = List(page);
    int row = GetFirstSelectedListItem(list);
    int last = ListView_GetItemCount(list) - 1;
    // Posted rather than sent, so the focus moves after the list has finished with the key. A
    // wParam of 1 means the previous control, 0 the next.
    auto moveFocus = [page](bool previous) { PostMessageW(page, WM_NEXTDLGCTL, previous ? 1 : 0, 0); };
    switch (key) {
    case VK_UP:
        if (row > 0)
            return 0;
        moveFocus(true);
        return 1;
    case VK_DOWN:
        if (row < last)
            return 0;
        moveFocus(false);
        return 1;
    case VK_LEFT:
    case VK_RIGHT: {
        SCROLLINFO scroll{};
        scroll.cbSize = sizeof scroll;
        scroll.fMask = SIF_ALL;
        bool scrollable = GetScrollInfo(list, SB_HORZ, &scroll) && scroll.nMax > static_cast<int>(scroll.nPage);
        // The focus leaves the list only when there is nothing more to scroll to on that side.
        // With nMax 399 and a page of 200, position 199 still has one unit to its right (399 <=
        // 399), while position 200 is the end.
        if (key == VK_LEFT && scrollable && scroll.nPos > scroll.nMin)
            SendMessageW(list, WM_HSCROLL, SB_LINELEFT, 0);
        else if (key == VK_RIGHT && scrollable && scroll.nPos + static_cast<int>(scroll.nPage) <= scroll.nMax)
            SendMessageW(list, WM_HSCROLL, SB_LINERIGHT, 0);
        else
            moveFocus(key == VK_LEFT);
        if (key == VK_RIGHT && !scrollable)
            SendMessageW(list, WM_HSCROLL, SB_LEFT, 0);
        if (row >= 0)
            ListView_SetCheckState(list, row, !ListView_GetCheckState(list, row));
        return 1;
    }
    case 0x32:
    case 0x34:
        moveFocus(true);
        return 1;
    case 0x36:
    case 0x38:
        moveFocus(false);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

DlgPageResult SoundsExchange(HWND page, int direction, int)
{
    CSoundsManager* sounds = Sounds();
    if (!sounds)
        return Success();
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1111, 84, u"Disable sounds"},
                         {1112, 85, u"Disable vibrate"},
                         {1113, 86, u"Don't play if status is Occupied or N/A"}});
        Load(page, *sounds);
    } else if (direction == kDlgPageStore) {
        Store(page, *sounds);
    }
    return Success();
}

int SoundsCommand(HWND page, int id, int code, LPARAM data)
{
    if (!Sounds())
        return 0;
    if (code == static_cast<int>(LVN_KEYDOWN) && id == kList)
        return ListKey(page, reinterpret_cast<const NMLVKEYDOWN*>(data)->wVKey);
    // Besides notifications, code carries owner-draw requests here: with 43 data points to a
    // DRAWITEMSTRUCT, with 44 to a MEASUREITEMSTRUCT. An id of 0 stands for a menu, whose requests
    // come to the page because FileMenu names it as the owner.
    if (code == 43) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(data);
        if (id == kFileMenu)
            DrawImageButtonItem(item, 58);
        else if (id == kPlay)
            DrawImageButtonItem(item, 59);
        else if (id == kSpeaker)
            DrawImageButtonItem(item, 48);
        else if (id == 0)
            DrawMenuItem(page, item);
        return 1;
    }
    if (code == 44 && id == 0)
        return MeasureMenuItem(page, *reinterpret_cast<MEASUREITEMSTRUCT*>(data));
    int row = GetFirstSelectedListItem(List(page));
    if (code == BN_CLICKED) {
        if (id == kFileMenu && row >= 0)
            FileMenu(page, row);
        else if (id == kPlay && row >= 0)
            Preview(page, row);
        else if (id == kDisableSounds || id == kDisableVibrate)
            SoftModeRule(page);
    } else if (id == kScheme && code == CBN_SELENDOK) {
        // Row i takes file i, and rows past the scheme's last file keep theirs: 4 rows and 3 files
        // leave row 3 alone. This changes the list only; the sounds service gets the files when
        // Store runs.
        std::vector<CJuxString> files = SchemeFiles(page);
        int rows = ListView_GetItemCount(List(page));
        for (int i = 0; i < rows && i < static_cast<int>(files.size()); ++i)
            SetRowFile(page, i, files[static_cast<size_t>(i)]);
    }
    return 0;
}

}  // namespace prefs
