/*
 * Runs the list view window: Proc turns messages into calls that edit the items and columns, and
 * user input goes through OnTap and OnKey. Later state changes of single items go through
 * ChangeState, which asks the parent first and tells it afterwards. Notifications run the parent's
 * code, which may alter the list or destroy the window, so indexes and the window are checked
 * again after many of them. Inserting and deleting items also keeps m_anchor on the same item and
 * updates the scroll range before redrawing.
 */
#include "CListView.h"

#include <algorithm>
#include <numeric>

#include <jux/ThumbPosition.h>

namespace jux::controls {

CListView::~CListView() {
    if (m_bkImage) {
        DeleteObject(m_bkImage);
    }
    // Without LVS_SHAREIMAGELISTS the control owns its image lists. If one list sits in two slots,
    // the first call unregisters it and the second just returns FALSE.
    if (!(Style() & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST l : {m_normal, m_small, m_state}) {
            if (l) ImageList_Destroy(l);
        }
    }
}

// NMITEMACTIVATE starts with the same fields as NMLISTVIEW, so one structure serves all the item
// notifications. An index outside the list, such as -1, sends lParam 0. The result is the parent's
// answer, which ChangeState and DeleteAll act on.
LRESULT CListView::NotifyItem(UINT code, int i, UINT newState, UINT oldState, UINT changed, POINT pt) const {
    NMITEMACTIVATE nm{};
    nm.iItem = i;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = Valid(i) ? m_items[static_cast<size_t>(i)].param : 0;
    return Notify(code, &nm.hdr);
}

// True means the parent has dealt with the key, and OnKey then does nothing more.
bool CListView::NotifyKey(UINT vk) const {
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(vk);
    return Notify(LVN_KEYDOWN, &nm.hdr) != 0;
}

// Returns the index the item really got, which can differ from the requested one. Subitems cannot
// be inserted; their texts are set later through SetItem.
int CListView::InsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0) {
        return -1;
    }
    Item it;
    // Every item has at least its main text, because sorted insertion and FindItem read texts[0]
    // without a check.
    it.texts.resize(1);
    // LPSTR_TEXTCALLBACKW is a marker and not a readable address, so the text stays empty for it.
    if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACKW) {
        it.texts[0] = TextOf(item->pszText);
    }
    if (item->mask & LVIF_IMAGE) it.image = item->iImage;
    if (item->mask & LVIF_PARAM) it.param = item->lParam;
    if (item->mask & LVIF_INDENT) it.indent = item->iIndent;
    if (item->mask & LVIF_STATE) it.state = item->state & item->stateMask;
    // State image 1 is the unchecked box and 2 the checked one. An item that brings no state image
    // starts unchecked.
    if ((m_exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) {
        it.state |= INDEXTOSTATEIMAGEMASK(1u);
    }
    // An index past the end appends: 1000 in a list of 3 items becomes 3.
    int i = std::clamp(item->iItem, 0, Count());
    // The sort styles override the requested index. The scan passes equal texts, so a new item
    // lands after its equals: "c" added to "a", "c", "d" in ascending order goes to index 2.
    if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool desc = Style() & LVS_SORTDESCENDING;
        i = 0;
        while (i < Count() && (desc ? m_items[static_cast<size_t>(i)].texts[0] >= it.texts[0]
                                    : m_items[static_cast<size_t>(i)].texts[0] <= it.texts[0])) {
            ++i;
        }
    }
    m_items.insert(m_items.begin() + i, std::move(it));
    // The anchor's item moved down by one if it was at or behind the new position. An unset anchor
    // of -1 is below any i and stays.
    if (m_anchor >= i) ++m_anchor;
    NotifyItem(LVN_INSERTITEM, i, 0, 0, 0, POINT{});
    UpdateScroll();
    Redraw();
    return i;
}

bool CListView::SetItem(const LVITEMW* item) {
    if (!item || !Valid(item->iItem) || item->iSubItem < 0) {
        return false;
    }
    Item& it = m_items[static_cast<size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACKW) {
        // Texts grow on demand: setting subitem 3 on an item with one text makes four, with empty
        // ones between.
        if (it.texts.size() <= static_cast<size_t>(item->iSubItem)) {
            it.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
        }
        it.texts[static_cast<size_t>(item->iSubItem)] = TextOf(item->pszText);
    }
    // Image, parameter, indent and state belong to the whole item, so they are ignored for a
    // subitem.
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) it.image = item->iImage;
        if (item->mask & LVIF_PARAM) it.param = item->lParam;
        if (item->mask & LVIF_INDENT) it.indent = item->iIndent;
        // This must stay the last use of the item here: ChangeState notifies the parent, which may
        // change m_items and leave the reference `it` dangling.
        if (item->mask & LVIF_STATE) ChangeState(item->iItem, item->state, item->stateMask);
    }
    Redraw();
    return true;
}

