// Accounts: one row per account (protocol icon, protocol and account name);
// Add offers the installed protocols, settings opens the account's own
// options, Delete asks and then deletes. Adding and deleting act at once.
#include <commctrl.h>

#include <algorithm>

#include "CAccountOptionsSheet.h"
#include "CAppearanceManager.h"
#include "CMenuInfo.h"
#include "CProtocolsManager.h"
#include "ClPopupMenus.h"
#include "ControlHelpers.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kList = 1000;
constexpr int kAdd = 1001;
constexpr int kSettings = 1002;
constexpr int kEnable = 1003;
constexpr int kDelete = 1004;
constexpr int kFirstProtocolCommand = 1000;
constexpr int kLastProtocolCommand = 1099;

// The Add menu while it is open: the protocol pictures it registered and
// the width of the button it opened from.
CJuxArray<int> g_menuImages;
int g_menuMinWidth = 0;

CProtocolsManager* Protocols() { return GetPreferencesServices().protocols; }

int Dpi(int index)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int AccountOfRow(HWND list, int row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!ListView_GetItem(list, &item))
        return 0;
    return static_cast<int>(item.lParam);
}

void SelectRow(HWND list, int row)
{
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
}

int AppendRow(HWND list, int account)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM | LVIF_TEXT;
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<WCHAR*>(u"");
    item.lParam = account;
    return ListView_InsertItem(list, &item);
}

void Load(HWND page)
{
    SetLabels(page, {{kAdd, 104, u"Add"}, {kSettings, 105, u"settings"}, {kEnable, 106, u"Enable"},
                     {kDelete, 108, u"Delete"}});
    HWND list = GetDlgItem(page, kList);
    ClearListView(list);
    RECT client{};
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - client.left;
    ListView_InsertColumn(list, 0, &column);
    if (CProtocolsManager* protocols = Protocols()) {
        int count = protocols->GetAccountCount();
        for (int i = 0; i < count; ++i)
            AppendRow(list, protocols->GetAccountNo(i));
    }
    SetFocus(list);
    if (ListView_GetItemCount(list) > 0)
        SelectRow(list, 0);
    SetListBackground(list);
}

