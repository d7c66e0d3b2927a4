/*
 * Turns a menu description into an owner-drawn popup, then measures and paints its items.
 * BuildPopupMenu stores the address of the description item with each entry except separators, and
 * MeasureMenuItem and DrawMenuItem read it back, so the description must stay alive and unmoved as
 * long as the menu is used. Items without an id are numbered by a running counter, and
 * FindMenuItem repeats the same walk to lead a command back to its item. The text setters at the
 * end work on a finished menu and need no description.
 */
#include "ClPopupMenus.h"

#include "CAppearanceManager.h"
#include "ClPaint.h"
#include "ClScale.h"

namespace {

bool SetItemData(HMENU menu, UINT command, const CMenuItemInfo& item, bool byPosition)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    // Only the data is set, so the entry's id, state and type stay as they are.
    info.fMask = MIIM_DATA;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
    return SetMenuItemInfoW(menu, command, byPosition, &info) != FALSE;
}

// Walks depth first and must number items exactly as BuildPopupMenu does. Starting at 100, an
// unnumbered item, a sub-menu holding another and a third after it get 100, 101 and 102. If two
// items share an id, the first one met is returned.
const CMenuItemInfo* FindIn(const CMenuInfo& menu, DWORD id, int& nextId)
{
    for (int i = 0; i < menu.Count(); ++i) {
        const CMenuItemInfo& item = menu[i];
        switch (item.type) {
        case CMenuItemInfo::Item:
        case CMenuItemInfo::Label:
        case CMenuItemInfo::Title: {
            // The counter moves only for items with id 0, and before the comparison, so items
            // passed over still use up their number.
            DWORD own = item.id ? item.id : static_cast<DWORD>(nextId++);
            if (own == id)
                return &item;
            break;
        }
        case CMenuItemInfo::SubMenu:
            if (item.subMenu) {
                if (const CMenuItemInfo* found = FindIn(*item.subMenu, id, nextId))
                    return found;
            }
            break;
        default:
            break;
        }
    }
    return nullptr;
}

}  // namespace

// Null means a platform call failed, here or in a sub-menu. On success nextId is the first number
// not used yet, so a further call can go on from it.
HMENU BuildPopupMenu(const CMenuInfo& menu, int& nextId, HMENU target)
{
    HMENU out = target ? target : CreatePopupMenu();
    if (!out)
        return nullptr;
    for (int i = 0; i < menu.Count(); ++i) {
        const CMenuItemInfo& item = menu[i];
        switch (item.type) {
        case CMenuItemInfo::Item:
        case CMenuItemInfo::Label:
        case CMenuItemInfo::Title: {
            UINT id = item.id ? item.id : static_cast<UINT>(nextId++);
            UINT flags = MF_OWNERDRAW;
            if (item.type == CMenuItemInfo::Item && item.checked)
                flags |= MF_CHECKED;
            // Labels and titles are greyed so that they cannot be chosen.
            if (item.type != CMenuItemInfo::Item)
                flags |= MF_GRAYED;
            if (!AppendMenuW(out, flags, id, reinterpret_cast<LPCWSTR>(&item)) || !SetItemData(out, id, item, FALSE))
                return nullptr;
            break;
        }
        case CMenuItemInfo::Separator:
            if (!AppendMenuW(out, MF_SEPARATOR, 0, nullptr))
                return nullptr;
            break;
        case CMenuItemInfo::SubMenu: {
            // A sub-menu entry without a description is left out and takes no number; FindIn skips
            // it likewise.
            if (!item.subMenu)
                break;
            // The counter is shared with the sub-menu, so automatic ids do not repeat between
            // levels.
            HMENU sub = BuildPopupMenu(*item.subMenu, nextId, nullptr);
            if (!sub)
                return nullptr;
            if (!AppendMenuW(out, MF_POPUP | MF_OWNERDRAW | MF_BYPOSITION, reinterpret_cast<UINT_PTR>(sub),
                             reinterpret_cast<LPCWSTR>(&item)))
                return nullptr;
            // The popup entry was given a menu handle in place of a command id, so it is addressed
            // by position: the last one, just appended.
            if (!SetItemData(out, static_cast<UINT>(GetMenuItemCount(out) - 1), item, TRUE))
                return nullptr;
            break;
        }
        }
    }
    return out;
}

const CMenuItemInfo* FindMenuItem(const CMenuInfo& menu, DWORD id, int firstAutoId)
{
    // firstAutoId must be the value nextId had before the menu was built, or the automatic ids
    // will not match.
    int nextId = firstAutoId;
    return FindIn(menu, id, nextId);
}