bool CListView::GetItem(LVITEMW* item) const {
    if (!item || !Valid(item->iItem) || item->iSubItem < 0) {
        return false;
    }
    const Item& it = m_items[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        size_t s = static_cast<size_t>(item->iSubItem);
        // A subitem whose text was never set reads as empty rather than failing.
        CopyOut(s < it.texts.size() ? it.texts[s] : std::u16string(), item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE) item->iImage = it.image;
    if (item->mask & LVIF_PARAM) item->lParam = it.param;
    if (item->mask & LVIF_INDENT) item->iIndent = it.indent;
    if (item->mask & LVIF_STATE) item->state = it.state & item->stateMask;
    return true;
}

bool CListView::DeleteItem(int i) {
    if (!Valid(i)) {
        return false;
    }
    // Sent while the item still exists, so the parent can read it and release what its parameter
    // refers to.
    NotifyItem(LVN_DELETEITEM, i, 0, 0, 0, POINT{});
    if (!Valid(i)) {
        return false;  // the parent changed the list meanwhile
    }
    m_items.erase(m_items.begin() + i);
    // Deleting the anchor item clears the anchor; deleting one before it moves it up by one.
    if (m_anchor == i) m_anchor = -1;
    else if (m_anchor > i) --m_anchor;
    UpdateScroll();
    Redraw();
    return true;
}

void CListView::DeleteAll() {
    // A nonzero answer means the parent does not want a notice for each item.
    if (!NotifyItem(LVN_DELETEALLITEMS, -1, 0, 0, 0, POINT{})) {
        // Runs from the end with a check per step, since a handler may shorten the list during the
        // loop.
        for (int i = Count() - 1; i >= 0; --i) {
            if (Valid(i)) NotifyItem(LVN_DELETEITEM, i, 0, 0, 0, POINT{});
        }
    }
    m_items.clear();
    m_anchor = -1;
    m_scrollY = 0;
    UpdateScroll();
    Redraw();
}

// Sets the bits in `mask` to those of `state` for one item, or for every item when i is -1. Other
// items lose an exclusive bit first, then the parent may refuse, and only then is the new state
// stored.
void CListView::ChangeState(int i, UINT state, UINT mask) {
    if (i == -1) {
        for (int j = 0; j < Count(); ++j) ChangeState(j, state, mask);
        return;
    }
    if (!Valid(i)) {
        return;
    }
    UINT old = m_items[static_cast<size_t>(i)].state;
    // Bits outside the mask survive: 0x3 with state 0 and mask 0x2 becomes 0x1.
    UINT now = (old & ~mask) | (state & mask);
    // No change means no notifications and no redraw.
    if (now == old) {
        return;
    }
    // One focused item, and one selected with LVS_SINGLESEL.
    UINT exclusive = (now & ~old) & (LVIS_FOCUSED | ((Style() & LVS_SINGLESEL) ? LVIS_SELECTED : 0u));
    if (exclusive) {
        for (int j = 0; j < Count(); ++j) {
            if (j != i && (m_items[static_cast<size_t>(j)].state & exclusive)) {
                ChangeState(j, 0, exclusive);
            }
        }
    }
    // Clearing the others notified the parent, which may have shortened the list.
    if (!Valid(i)) return;
    if (NotifyItem(LVN_ITEMCHANGING, i, now, old, LVIF_STATE, POINT{})) {
        return;  // the parent refused
    }
    if (!Valid(i)) return;
    // Looked up by index again, because a reference taken before the notification could be
    // dangling.
    m_items[static_cast<size_t>(i)].state = now;
    NotifyItem(LVN_ITEMCHANGED, i, now, old, LVIF_STATE, POINT{});
    Redraw();
}

// Searches after `start`, so -1 begins at item 0. All requested bits must be set, and with neither
// requested the next item matches.
int CListView::NextItem(int start, UINT flags) const {
    UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = std::max(start + 1, 0); i < Count(); ++i) {
        if ((m_items[static_cast<size_t>(i)].state & want) == want) {
            return i;
        }
    }
    return -1;
}