void DrawRow(HWND page, const DRAWITEMSTRUCT& item)
{
    CProtocolsManager* protocols = Protocols();
    if (!protocols || static_cast<int>(item.itemID) < 0)
        return;
    HDC dc = item.hDC;
    RECT row = item.rcItem;
    HWND list = GetDlgItem(page, kList);
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    bool focused = GetFocus() == list;
    if (selected)
        FillRect(dc, &row, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    int account = static_cast<int>(item.itemData);
    Protocols::ProtocolInfo protocol = protocols->GetAccountProtocol(account);
    int icon = (Dpi(LOGPIXELSY) + 3) * 16 / 96;
    int left = row.left;
    CAppearanceManager* appearance = GetPreferencesServices().appearance;
    if (appearance && protocol.picture.GetLength() > 0) {
        int image = appearance->AddImage(protocol.guid, protocol.picture);
        if (image >= 0) {
            int top = (row.top + row.bottom - icon) / 2;
            appearance->DrawImage(static_cast<unsigned>(image), dc, left, top, left + icon, top + icon, true, 255);
            appearance->ReleaseImage(static_cast<unsigned>(image));
        }
    }
    left += icon + (Dpi(LOGPIXELSX) + 24) * 2 / 96;
    CJuxString name = protocols->GetAccountName(account, false);
    CJuxString text = protocol.name + (name.GetLength() > 0 ? CJuxString(u" ") + name : LocalizedText(109, u" <empty>"));
    RECT textRect{left, row.top, row.right, row.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, text.GetUnits() ? text.GetUnits() : u"", text.GetLength(), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void ReleaseMenuImages()
{
    if (CAppearanceManager* appearance = GetPreferencesServices().appearance) {
        for (int i = 0; i < g_menuImages.Count(); ++i)
            appearance->ReleaseImage(static_cast<unsigned>(g_menuImages[i]));
    }
    g_menuImages.RemoveAll();
}

void Add(HWND page)
{
    CProtocolsManager* protocols = Protocols();
    int count = protocols ? protocols->GetProtocolCount() : 0;
    if (count <= 0)
        return;
    CAppearanceManager* appearance = GetPreferencesServices().appearance;
    CMenuInfo menu;
    for (int i = 0; i < count && i <= kLastProtocolCommand - kFirstProtocolCommand; ++i) {
        Protocols::ProtocolInfo protocol = protocols->GetProtocolByIndex(i);
        CMenuItemInfo item(protocol.name, static_cast<DWORD>(kFirstProtocolCommand + i), 0);
        item.param = i;
        int image = appearance ? appearance->AddImage(protocol.guid, protocol.picture) : -1;
        if (image >= 0) {
            item.icons.Append(image);
            g_menuImages.Append(image);
        }
        menu.Append(item);
    }
    int nextId = kLastProtocolCommand + 1;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup) {
        ReleaseMenuImages();
        return;
    }
    RECT button{};
    GetWindowRect(GetDlgItem(page, kAdd), &button);
    g_menuMinWidth = button.right - button.left;
    UINT chosen = TrackPopup(popup, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, button.right, button.bottom, page);
    DestroyMenu(popup);
    ReleaseMenuImages();
    if (chosen < static_cast<UINT>(kFirstProtocolCommand) || chosen > static_cast<UINT>(kLastProtocolCommand))
        return;
    int account = protocols->AddAccount(protocols->GetProtocolByIndex(static_cast<int>(chosen) - kFirstProtocolCommand).guid);
    if (account == 0)
        return;
    HWND list = GetDlgItem(page, kList);
    int row = AppendRow(list, account);
    if (row >= 0) {
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            ListView_SetItemState(list, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        SelectRow(list, row);
    }
}

void OpenSettings(HWND page)
{
    HWND list = GetDlgItem(page, kList);
    int row = GetFirstSelectedListItem(list);
    if (row >= 0)
        ShowAccountOptions(page, AccountOfRow(list, row));
    InvalidateRect(list, nullptr, TRUE);  // the account may have a name now
}

void Delete(HWND page)
{
    HWND list = GetDlgItem(page, kList);
    int row = GetFirstSelectedListItem(list);
    CProtocolsManager* protocols = Protocols();
    if (row < 0 || !protocols)
        return;
    int account = AccountOfRow(list, row);
    CJuxString name = protocols->GetAccountProtocol(account).name;
    CJuxString accountName = protocols->GetAccountName(account, false);
    if (accountName.GetLength() > 0)
        name += CJuxString(u" ") + accountName;
    CJuxString question = LocalizedText(246, u"Delete the account \"") + name +
                          LocalizedText(247, u"\"? Its contacts and settings are deleted with it.");
    if (MessageBoxW(page, question, LocalizedText(248, u"Delete account"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ListView_DeleteItem(list, row);
    int count = ListView_GetItemCount(list);
    if (count > 0)
        SelectRow(list, row <= 1 ? 0 : row - 1);
    protocols->DeleteAccount(account);
    SetFocus(list);
}

}  // namespace

DlgPageResult AccountsExchange(HWND page, int direction, int)
{
    if (direction == kDlgPageLoad)
        Load(page);
    return Success();
}

int AccountsCommand(HWND page, int id, int code, LPARAM data)
{
    if (code == static_cast<int>(LVN_KEYDOWN)) {
        if (id == kList && reinterpret_cast<const NMLVKEYDOWN*>(data)->wVKey == VK_RETURN)
            OpenSettings(page);
        return 0;
    }
    switch (code) {
    case 43: {  // owner drawing
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(data);
        if (id == kList)
            DrawRow(page, item);
        else if (id == 0)
            DrawMenuItem(page, item);
        return 1;
    }
    case 44: {  // measuring
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(data);
        if (id != 0)
            return 0;
        MeasureMenuItem(page, item);
        int dpiY = Dpi(LOGPIXELSY);
        item.itemHeight = std::max<UINT>(item.itemHeight, static_cast<UINT>((dpiY * 18 + 48) / 96));
        item.itemWidth = std::max<UINT>(item.itemWidth, static_cast<UINT>(g_menuMinWidth));
        return 1;
    }
    case BN_CLICKED:
        if (id == kAdd)
            Add(page);
        else if (id == kSettings)
            OpenSettings(page);
        else if (id == kDelete)
            Delete(page);
        return 0;
    default:
        return 0;
    }
}

}  // namespace prefs
