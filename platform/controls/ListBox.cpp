// LISTBOX: a single-selection list of texts with item data, sorted or in
// the order given, scrolled by its vertical bar.
#include <cstring>

#include <jux/ThumbPosition.h>

#include "CItemList.h"
#include "ControlCommon.h"

namespace jux::controls {
namespace {

// Per-window state that the message handlers share through S. The rows live in items, and selected
// and top are indexes into them, so a handler that adds or removes rows must adjust both itself.
struct ListBoxState {
    CItemList items;
    // -1 means nothing is selected. Otherwise it is the index of an existing item, which Select
    // checks and the add, insert, delete and reset handlers preserve.
    int selected = -1;
    // Index of the first row drawn. SetTop keeps it between 0 and the item count less the visible
    // rows.
    int top = 0;
    bool focused = false;
    // True from button press to release, so that OnMouseMove moves the selection only during a
    // drag.
    bool tracking = false;
    HFONT font = nullptr;
    int itemHeight = 0;  // 0: from the font
    bool vbar = false;   // made with WS_VSCROLL: the platform shows the bar only when needed
};

ListBoxState* S(HWND hwnd) { return StateOf<ListBoxState>(hwnd); }
bool Sorted(HWND hwnd) { return StyleOf(hwnd) & LBS_SORT; }

// A height set by LB_SETITEMHEIGHT wins; otherwise the row is one line of the current font plus a
// small scaled gap, so it follows font changes without being stored.
int ItemHeight(HWND hwnd) {
    return S(hwnd)->itemHeight > 0 ? S(hwnd)->itemHeight : LineHeight(S(hwnd)->font) + Scaled(2);
}

// Counts only rows that fit completely: a 100 pixel client area with 18 pixel rows gives 5. The
// minimum of 1 keeps paging moving and the scroll limit on a real item even when the window is
// shorter than a row.
int Visible(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom / ItemHeight(hwnd)));
}

