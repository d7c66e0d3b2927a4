/*
 * Turns a menu description into an owner-drawn Windows menu, then measures, paints and looks up
 * its items. Build stores the address of each description item in the menu, and FindItem, Measure
 * and Draw cast it back. The description must therefore outlive the menu, and its items must not
 * move in memory meanwhile. Measure and Draw use the same font and spacings, so a change in one
 * needs the same change in the other.
 */
#include "CMenuBuilder.h"

#include <algorithm>

#include "CAppearanceManager.h"
#include "ClPaint.h"
#include "ColorScheme.h"
#include "HIDPI.h"

namespace MenuBuilder {

namespace {

// Adding 48, half of 96, rounds to the nearest pixel: at 120 dpi a size of 6 gives (720 + 48) / 96
// = 8.
int Scale(int size) { return (g_HIDPI_LogPixelsY * size + 48) / 96; }

// Gives 16 pixels at 96 dpi, 20 at 120 and 32 at 192.
int IconSize() { return (g_HIDPI_LogPixelsX + 3) * 16 / 96; }

// The caller owns the font and must delete it. The negative height asks for the height of the
// characters, not of the whole line cell.
HFONT MenuFont(bool bold)
{
    LOGFONTW font{};
    font.lfHeight = -Scale(12);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    return CreateFontIndirectW(&font);
}

const CMenuItemInfo* ItemOf(ULONG_PTR data) { return reinterpret_cast<const CMenuItemInfo*>(data); }

// Looked up on each call, so a changed scheme shows at the next paint; without a manager or scheme
// the default one serves.
const ColorScheme& Scheme()
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    const ColorScheme* scheme = appearance ? appearance->GetColorScheme() : nullptr;
    return scheme ? *scheme : DefaultColorScheme;
}

// A title as the other owner-drawn menus show it: the focus gradient from
// top to bottom, framed in the focus frame colour.
void DrawTitleBackground(HDC dc, const RECT& r)
{
    const ColorScheme& scheme = Scheme();
    ClPaint::Gradient(dc, r, scheme.Get(10), scheme.Get(11));
    ClPaint::Frame(dc, r, scheme.Get(12));
}

}  // namespace

void Build(HMENU menu, CMenuInfo& description, UINT* nextId)
{
    for (int i = 0; i < description.Count(); ++i) {
        CMenuItemInfo& item = description[i];
        // With MF_OWNERDRAW the last argument of AppendMenuW is not a string but a value that
        // Windows hands back as itemData.
        auto data = reinterpret_cast<LPCWSTR>(&item);
        switch (item.type) {
        case CMenuItemInfo::Separator:
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case CMenuItemInfo::SubMenu: {
            // Once appended, the popup belongs to the parent menu and is destroyed with it. A
            // missing subMenu leaves an empty popup.
            HMENU popup = CreatePopupMenu();
            if (item.subMenu)
                Build(popup, *item.subMenu, nextId);
            AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(popup), data);
            break;
        }
        case CMenuItemInfo::Label:
        case CMenuItemInfo::Title:
            AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED, item.id, data);
            break;
        default:
            // The new number is written back into the description, so building again keeps it. The
            // counter is shared with the nested calls: starting at 100, the next two items without
            // an id get 100 and 101, even across submenus.
            if (item.id == 0)
                item.id = (*nextId)++;
            AppendMenuW(menu, MF_OWNERDRAW | (item.checked ? MF_CHECKED : 0), item.id, data);
            break;
        }
    }
}

void Clear(HMENU menu)
{
    // The items behind move up, so position 0 is always the next one. DeleteMenu also destroys an
    // attached popup, and the break prevents an endless loop when a deletion fails.
    while (GetMenuItemCount(menu) > 0) {
        if (!DeleteMenu(menu, 0, MF_BYPOSITION))
            break;
    }
}

const CMenuItemInfo* FindItem(HMENU menu, UINT command)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_TYPE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        // A popup is searched and never matched itself, because its wID is not a command number.
        if (info.hSubMenu) {
            if (const CMenuItemInfo* found = FindItem(info.hSubMenu, command))
                return found;
        } else if (info.wID == command && !(info.fType & MFT_SEPARATOR)) {
            return info.dwItemData ? ItemOf(info.dwItemData) : nullptr;
        }
    }
    return nullptr;
}

bool Measure(HWND owner, MEASUREITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU || !item->itemData)
        return false;
    const CMenuItemInfo* info = ItemOf(item->itemData);
    HDC dc = GetDC(owner);
    HFONT font = MenuFont(info->type == CMenuItemInfo::Title);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, info->text, info->text.GetLength(), &size);
    // A font must not be deleted while it is selected into a device context.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(owner, dc);
    int icon = IconSize();
    // At 96 dpi a text 50 pixels wide gives 4 + 16 + 6 + 50 + 16 = 92. The last 16 leave room for
    // the submenu arrow.
    item->itemWidth = static_cast<UINT>(Scale(4) + icon + Scale(6) + size.cx + Scale(16));
    item->itemHeight = static_cast<UINT>(std::max<int>(icon, size.cy) + Scale(6));
    return true;
}

bool Draw(DRAWITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU || !item->itemData)
        return false;
    const CMenuItemInfo* info = ItemOf(item->itemData);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    // Windows can highlight greyed items too, so titles and labels are excluded by type.
    bool selected = (item->itemState & ODS_SELECTED) && info->type != CMenuItemInfo::Title &&
                    info->type != CMenuItemInfo::Label;
    const bool title = info->type == CMenuItemInfo::Title;
    if (title)
        DrawTitleBackground(dc, r);
    else
        FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    int icon = IconSize();
    int left = r.left + Scale(4);
    int top = (r.top + r.bottom - icon) / 2;
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        // All icons go into the same square, later ones over earlier ones; a negative entry is an
        // empty slot.
        for (int i = 0; i < info->icons.Count(); ++i) {
            if (info->icons[i] >= 0)
                appearance->DrawImage(static_cast<unsigned>(info->icons[i]), dc, left, top, left + icon, top + icon,
                                      true, 255);
        }
    }
    RECT text{left + icon + Scale(6), r.top, r.right - Scale(4), r.bottom};
    HFONT font = MenuFont(info->type == CMenuItemInfo::Title);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Build greys titles only so that they cannot be chosen, so they keep their own colour here,
    // while labels do turn grey.
    bool grey = (item->itemState & ODS_GRAYED) && !title;
    SetTextColor(dc, title ? Scheme().Get(12)
                           : GetSysColor(grey ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawTextW(dc, info->text, info->text.GetLength(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (info->type == CMenuItemInfo::SubMenu) {
        RECT arrow{r.right - Scale(14), r.top, r.right - Scale(2), r.bottom};
        DrawTextW(dc, u">", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    return true;
}

}  // namespace MenuBuilder