// Searches after `start` without wrapping round. With both flags set, either match is enough; the
// text must be equal in full, including case.
int CListView::FindItem(int start, const LVFINDINFOW* info) const {
    if (!info) {
        return -1;
    }
    for (int i = std::max(start + 1, 0); i < Count(); ++i) {
        const Item& it = m_items[static_cast<size_t>(i)];
        if ((info->flags & LVFI_PARAM) && it.param == info->lParam) return i;
        if ((info->flags & LVFI_STRING) && info->psz && it.texts[0] == info->psz) return i;
    }
    return -1;
}

// The callback receives the items' parameters, not their indexes, and equal items keep their
// order. It runs while m_items is being rearranged, so it must not change the list.
bool CListView::Sort(PFNLVCOMPARE compare, LPARAM param) {
    if (!compare) {
        return false;
    }
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const Item& a, const Item& b) { return compare(a.param, b.param, param) < 0; });
    Redraw();
    return true;
}

int CListView::InsertColumn(int i, const LVCOLUMNW* col) {
    if (!col) {
        return -1;
    }
    Column c;
    if (col->mask & LVCF_FMT) c.fmt = col->fmt;
    // Without a given width a column gets 60 scaled units; a negative width becomes 0.
    c.cx = (col->mask & LVCF_WIDTH) ? std::max(col->cx, 0) : Scale(60);
    if (col->mask & LVCF_TEXT) c.text = TextOf(col->pszText);
    // An index past the last column appends.
    i = std::clamp(i, 0, static_cast<int>(m_columns.size()));
    m_columns.insert(m_columns.begin() + i, c);
    Redraw();
    return i;
}

// Only the fields named in the mask change; the rest of the column keeps its values.
bool CListView::SetColumn(int i, const LVCOLUMNW* col) {
    if (!col || i < 0 || i >= static_cast<int>(m_columns.size())) {
        return false;
    }
    Column& c = m_columns[static_cast<size_t>(i)];
    if (col->mask & LVCF_FMT) c.fmt = col->fmt;
    if (col->mask & LVCF_WIDTH) c.cx = std::max(col->cx, 0);
    if (col->mask & LVCF_TEXT) c.text = TextOf(col->pszText);
    Redraw();
    return true;
}

bool CListView::GetColumn(int i, LVCOLUMNW* col) const {
    if (!col || i < 0 || i >= static_cast<int>(m_columns.size())) {
        return false;
    }
    const Column& c = m_columns[static_cast<size_t>(i)];
    if (col->mask & LVCF_FMT) col->fmt = c.fmt;
    if (col->mask & LVCF_WIDTH) col->cx = c.cx;
    if (col->mask & LVCF_TEXT) CopyOut(c.text, col->pszText, col->cchTextMax);
    return true;
}

bool CListView::SetColumnWidth(int i, int cx) {
    // In list mode without columns there is no width to store, so the request counts as done.
    if (View() == LVS_LIST && i == 0 && m_columns.empty()) {
        return true;
    }
    if (i < 0 || i >= static_cast<int>(m_columns.size())) {
        return false;
    }
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // The last column fills the rest of the client width; others fit their texts.
        RECT client;
        GetClientRect(Hwnd(), &client);
        int others = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (static_cast<int>(c) != i) others += m_columns[c].cx;
        }
        if (i == static_cast<int>(m_columns.size()) - 1) {
            // With a client width of 240 and 150 taken by the other columns, the last one gets 90.
            // The floor keeps it visible when the others leave no room.
            cx = std::max(client.right - others, Scale(20));
        } else {
            HDC dc = GetDC(Hwnd());
            // Text is measured in the DC's current font, so the control's font has to be selected
            // first.
            HGDIOBJ old = SelectObject(dc, Font());
            // This is both the smallest width and the padding added to each text, so a column
            // without texts still has some width.
            cx = Scale(12);
            for (const Item& it : m_items) {
                size_t s = static_cast<size_t>(i);
                if (s < it.texts.size()) {
                    SIZE sz{};
                    GetTextExtentPoint32W(dc, it.texts[s].c_str(), static_cast<int>(it.texts[s].size()), &sz);
                    cx = std::max(cx, static_cast<int>(sz.cx) + Scale(12));
                }
            }
            SelectObject(dc, old);
            ReleaseDC(Hwnd(), dc);
        }
    }
    m_columns[static_cast<size_t>(i)].cx = std::max(cx, 0);
    Redraw();
    return true;
}

