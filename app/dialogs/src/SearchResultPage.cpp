/*
 * Shows the found users in an owner-drawn list and runs their context menu. Load fills the list
 * with rows that carry just a result index in lParam; DrawRow and ShowMenu use that index to fetch
 * the data from the search dialog. Command receives the page's control messages and passes them to
 * drawing, measuring or the menu. A chosen menu item either calls its own callback or ends in
 * RunCommand.
 */
#include "SearchResultPage.h"

#include <commctrl.h>

#include <algorithm>

#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CMenuInfo.h"
#include "CProtocolsManager.h"
#include "CSearchDialog.h"
#include "ClPopupMenus.h"
#include "ControlHelpers.h"
#include "DetailsDialogs.h"

namespace SearchResultPage {

namespace {

constexpr int kColumnCount = 6;
constexpr struct {
    int textId;
    const char16_t* fallback;
} kColumns[kColumnCount] = {{25, u"Account name"}, {198, u"Nickname"}, {199, u"First name"},
                            {200, u"Last name"},   {201, u"Email"},    {202, u"Gender"}};

// 96 dpi gives 99 * 16 / 96 = 16, 192 dpi gives 195 * 16 / 96 = 32.
int IconSize(int dpi) { return (dpi + 3) * 16 / 96; }
int TextGap(int dpi) { return (dpi + 24) * 2 / 96; }

CMenuItemInfo Item(int textId, const char16_t* fallback, int id, int picture)
{
    CMenuItemInfo item(LocalizedText(textId, fallback), static_cast<DWORD>(id), 0);
    item.icons.Append(picture);
    return item;
}

void Load(HWND page, CSearchDialog* dialog)
{
    HWND list = GetDlgItem(page, CSearchDialog::kResultList);
    if (!list)
        return;
    // The list fills the page, whatever size the tabbed dialog gave it.
    RECT client{};
    GetClientRect(page, &client);
    MoveWindow(list, 0, 0, client.right, client.bottom, FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ClearListView(list);
    // Measured again on the list itself, whose client area can be smaller than the page's.
    GetClientRect(list, &client);
    for (int i = 0; i < kColumnCount; ++i) {
        CJuxString title = LocalizedText(kColumns[i].textId, kColumns[i].fallback);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // A third of the width for each of six columns makes the row twice as wide as the list:
        // 240 pixels give 80 per column and 480 in total.
        column.cx = (client.right - client.left) / 3;
        column.pszText = const_cast<WCHAR*>(title.GetUnits() ? title.GetUnits() : u"");
        ListView_InsertColumn(list, i, &column);
    }
    // Without a dialog the list still gets its columns, but no rows.
    const int count = dialog ? dialog->ResultCount() : 0;
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        // The result index, which DrawRow later receives as itemData.
        item.lParam = i;
        ListView_InsertItem(list, &item);
    }
    SetListBackground(list);
}

void DrawRow(CSearchDialog& dialog, const DRAWITEMSTRUCT& item)
{
    CSearchDialog::Result result;
    // The index may no longer name a result; the row is then left unpainted.
    if (!dialog.GetResult(static_cast<int>(item.itemData), result))
        return;
    HDC dc = item.hDC;
    const RECT& row = item.rcItem;
    const bool focused = GetFocus() == item.hwndItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // Other rows are not filled, so the list's background shows behind their transparent text.
    if (selected)
        FillRect(dc, &row, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int icon = IconSize(dpi);
    const int top = (row.top + row.bottom - icon) / 2;
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        // The pictures are drawn over one another in the same square; negative entries are
        // skipped.
        for (int picture : result.images) {
            if (picture >= 0)
                appearance->DrawImage(static_cast<unsigned>(picture), dc, row.left, top, row.left + icon, top + icon,
                                      true, 255);
        }
    }
    SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // The icon takes its room from the first column alone. With row.left 0, icon 16, gap 2 and
    // columns of 80, the first text runs from 18 to 80 and the second from 82 to 160.
    int left = row.left + icon;
    int right = row.left;
    for (int i = 0; i < kColumnCount; ++i) {
        right += ListView_GetColumnWidth(item.hwndItem, i);
        RECT cell{left + TextGap(dpi), row.top, right, row.bottom};
        const CJuxString& text = result.texts[i];
        // A column dragged narrower than the icon and gap leaves no room for text.
        if (cell.right > cell.left)
            DrawTextW(dc, text.GetUnits() ? text.GetUnits() : u"", text.GetLength(), &cell,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        left = right;
    }
}

void ShowMenu(CSearchDialog& dialog, HWND page, const NMRGINFO& info)
{
    HWND list = GetDlgItem(page, CSearchDialog::kResultList);
    LVHITTESTINFO hit{};
    hit.pt = info.ptAction;
    // ptAction is in screen coordinates; the hit test needs the list's own, while the menu below
    // uses the point as it is.
    ScreenToClient(list, &hit.pt);
    int row = -1;
    int index = ListView_HitTest(list, &hit);
    if (index >= 0) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        if (ListView_GetItem(list, &item))
            row = static_cast<int>(item.lParam);
    }
    CSearchDialog::Result result;
    // A row whose result is gone counts as empty space, which leaves Clear as the sole item.
    if (row >= 0 && !dialog.GetResult(row, result))
        row = -1;
    CMenuInfo menu;
    if (row >= 0) {
        menu.Append(Item(40, u"Copy account name", kCopyAccountName, 34));
        menu.Append(Item(37, u"Send message", kSendMessage, 22));
        menu.Append(Item(38, u"Contact details", kContactDetails, 32));
        menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
        // Lets the account's protocol add its own items for this user, between the fixed ones and
        // Clear.
        if (CProtocolsManager* protocols = CProtocolsManager::Instance()) {
            SearchResultInfo found;
            found.contact = result.contact;
            found.images = result.images;
            found.accountName = result.texts[0];
            found.nickname = result.texts[1];
            found.firstName = result.texts[2];
            found.lastName = result.texts[3];
            found.email = result.texts[4];
            protocols->InitFindMenu(dialog.GetItemId(), &found, &menu);
        }
    }
    menu.Append(Item(206, u"Clear", kClear, 41));
    // Automatic ids start here, and FindMenuItem must be given the same start to map a command
    // back to its item.
    int next = kFirstAutoId;
    HMENU popup = BuildPopupMenu(menu, next, nullptr);
    if (!popup)
        return;
    const int command = static_cast<int>(
        TrackSearchMenu(popup, TPM_RETURNCMD, info.ptAction.x, info.ptAction.y, page));
    DestroyMenu(popup);
    // A dismissed menu returns 0; the page's own commands start at 1001.
    if (command <= 999)
        return;
    const CMenuItemInfo* chosen = FindMenuItem(menu, static_cast<DWORD>(command), kFirstAutoId);
    // Items with data carry their own callback and bypass RunCommand.
    if (chosen && chosen->data) {
        chosen->GetCallback()(result.contact, chosen->param);
        return;
    }
    // RunCommand fetches the result again, so a row that vanished while the menu was open does
    // nothing.
    RunCommand(dialog, page, command, row);
}

}  // namespace

void RunCommand(CSearchDialog& dialog, HWND page, int command, int row)
{
    // Handled before the lookup because it needs no row and must work with -1.
    if (command == kClear) {
        dialog.ClearResults();
        return;
    }
    CSearchDialog::Result result;
    if (!dialog.GetResult(row, result))
        return;
    switch (command) {
    case kCopyAccountName:
        CopyTextToClipboard(result.texts[0].GetUnits() ? result.texts[0].GetUnits() : u"");
        break;
    case kSendMessage: {
        CContactList* list = CContactList::Instance();
        int contact = result.contact;
        // A chat with someone outside the list first adds a contact to the searching account. If
        // AddContact returns 0, the chat opens with the original contact.
        if (list && list->IsNotInList(contact)) {
            const int account = dialog.GetItemId();
            const int added = list->AddContact(static_cast<unsigned>(account), 0);
            if (added != 0) {
                for (const char16_t* key : {u"Account name", u"CL Alias"}) {
                    CJuxString value;
                    if (list->GetString(contact, CJuxString(key), value))
                        list->SetString(added, CJuxString(key), value);
                }
                // Announced after the names are copied, so listeners find them already set.
                list->NotifyContactAdded(added);
                if (CProtocolsManager* protocols = CProtocolsManager::Instance())
                    protocols->ContactAddedToNotInList(account, added);
                // Points the row at the new contact, which later commands on it will then use.
                dialog.SetResultContact(row, added);
                contact = added;
            }
        }
        OpenSearchChat(contact);
        break;
    }
    case kContactDetails:
        ShowContactDetails(page, result.contact);
        break;
    default:
        break;
    }
}

DlgPageResult Exchange(HWND page, int direction, int)
{
    // The page has nothing to store or check, so other directions return a default result.
    if (direction == kDlgPageLoad)
        Load(page, CurrentSearchDialog());
    return {};
}

int Command(HWND page, int id, int code, LPARAM data)
{
    CSearchDialog* dialog = CurrentSearchDialog();
    // Codes 43 and 44 are WM_DRAWITEM and WM_MEASUREITEM, passed on by the page host; id 0 stands
    // for a menu instead of a control.
    if (code == 43 && data) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(data);
        if (id == 0)
            return DrawMenuItem(page, *item);
        if (id == CSearchDialog::kResultList && dialog)
            DrawRow(*dialog, *item);
        return 1;
    }
    if (code == 44 && data) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(data);
        if (id == 0)
            return MeasureMenuItem(page, *item);
        HDC dc = GetDC(page);
        const int icon = IconSize(GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(page, dc);
        // Raises the row to the icon plus two pixels, 18 at 96 dpi, but keeps a larger height.
        item->itemHeight = std::max<UINT>(item->itemHeight, static_cast<UINT>(icon + 2));
        return 1;
    }
    if (code == GN_CONTEXTMENU && id == CSearchDialog::kResultList && dialog && data)
        ShowMenu(*dialog, page, *reinterpret_cast<const NMRGINFO*>(data));
    return 0;
}

}  // namespace SearchResultPage