int MeasureMenuItem(HWND window, MEASUREITEMSTRUCT& item)
{
    // These are the smallest sizes: 50 by 18 at 96 dpi, 100 by 36 at 192.
    item.itemWidth = static_cast<UINT>(ClScaleX(50));
    item.itemHeight = static_cast<UINT>(ClScaleY(18));
    auto* info = reinterpret_cast<const CMenuItemInfo*>(item.itemData);
    HDC dc = GetDC(window);
    if (dc && info) {
        // Measured in the font the popup draws in, with a margin before its
        // right border as wide as the one before the pictures.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        int width = ClPaint::TextWidth(dc, info->text);
        SelectObject(dc, old);
        if (width >= 0) {
            // The 28 is the 24 before the text and the 4 after it in DrawMenuItem, so the two must
            // change together. At 96 dpi a text 60 wide needs 88, or 104 for a sub-menu.
            int w = width + ClScaleX(28) + (info->type == CMenuItemInfo::SubMenu ? ClScaleX(16) : 0);
            if (w > static_cast<int>(item.itemWidth))
                item.itemWidth = static_cast<UINT>(w);
        }
    }
    if (dc)
        ReleaseDC(window, dc);
    return 1;
}

int DrawMenuItem(HWND, const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    HBRUSH fill = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // Filled before the check for data, so an entry without a description still gets its
    // background.
    FillRect(dc, &r, fill);
    auto* info = reinterpret_cast<const CMenuItemInfo*>(item.itemData);
    if (!info)
        return 1;
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    const ColorScheme* scheme = appearance ? appearance->GetColorScheme() : nullptr;
    // Without an appearance manager or a scheme the built-in colours are used, so scheme is not
    // null below.
    if (!scheme)
        scheme = &DefaultColorScheme;
    if (info->type == CMenuItemInfo::Title) {
        ClPaint::Gradient(dc, r, scheme->Get(10), scheme->Get(11));
        ClPaint::Frame(dc, r, scheme->Get(12));
    } else if (info->checked) {
        RECT edge = {r.left + ClScaleX(1), r.top + ClScaleY(1), r.right - ClScaleX(1), r.bottom - ClScaleY(1)};
        DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT | BF_FLAT);
    }
    int middle = (r.top + r.bottom) / 2;
    // A 16 by 16 cell, centred vertically: in an item from 0 to 18 at 96 dpi the middle is 9 and
    // the cell runs from 1 to 17.
    RECT cell = {r.left + ClScaleX(4), middle - ClScaleY(8), r.left + ClScaleX(20), middle + ClScaleY(8)};
    if (appearance) {
        // All icons go into the same cell, so later ones are painted over earlier ones.
        for (int i = 0; i < info->icons.Count(); ++i) {
            HDC target = dc;
            appearance->DrawImage(static_cast<unsigned>(info->icons[i]), target, cell.left, cell.top, cell.right,
                                  cell.bottom, true, 255);
        }
    }
    COLORREF color;
    if (info->type == CMenuItemInfo::Title)
        color = scheme->Get(12);
    else if (info->type == CMenuItemInfo::Label)
        color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_STATICTEXT);
    else
        color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    RECT text = {r.left + ClScaleX(24), cell.top, r.right - ClScaleX(4), cell.bottom};
    // A title with no icons starts where the icon cell would.
    if (info->type == CMenuItemInfo::Title && info->icons.Count() == 0)
        text.left = r.left + ClScaleX(4);
    ClPaint::Text(dc, info->text, text, color, DT_VCENTER | DT_NOCLIP | DT_END_ELLIPSIS);
    return 1;
}

BOOL SetMenuItemText(HMENU menu, UINT command, const WCHAR* text)
{
    CJuxString copy(text ? text : u"");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // Type and text are set together, which makes the entry a plain string that the platform draws
    // itself.
    info.fMask = MIIM_TYPE;
    info.fType = MFT_STRING;
    info.dwTypeData = const_cast<WCHAR*>(static_cast<const WCHAR*>(copy));
    info.cch = static_cast<UINT>(copy.GetLength());
    return SetMenuItemInfoW(menu, command, FALSE, &info);
}

BOOL SetMenuItemLangText(HMENU menu, UINT command, int textId, const WCHAR* fallback)
{
    CJuxString text;
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    // A missing manager and a missing text both lead to the fallback; a null fallback gives an
    // empty text.
    if (!appearance || !appearance->GetString(textId, text))
        text = CJuxString(fallback ? fallback : u"");
    return SetMenuItemText(menu, command, text);
}