// Replaces the background picture. Null or an unusable bitmap just removes the old one.
void CListView::SetBkImage(const LVBKIMAGEW* image) {
    if (m_bkImage) {
        DeleteObject(m_bkImage);
        m_bkImage = nullptr;
    }
    BITMAP bm{};
    if (image && (image->ulFlags & LVBKIF_SOURCE_HBITMAP) && image->hbm &&
        GetObjectW(image->hbm, sizeof bm, &bm) == sizeof bm && bm.bmWidth > 0 && bm.bmHeight != 0) {
        // The caller may delete its bitmap at once: keep a copy.
        int h = std::abs(bm.bmHeight);
        HDC screen = GetDC(nullptr);
        HDC src = CreateCompatibleDC(screen);
        HDC dst = CreateCompatibleDC(screen);
        // Made compatible with the screen DC and not with dst: a fresh memory DC holds a
        // monochrome bitmap, and the copy would lose its colours.
        m_bkImage = CreateCompatibleBitmap(screen, bm.bmWidth, h);
        // A bitmap can be selected into one DC at a time, so the caller must not have this one
        // selected elsewhere.
        HGDIOBJ o1 = SelectObject(src, image->hbm);
        HGDIOBJ o2 = SelectObject(dst, m_bkImage);
        BitBlt(dst, 0, 0, bm.bmWidth, h, src, 0, 0, SRCCOPY);
        SelectObject(src, o1);
        SelectObject(dst, o2);
        DeleteDC(src);
        DeleteDC(dst);
        ReleaseDC(nullptr, screen);
    }
    Redraw();
}

// Clears the selection on the other items first, then selects, focuses and shows item i. With -1
// the selection is cleared and the focus stays where it was.
void CListView::SelectOnly(int i) {
    for (int j = 0; j < Count(); ++j) {
        if (j != i && (m_items[static_cast<size_t>(j)].state & LVIS_SELECTED)) {
            ChangeState(j, 0, LVIS_SELECTED);
        }
    }
    if (Valid(i)) {
        ChangeState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(i);
    }
}