void UpdateBar(HWND hwnd) {
    if (!S(hwnd)->vbar) {
        return;
    }
    // With a page size set, the furthest scroll position is maximum - page + 1. For 20 items and 5
    // visible rows that is 19 - 5 + 1 = 15, the same limit SetTop computes.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, S(hwnd)->items.Count() - 1),
                  static_cast<UINT>(Visible(hwnd)), S(hwnd)->top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Takes any value and clamps it, so callers may pass positions past either end. Calling it with
// the current top re-applies the limit after the item count or window size has changed.
void SetTop(HWND hwnd, int top) {
    const int maxTop = std::max(0, S(hwnd)->items.Count() - Visible(hwnd));
    S(hwnd)->top = std::clamp(top, 0, maxTop);
    UpdateBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount needed. With top 3 and 5 visible rows, index 12 moves top to 12 - 5
// + 1 = 8, making it the last full row; an index above top becomes the first row.
void EnsureVisible(HWND hwnd, int index) {
    if (index < 0) {
        return;
    }
    if (index < S(hwnd)->top) {
        SetTop(hwnd, index);
    } else if (index >= S(hwnd)->top + Visible(hwnd)) {
        SetTop(hwnd, index - Visible(hwnd) + 1);
    }
}

// An index that is not valid clears the selection. User input passes notify as true, while the
// selection messages pass false, so a parent gets no LBN_SELCHANGE for changes it requested
// itself.
void Select(HWND hwnd, int index, bool notify) {
    if (!S(hwnd)->items.Valid(index)) {
        index = -1;
    }
    // Dragging within one row calls this repeatedly; leaving here avoids a repaint and a
    // notification for each mouse move.
    if (S(hwnd)->selected == index) {
        return;
    }
    S(hwnd)->selected = index;
    EnsureVisible(hwnd, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify && (StyleOf(hwnd) & LBS_NOTIFY)) {
        NotifyParent(hwnd, LBN_SELCHANGE);
    }
}

// Refreshes the bar and the picture but leaves top alone. That suits added items, which can only
// raise the scroll limit; OnDelete goes through SetTop because removal can lower it.
void Changed(HWND hwnd) {
    UpdateBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int ItemAt(HWND hwnd, int y) {
    const int index = S(hwnd)->top + y / ItemHeight(hwnd);
    // The sign of y needs its own test because integer division rounds toward zero: y = -5 with 18
    // pixel rows gives 0 and would hit the top row. There is no lower bound check, so a captured
    // drag below the window reaches later items and Select scrolls them into view.
    return y >= 0 && S(hwnd)->items.Valid(index) ? index : -1;
}

// ---- Message handlers ---------------------------------------------------------

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Fills the whole client area, since WM_ERASEBKGND reports the background as already erased.
    FillRect(dc, &rc, ControlBrush(hwnd, dc, WM_CTLCOLORLISTBOX));
    // Read after ControlBrush has been given the dc, so a text colour set there is used for the
    // unselected rows. It is saved because the loop changes the colour for each row.
    const COLORREF text = GetTextColor(dc);
    HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
    SetBkMode(dc, TRANSPARENT);
    const int h = ItemHeight(hwnd);
    const int pad = Scaled(3);
    // Runs until y passes the bottom edge, so a partly visible last row is drawn too, although
    // Visible does not count it.
    for (int i = S(hwnd)->top, y = 0; i < S(hwnd)->items.Count() && y < rc.bottom; ++i, y += h) {
        RECT item{0, y, rc.right, y + h};
        const bool sel = i == S(hwnd)->selected;
        if (sel) {
            FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t{pad, y, rc.right - pad, y + h};
        const std::u16string& s = S(hwnd)->items.At(i).text;
        DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (sel && S(hwnd)->focused) {
            DrawFocusRect(dc, &item);
        }
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
    if (!(StyleOf(hwnd) & WS_POPUP)) {
        SetFocus(hwnd);  // a combo box's drop-down list leaves the focus in the combo box
    }
    // Capture keeps mouse moves and the release coming here when the pointer leaves the window
    // during a drag.
    SetCapture(hwnd);
    S(hwnd)->tracking = true;
    const int index = ItemAt(hwnd, GET_Y_LPARAM(lParam));
    if (index >= 0) {
        Select(hwnd, index, true);
    }
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (S(hwnd)->tracking) {
        const int index = ItemAt(hwnd, GET_Y_LPARAM(lParam));
        if (index >= 0) {
            Select(hwnd, index, true);
        }
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd) {
    if (S(hwnd)->tracking) {
        S(hwnd)->tracking = false;
        ReleaseCapture();
    }
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, LPARAM lParam) {
    if (ItemAt(hwnd, GET_Y_LPARAM(lParam)) >= 0 && (StyleOf(hwnd) & LBS_NOTIFY)) {
        NotifyParent(hwnd, LBN_DBLCLK);
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    const int n = S(hwnd)->items.Count();
    if (n == 0) {
        return 0;
    }
    const int cur = S(hwnd)->selected;
    // The cases also work with no selection, where cur is -1: down gives min(n - 1, 0) = 0, and up
    // and page up give 0 as well.
    int next = cur;
    switch (vk) {
        case VK_UP: next = cur < 0 ? 0 : std::max(0, cur - 1); break;
        case VK_DOWN: next = std::min(n - 1, cur + 1); break;
        case VK_PRIOR: next = std::max(0, cur - Visible(hwnd)); break;
        case VK_NEXT: next = std::min(n - 1, std::max(cur, 0) + Visible(hwnd)); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        // Enter is reported to the parent as a double-click and leaves the selection unchanged.
        case VK_RETURN:
            if (StyleOf(hwnd) & LBS_NOTIFY) {
                NotifyParent(hwnd, LBN_DBLCLK);
            }
            return 0;
        default: return 0;
    }
    Select(hwnd, next, true);
    return 0;
}

LRESULT OnChar(HWND hwnd, WPARAM ch) {
    // Control characters such as Enter, Tab and Backspace also arrive as WM_CHAR and must not
    // start a search.
    if (ch < 0x20) {
        return 0;
    }
    const int found = S(hwnd)->items.Find(S(hwnd)->selected, std::u16string(1, static_cast<char16_t>(ch)), false);
    if (found >= 0) {
        Select(hwnd, found, true);
    }
    return 0;
}

LRESULT OnFocus(HWND hwnd, bool focused) {
    S(hwnd)->focused = focused;
    // The focus rectangle around the selected row has to appear or vanish.
    InvalidateRect(hwnd, nullptr, TRUE);
    if (StyleOf(hwnd) & LBS_NOTIFY) {
        NotifyParent(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
    }
    return 0;
}

LRESULT OnVScroll(HWND hwnd, WPARAM wParam) {
    // The cases may push top out of range, as SB_BOTTOM does with the full item count; SetTop
    // clamps the result.
    int top = S(hwnd)->top;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= Visible(hwnd); break;
        case SB_PAGEDOWN: top += Visible(hwnd); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = jux::ThumbPosition(hwnd, SB_VERT, wParam); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = S(hwnd)->items.Count(); break;
        default: return 0;
    }
    SetTop(hwnd, top);
    return 0;
}

LRESULT OnAdd(HWND hwnd, LPARAM lParam) {
    const int at = S(hwnd)->items.Add(CItemList::TextParam(lParam), Sorted(hwnd));
    // An item placed at or before the selected one pushes it down, so the index follows it: with 2
    // selected, adding at 1 makes it 3. The same item stays selected, so Select and its
    // notification are bypassed.
    if (S(hwnd)->selected >= at) {
        ++S(hwnd)->selected;
    }
    Changed(hwnd);
    return at;
}

LRESULT OnInsert(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const int at = S(hwnd)->items.Insert(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam));
    if (at < 0) {
        return LB_ERR;
    }
    // Compares with the position Insert returned rather than the one requested, as in OnAdd.
    if (S(hwnd)->selected >= at) {
        ++S(hwnd)->selected;
    }
    Changed(hwnd);
    return at;
}

LRESULT OnDelete(HWND hwnd, WPARAM wParam) {
    const int index = static_cast<int>(wParam);
    if (!S(hwnd)->items.Remove(index)) {
        return LB_ERR;
    }
    // Deleting the selected item leaves nothing selected; deleting an earlier one moves the index
    // down, so with 4 selected, removing 2 makes it 3.
    if (S(hwnd)->selected == index) {
        S(hwnd)->selected = -1;
    } else if (S(hwnd)->selected > index) {
        --S(hwnd)->selected;
    }
    // Fewer items can lower the scroll limit: with 10 items, 5 visible and top 5, one removal
    // brings top to 4.
    SetTop(hwnd, S(hwnd)->top);
    return S(hwnd)->items.Count();
}

LRESULT OnReset(HWND hwnd) {
    S(hwnd)->items.Clear();
    S(hwnd)->selected = -1;
    S(hwnd)->top = 0;
    Changed(hwnd);
    return 0;
}

LRESULT OnSetCurSel(HWND hwnd, WPARAM wParam) {
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    Select(hwnd, index, false);
    // Passing -1 clears the selection and still returns LB_ERR, as the Win32 message does.
    return S(hwnd)->items.Valid(index) ? index : LB_ERR;
}

LRESULT OnFind(HWND hwnd, WPARAM wParam, LPARAM lParam, bool exact) {
    return S(hwnd)->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam), exact);
}

LRESULT OnSelectString(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const int found = S(hwnd)->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam), false);
    // Without a match the current selection stays as it was.
    if (found >= 0) {
        Select(hwnd, found, false);
    }
    return found;
}

LRESULT OnGetItemRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    const int index = static_cast<int>(wParam);
    if (!r || !S(hwnd)->items.Valid(index)) {
        return LB_ERR;
    }
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Relative to the scrolled view, so a row above top gets a negative y: index 2 with top 5 and
    // 18 pixel rows starts at -54.
    const int y = (index - S(hwnd)->top) * ItemHeight(hwnd);
    *r = RECT{0, y, rc.right, y + ItemHeight(hwnd)};
    return LB_OKAY;
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Taken from the creation style because the platform changes the live WS_VSCROLL bit
            // as it shows and hides the bar.
            S(hwnd)->vbar = (reinterpret_cast<const CREATESTRUCTW*>(lParam)->style & WS_VSCROLL) != 0;
            UpdateBar(hwnd);
            return 0;
        case WM_PAINT: return OnPaint(hwnd);
        case WM_ERASEBKGND: return 1;
        // A taller window shows more rows and so lowers the limit: with 20 items, going from 5 to
        // 8 visible rows moves top from 15 to 12.
        case WM_SIZE: SetTop(hwnd, S(hwnd)->top); return 0;
        case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
        case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONUP: return OnLButtonUp(hwnd);
        case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, lParam);
        case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
        case WM_CHAR: return OnChar(hwnd, wParam);
        case WM_SETFOCUS: return OnFocus(hwnd, true);
        case WM_KILLFOCUS: return OnFocus(hwnd, false);
        case WM_VSCROLL: return OnVScroll(hwnd, wParam);
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT: S(hwnd)->font = reinterpret_cast<HFONT>(wParam); Changed(hwnd); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(S(hwnd)->font);
        case LB_ADDSTRING: return OnAdd(hwnd, lParam);
        case LB_INSERTSTRING: return OnInsert(hwnd, wParam, lParam);
        case LB_DELETESTRING: return OnDelete(hwnd, wParam);
        case LB_RESETCONTENT: return OnReset(hwnd);
        case LB_SETCURSEL: return OnSetCurSel(hwnd, wParam);
        case LB_GETCURSEL: return S(hwnd)->selected;
        case LB_GETSEL: return static_cast<int>(wParam) == S(hwnd)->selected ? 1 : 0;
        case LB_GETTEXT: return S(hwnd)->items.CopyText(static_cast<int>(wParam), reinterpret_cast<WCHAR*>(lParam));
        case LB_GETTEXTLEN: return S(hwnd)->items.TextLength(static_cast<int>(wParam));
        case LB_GETCOUNT: return S(hwnd)->items.Count();
        case LB_FINDSTRING: return OnFind(hwnd, wParam, lParam, false);
        case LB_FINDSTRINGEXACT: return OnFind(hwnd, wParam, lParam, true);
        case LB_SELECTSTRING: return OnSelectString(hwnd, wParam, lParam);
        case LB_GETITEMDATA: return S(hwnd)->items.DataMessage(static_cast<int>(wParam), 0, false);
        case LB_SETITEMDATA: return S(hwnd)->items.DataMessage(static_cast<int>(wParam), lParam, true);
        case LB_GETTOPINDEX: return S(hwnd)->top;
        case LB_SETTOPINDEX: SetTop(hwnd, static_cast<int>(wParam)); return LB_OKAY;
        case LB_GETITEMRECT: return OnGetItemRect(hwnd, wParam, lParam);
        case LB_GETITEMHEIGHT: return ItemHeight(hwnd);
        // A height of 0 returns to the font-based height.
        case LB_SETITEMHEIGHT: S(hwnd)->itemHeight = static_cast<int>(LOWORD(lParam)); Changed(hwnd); return 0;
        case LB_ITEMFROMPOINT: {
            const int index = ItemAt(hwnd, GET_Y_LPARAM(lParam));
            // A high word of 1 tells the caller that the point is not over an item.
            return index >= 0 ? index : MAKELRESULT(S(hwnd)->items.Count(), 1);
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// ControlProc ties ListBoxState to this window procedure, and S relies on that pairing for each
// window of the class.
void RegisterListBoxClass() { RegisterControlClass(u"LISTBOX", ControlProc<ListBoxState, ListBoxProc>); }

}  // namespace jux::controls