void CListView::ToggleCheck(int i) {
    if (!Valid(i) || !(m_exStyle & LVS_EX_CHECKBOXES)) {
        return;
    }
    // The state image index sits in bits 12 to 15, so 0x2000 >> 12 = 2 means checked. Any other
    // index toggles to checked.
    bool checked = ((m_items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    ChangeState(i, INDEXTOSTATEIMAGEMASK(checked ? 1u : 2u), LVIS_STATEIMAGEMASK);
}

// A tap on the check box toggles it and leaves the selection alone. A tap elsewhere selects the
// item, or clears the selection when no item was hit. The click is reported after the state has
// changed, and activation after the click.
void CListView::OnTap(POINT pt, bool doubleTap) {
    SetFocus(Hwnd());
    UINT flags = 0;
    int i = HitTest(pt, &flags);
    if (i >= 0 && (flags & LVHT_ONITEMSTATEICON)) {
        ToggleCheck(i);
    } else {
        SelectOnly(i);
    }
    // The focus and state changes above run the parent's code, which may have destroyed the
    // window. The same is checked again after the click.
    if (!IsWindow(Hwnd())) {
        return;
    }
    NotifyItem(doubleTap ? NM_DBLCLK : NM_CLICK, i, 0, 0, 0, pt);
    if (i >= 0 && IsWindow(Hwnd()) && (doubleTap || (m_exStyle & LVS_EX_ONECLICKACTIVATE))) {
        NotifyItem(LVN_ITEMACTIVATE, i, 0, 0, 0, pt);
    }
}

// The parent sees the key first and can swallow it. Movement keys work out a target index, and one
// check at the end decides whether it is used.
void CListView::OnKey(UINT vk) {
    if (NotifyKey(vk) || !IsWindow(Hwnd())) {
        return;
    }
    int focus = NextItem(-1, LVNI_FOCUSED);
    // In icon view up and down move by a whole row: with 4 columns, item 5 goes to 1 or 9.
    int step = View() == LVS_ICON ? Columns() : 1;
    int next = focus;
    switch (vk) {
        case VK_UP: next = focus < 0 ? 0 : focus - step; break;
        case VK_DOWN: next = focus < 0 ? 0 : focus + step; break;
        case VK_LEFT: if (View() == LVS_ICON) next = focus - 1; break;
        case VK_RIGHT: if (View() == LVS_ICON) next = focus + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = Count() - 1; break;
        case VK_SPACE: ToggleCheck(focus); return;
        case VK_RETURN:
            if (Valid(focus)) NotifyItem(LVN_ITEMACTIVATE, focus, 0, 0, 0, POINT{});
            return;
        default: return;
    }
    // A target outside the list is dropped rather than clamped, so the selection stays put at the
    // edges and nothing happens in an empty list.
    if (next != focus && Valid(next)) {
        SelectOnly(next);
    }
}

LRESULT CListView::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: MeasureOwnerRow(); UpdateScroll(); return 0;
        case WM_SIZE: UpdateScroll(); Redraw(); return 0;
        case WM_STYLECHANGED: UpdateScroll(); Redraw(); return 0;
        // Keeps the dialog manager from using the arrow keys to move between controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: Redraw(); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: OnTap(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK); return 0;
        case WM_KEYDOWN: OnKey(static_cast<UINT>(wParam)); return 0;
        case WM_CONTEXTMENU: {
            // Tap-and-hold on the list: the parent hears of it with the item under the stylus.
            NMRGINFO nm{};
            // The message brings screen coordinates. The parent gets them unchanged, while the hit
            // test needs client coordinates.
            nm.ptAction = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            POINT client = nm.ptAction;
            ScreenToClient(Hwnd(), &client);
            // Widening through a signed type keeps a miss of -1 as all bits set in the unsigned
            // field.
            nm.dwItemSpec = static_cast<DWORD_PTR>(static_cast<INT_PTR>(HitTest(client, nullptr)));
            Notify(GN_CONTEXTMENU, &nm.hdr);
            return 0;
        }
        case WM_VSCROLL: {
            int row = RowView() ? RowHeight() : IconCell().cy;
            // A page is at least one row, so paging still moves when the view is lower than a row.
            int page = std::max(ViewArea().bottom - ViewArea().top, row);
            switch (LOWORD(wParam)) {
                case SB_LINEUP: ScrollTo(m_scrollY - row); break;
                case SB_LINEDOWN: ScrollTo(m_scrollY + row); break;
                case SB_PAGEUP: ScrollTo(m_scrollY - page); break;
                case SB_PAGEDOWN: ScrollTo(m_scrollY + page); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: ScrollTo(jux::ThumbPosition(Hwnd(), SB_VERT, wParam)); break;
                case SB_TOP: ScrollTo(0); break;
                case SB_BOTTOM: ScrollTo(ContentHeight()); break;
                default: break;
            }
            return 0;
        }
        case LVM_GETITEMCOUNT: return Count();
        // Acknowledged without doing anything, as m_items grows with each insertion.
        case LVM_SETITEMCOUNT: return TRUE;
        case LVM_INSERTITEMW: return InsertItem(reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_SETITEMW: return SetItem(reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMW: return GetItem(reinterpret_cast<LVITEMW*>(lParam));
        case LVM_DELETEITEM: return DeleteItem(static_cast<int>(wParam));
        case LVM_DELETEALLITEMS: DeleteAll(); return TRUE;
        // The signed cast restores a start of -1, which means from the first item.
        case LVM_GETNEXTITEM: return NextItem(static_cast<int>(static_cast<INT_PTR>(wParam)), LOWORD(lParam));
        case LVM_FINDITEMW:
            return FindItem(static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<const LVFINDINFOW*>(lParam));
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            if (!item) return FALSE;
            // The index comes from wParam, not from the structure, and -1 addresses every item.
            ChangeState(static_cast<int>(static_cast<INT_PTR>(wParam)), item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return Valid(static_cast<int>(wParam)) ? (m_items[wParam].state & static_cast<UINT>(lParam)) : 0;
        case LVM_SETITEMTEXTW:
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item) return 0;
            // The index arrives in wParam and the mask may be unset, so both are filled in on a
            // copy and the caller's structure stays untouched. The copy shares the text pointer,
            // so the text still reaches the caller's buffer.
            LVITEMW copy = *item;
            copy.iItem = static_cast<int>(wParam);
            copy.mask = LVIF_TEXT;
            if (msg == LVM_SETITEMTEXTW) return SetItem(&copy);
            // Counts the characters in the caller's buffer, so the result is the length as copied
            // out, not that of the stored text.
            return GetItem(&copy) && item->pszText ? static_cast<LRESULT>(std::char_traits<char16_t>::length(item->pszText)) : 0;
        }
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(m_items.begin(), m_items.end(), [](const Item& it) { return it.state & LVIS_SELECTED; });
        case LVM_ENSUREVISIBLE: EnsureVisible(static_cast<int>(wParam)); return Valid(static_cast<int>(wParam));
        // The callback comes in lParam and its extra argument in wParam, the reverse of the order
        // Sort takes.
        case LVM_SORTITEMS: return Sort(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        case LVM_INSERTCOLUMNW: return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
        case LVM_SETCOLUMNW: return SetColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
        case LVM_GETCOLUMNW: return GetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
        case LVM_DELETECOLUMN:
            // The comparison is unsigned, so a negative index is rejected too.
            if (wParam >= m_columns.size()) return FALSE;
            m_columns.erase(m_columns.begin() + static_cast<ptrdiff_t>(wParam));
            Redraw();
            return TRUE;
        // Only the low word counts and it is signed: 0xFFFF becomes -1, which is LVSCW_AUTOSIZE.
        case LVM_SETCOLUMNWIDTH: return SetColumnWidth(static_cast<int>(wParam), static_cast<SHORT>(LOWORD(lParam)));
        case LVM_GETCOLUMNWIDTH:
            return wParam < m_columns.size() ? m_columns[wParam].cx : 0;
        case LVM_SETIMAGELIST: {
            HIMAGELIST* slot = wParam == LVSIL_NORMAL ? &m_normal : wParam == LVSIL_SMALL ? &m_small
                             : wParam == LVSIL_STATE ? &m_state : nullptr;
            if (!slot) return 0;
            // The replaced list goes back to the caller and is not destroyed here. The destructor
            // deals only with the lists still in the slots.
            HIMAGELIST old = *slot;
            *slot = reinterpret_cast<HIMAGELIST>(lParam);
            MeasureOwnerRow();
            UpdateScroll();
            Redraw();
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? m_normal : wParam == LVSIL_SMALL ? m_small
                                             : wParam == LVSIL_STATE ? m_state : nullptr);
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = m_exStyle;
            // A mask of 0 means all bits. With style 0x5, mask 0x4 and value 0 the result is 0x1.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            if ((m_exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
                // Existing items without a state image become unchecked, as new ones do in
                // InsertItem. The state is written directly, so the parent gets no notification.
                for (Item& it : m_items) {
                    if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1u);
                }
            }
            MeasureOwnerRow();
            Redraw();
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return m_exStyle;
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || !Valid(static_cast<int>(wParam))) return FALSE;
            // For LVM_GETSUBITEMRECT the caller passes the subitem index in `top`, so it must be
            // read before the rectangle is overwritten.
            int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
            RECT row = ItemRect(static_cast<int>(wParam));
            // With widths 50, 80 and 40, subitem 2 spans 130 to 170. Subitem 0 or an index without
            // a column gets the whole row.
            if (sub > 0 && sub < static_cast<int>(m_columns.size())) {
                int x = 0;
                for (int c = 0; c < sub; ++c) x += m_columns[static_cast<size_t>(c)].cx;
                row.left = x;
                row.right = x + m_columns[static_cast<size_t>(sub)].cx;
            }
            *r = row;
            return TRUE;
        }
        case LVM_HITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info) return -1;
            info->iItem = HitTest(info->pt, &info->flags);
            info->iSubItem = 0;
            return info->iItem;
        }
        case LVM_GETTOPINDEX: {
            for (int i = 0; i < Count(); ++i) {
                // The first item reaching below the top edge counts, even if it is partly scrolled
                // out.
                if (ItemRect(i).bottom > ViewArea().top) return i;
            }
            return 0;
        }
        case LVM_GETCOUNTPERPAGE: {
            RECT a = ViewArea();
            // Counts whole rows only, and the lower bound of 1 avoids a division by zero. In icon
            // view 3 columns with a height of 200 and cells of 60 give 3 * 3 = 9.
            return RowView() ? (a.bottom - a.top) / std::max(RowHeight(), 1)
                             : Columns() * ((a.bottom - a.top) / std::max<int>(IconCell().cy, 1));
        }
        case LVM_SETBKCOLOR: m_bkColor = static_cast<COLORREF>(lParam); Redraw(); return TRUE;
        // The default is resolved at each query, so it follows a change of the system colour.
        case LVM_GETBKCOLOR: return m_bkColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bkColor;
        case LVM_SETBKIMAGEW: SetBkImage(reinterpret_cast<const LVBKIMAGEW*>(lParam)); return TRUE;
        case LVM_REDRAWITEMS: Redraw(); return TRUE;
        default: break;
    }
    return CControl::Proc(msg, wParam, lParam);
}

}  // namespace jux::controls
