// COMBOBOX: a drop-down list (CBS_DROPDOWNLIST) or an edit field with a
// drop-down list (CBS_DROPDOWN). The list drops in a popup LISTBOX; typing
// in a drop-down list selects the first item with that beginning.
#include "CItemList.h"
#include "ControlCommon.h"

namespace jux::controls {
namespace {

constexpr int kEditId = 1001;

// The items here are the lasting copy; the dropped list box gets its own copy of the texts for as
// long as it is shown. The selection is an index into items, or -1 for none, and must be adjusted
// whenever items are added or removed before it.
struct ComboState {
    CItemList items;
    int selected = -1;
    HWND edit = nullptr;
    HWND list = nullptr;  // the dropped list, while shown
    WNDPROC listProc = nullptr;
    bool focused = false;
    HFONT font = nullptr;
    std::u16string typed;  // prefix typed into a drop-down list
    DWORD typedAt = 0;
};

ComboState* S(HWND hwnd) { return StateOf<ComboState>(hwnd); }
// The low two style bits hold a number and not separate flags: CBS_DROPDOWNLIST is 3 and contains
// the bits of both other kinds, so the masked value has to be compared as a whole.
bool Editable(HWND hwnd) { return (StyleOf(hwnd) & 0x3) == CBS_DROPDOWN || (StyleOf(hwnd) & 0x3) == CBS_SIMPLE; }

int ButtonWidth(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::min<int>(rc.bottom, GetSystemMetrics(SM_CXVSCROLL));
}

// With an edit field the text is copied into it and selected, so that typing replaces it. Without
// one, the repaint is enough, because OnPaint reads the selected item itself.
void ShowSelection(HWND hwnd) {
    if (S(hwnd)->edit) {
        const int sel = S(hwnd)->selected;
        SetWindowTextW(S(hwnd)->edit, sel >= 0 ? S(hwnd)->items.At(sel).text.c_str() : u"");
        SendMessageW(S(hwnd)->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An index out of range, -1 included, clears the selection. The parent is not sent CBN_SELCHANGE
// from here; CloseUp and Step, which act on the user's input, send it afterwards.
void Select(HWND hwnd, int index) {
    S(hwnd)->selected = S(hwnd)->items.Valid(index) ? index : -1;
    ShowSelection(hwnd);
}

void CloseUp(HWND hwnd, bool accept);

// Stands in front of the list box's own procedure while the list is dropped. It finds the combo
// box through GWL_USERDATA and passes messages on to the procedure saved in listProc.
LRESULT CALLBACK DropListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWL_USERDATA));
    ComboState* s = combo ? S(combo) : nullptr;
    WNDPROC base = s ? s->listProc : DefWindowProcW;
    if (msg == WM_LBUTTONDOWN && s) {
        // The list holds the stylus while it is down: a tap outside closes it.
        RECT rc;
        GetClientRect(list, &rc);
        if (!PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            CloseUp(combo, false);
            return 0;
        }
    }
    // The list box handles the release first, because CloseUp reads its selection and then
    // destroys it. After that just the saved result is used.
    const LRESULT r = CallWindowProcW(base, list, msg, wParam, lParam);
    if (msg == WM_LBUTTONUP && s) {
        CloseUp(combo, true);
    }
    return r;
}

void DropDown(HWND hwnd) {
    ComboState* s = S(hwnd);
    if (s->list || s->items.Count() == 0) {
        return;
    }
    // The parent is told before the rows are counted and the texts copied, so changes it makes to
    // the items in its handler appear in the list.
    NotifyParent(hwnd, CBN_DROPDOWN);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    const int itemHeight = LineHeight(s->font) + Scaled(2);
    // At most 8 rows show, plus 2 pixels for the border: 20 items of height 18 give 8 * 18 + 2 =
    // 146 and a scroll bar.
    const int rows = std::min(s->items.Count(), 8);
    int height = rows * itemHeight + 2;
    int top = rc.bottom;
    if (top + height > GetSystemMetrics(SM_CYSCREEN)) {
        // A list that would pass the bottom of the screen opens above the field: with a screen
        // height of 480, a field from 380 to 400 and a height of 146, the top becomes 234. It is
        // kept from going above 0.
        top = std::max(0, static_cast<int>(rc.top) - height);
    }
    // The list must not take the activation, since the keys that move its selection arrive at the
    // combo box.
    s->list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"LISTBOX", u"",
                              WS_POPUP | WS_BORDER | (s->items.Count() > rows ? WS_VSCROLL : 0), rc.left, top,
                              rc.right - rc.left, height, hwnd, nullptr, nullptr, nullptr);
    if (!s->list) {
        return;
    }
    SendMessageW(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    // The texts go in with the order unchanged and the list has no sort style, so a row number in
    // the list is also an index into items. CloseUp and OnKeyDown depend on this.
    for (int i = 0; i < s->items.Count(); ++i) {
        SendMessageW(s->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->items.At(i).text.c_str()));
    }
    SendMessageW(s->list, LB_SETCURSEL, static_cast<WPARAM>(s->selected), 0);
    // The link to the combo box is stored before the procedure is replaced, so DropListProc finds
    // it from its first message on.
    SetWindowLongPtrW(s->list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
    s->listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(s->list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DropListProc)));
    ShowWindow(s->list, SW_SHOWNOACTIVATE);
    // With the capture the list also receives taps outside itself, which DropListProc uses to
    // close it.
    SetCapture(s->list);
}

void CloseUp(HWND hwnd, bool accept) {
    ComboState* s = S(hwnd);
    if (!s->list) {
        return;
    }
    // The choice has to be read while the list window still exists.
    const int picked = static_cast<int>(SendMessageW(s->list, LB_GETCURSEL, 0, 0));
    HWND list = s->list;
    // Cleared before the capture is released and the window destroyed: both can send messages that
    // lead back to CloseUp, which then returns at once.
    s->list = nullptr;
    if (GetCapture() == list) {
        ReleaseCapture();
    }
    DestroyWindow(list);
    // Picking the item that was already selected sends no CBN_SELCHANGE. Otherwise the selection
    // is updated first, so a parent asking for CB_GETCURSEL in its handler gets the new index.
    if (accept && picked >= 0 && picked != s->selected) {
        Select(hwnd, picked);
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
    NotifyParent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(hwnd, CBN_CLOSEUP);
}

// Moves the selection by keys, in the list when dropped.
void Step(HWND hwnd, int to) {
    ComboState* s = S(hwnd);
    // There must be at least one item, because std::clamp needs a lower bound not above the upper
    // one. OnKeyDown returns early for an empty list, and OnChar passes an index that was found.
    to = std::clamp(to, 0, s->items.Count() - 1);
    // While dropped, only the highlighted row moves; the combo box takes it over when CloseUp
    // accepts it.
    if (s->list) {
        SendMessageW(s->list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
        return;
    }
    if (to != s->selected) {
        Select(hwnd, to);
        NotifyParent(hwnd, CBN_SELCHANGE);
        NotifyParent(hwnd, CBN_SELENDOK);
    }
}

// ---- Message handlers ------------------------------------------------------------

LRESULT OnCreate(HWND hwnd) {
    if (Editable(hwnd)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The edit leaves the one-pixel frame and the button free. Its id is what OnCommand checks
        // to recognise its notifications. OnSize must use the same measures.
        S(hwnd)->edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, 1,
                                        rc.right - ButtonWidth(hwnd) - 1, rc.bottom - 2, hwnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
    }
    return 0;
}

// Fills the whole client area itself, which is why WM_ERASEBKGND is answered with 1 and nothing is
// erased beforehand.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, ControlBrush(hwnd, dc, WM_CTLCOLOREDIT));
    const int bw = ButtonWidth(hwnd);
    RECT button{rc.right - bw, 0, rc.right, rc.bottom};
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The arrow of the drop-down button.
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    // For a button 16 wide, a is 3: the triangle runs from 3 left to 3 right of the centre, with
    // its base 1 above and its tip 2 below.
    const int a = std::max(2, bw / 5);
    POINT arrow[3] = {{cx - a, cy - a / 2}, {cx + a, cy - a / 2}, {cx, cy + a / 2 + 1}};
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // An edit field covers this area and paints its own text, so the item is drawn here just for a
    // drop-down list.
    if (!S(hwnd)->edit && S(hwnd)->selected >= 0) {
        RECT t{Scaled(3), 0, rc.right - bw - Scaled(2), rc.bottom};
        RECT hi{1, 1, rc.right - bw, rc.bottom - 1};
        if (S(hwnd)->focused) {
            FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
        SetBkMode(dc, TRANSPARENT);
        const std::u16string& s = S(hwnd)->items.At(S(hwnd)->selected).text;
        DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnLButtonDown(HWND hwnd) {
    if (S(hwnd)->list) {
        CloseUp(hwnd, false);
        return 0;
    }
    SetFocus(S(hwnd)->edit ? S(hwnd)->edit : hwnd);
    DropDown(hwnd);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    ComboState* s = S(hwnd);
    if (s->items.Count() == 0) {
        return 0;
    }
    // While the list is dropped its highlighted row counts, since the stored selection does not
    // follow it until the list closes.
    const int cur = s->list ? static_cast<int>(SendMessageW(s->list, LB_GETCURSEL, 0, 0)) : s->selected;
    switch (vk) {
        case VK_UP: Step(hwnd, cur - 1); break;
        case VK_DOWN: Step(hwnd, cur < 0 ? 0 : cur + 1); break;
        case VK_HOME: Step(hwnd, 0); break;
        case VK_END: Step(hwnd, s->items.Count() - 1); break;
        case VK_F4:
            if (s->list) {
                CloseUp(hwnd, true);
            } else {
                DropDown(hwnd);
            }
            break;
        // CloseUp does nothing when no list is dropped, so Return and Escape need no check here.
        case VK_RETURN: CloseUp(hwnd, true); break;
        case VK_ESCAPE: CloseUp(hwnd, false); break;
        default: break;
    }
    return 0;
}

// A drop-down list selects by the typed beginning; a pause starts afresh.
LRESULT OnChar(HWND hwnd, WPARAM ch) {
    ComboState* s = S(hwnd);
    if (ch < 0x20) {
        return 0;
    }
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 milliseconds.
    if (now - s->typedAt > 1000) {
        s->typed.clear();
    }
    s->typedAt = now;
    s->typed += static_cast<char16_t>(ch);
    const int cur = s->list ? static_cast<int>(SendMessageW(s->list, LB_GETCURSEL, 0, 0)) : s->selected;
    // A first letter searches after the current item, so the same letter typed again after a pause
    // moves on. A longer prefix starts one earlier to test the current item first: with "Ada"
    // selected, typing "a" and "d" need not leave an item that still fits.
    int found = s->items.Find(s->typed.size() == 1 ? cur : cur - 1, s->typed, false);
    // When the longer prefix fits nothing, the last letter starts a new one. Typing "b" twice thus
    // goes to the next item with "b" if none begins with "bb".
    if (found < 0 && s->typed.size() > 1) {
        s->typed = std::u16string(1, static_cast<char16_t>(ch));
        found = s->items.Find(cur, s->typed, false);
    }
    if (found >= 0) {
        Step(hwnd, found);
    }
    return 0;
}

LRESULT OnFocus(HWND hwnd, bool focused, HWND other) {
    S(hwnd)->focused = focused;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Focus passing to the combo box's own edit keeps the list open.
    if (!focused && other != S(hwnd)->edit) {
        CloseUp(hwnd, false);
    }
    // The edit takes over the focus, and its EN_SETFOCUS becomes CBN_SETFOCUS in OnCommand.
    // Returning here avoids sending that notification twice.
    if (focused && S(hwnd)->edit) {
        SetFocus(S(hwnd)->edit);
        return 0;
    }
    NotifyParent(hwnd, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
    return 0;
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam) {
    if (LOWORD(wParam) != kEditId) {
        return 0;
    }
    switch (HIWORD(wParam)) {
        case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
        case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
        case EN_SETFOCUS: NotifyParent(hwnd, CBN_SETFOCUS); break;
        case EN_KILLFOCUS:
            // If the focus went from the edit to the combo box itself, the control as a whole has
            // not lost it.
            if (GetFocus() != hwnd) {
                CloseUp(hwnd, false);
                NotifyParent(hwnd, CBN_KILLFOCUS);
            }
            break;
        default: break;
    }
    return 0;
}

LRESULT OnAdd(HWND hwnd, LPARAM lParam) {
    const int at = S(hwnd)->items.Add(CItemList::TextParam(lParam), StyleOf(hwnd) & CBS_SORT);
    // An item put at or before the selected one pushes it down: with 2 selected, a new item at 1
    // makes it 3. Without a selection, -1 is below every position and stays.
    if (S(hwnd)->selected >= at) {
        ++S(hwnd)->selected;
    }
    return at;
}

LRESULT OnInsert(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const int at = S(hwnd)->items.Insert(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam));
    // The test for a failed insert matters, because -1 >= -1 would otherwise change an empty
    // selection to 0.
    if (at >= 0 && S(hwnd)->selected >= at) {
        ++S(hwnd)->selected;
    }
    return at < 0 ? CB_ERR : at;
}

LRESULT OnDelete(HWND hwnd, WPARAM wParam) {
    const int index = static_cast<int>(wParam);
    if (!S(hwnd)->items.Remove(index)) {
        return CB_ERR;
    }
    // Deleting the selected item clears the selection; deleting an earlier one moves the index
    // along, so with 4 selected, removing 1 leaves 3.
    if (S(hwnd)->selected == index) {
        Select(hwnd, -1);
    } else if (S(hwnd)->selected > index) {
        --S(hwnd)->selected;
    }
    return S(hwnd)->items.Count();
}

LRESULT OnSelectString(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const int found = S(hwnd)->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam), false);
    // Without a match the old selection stays and the -1 from Find is returned as the error.
    if (found >= 0) {
        Select(hwnd, found);
    }
    return found;
}

LRESULT OnText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (S(hwnd)->edit) {
        return SendMessageW(S(hwnd)->edit, msg, wParam, lParam);
    }
    if (msg == WM_SETTEXT) {
        // A drop-down list cannot hold free text, so setting its text selects the item that equals
        // it, ignoring case. When no item does, the selection is cleared.
        const int found = S(hwnd)->items.Find(-1, CItemList::TextParam(lParam), true);
        Select(hwnd, found);
        return found >= 0 ? TRUE : CB_ERR;
    }
    const int sel = S(hwnd)->selected;
    const std::u16string text = sel >= 0 ? S(hwnd)->items.At(sel).text : std::u16string();
    if (msg == WM_GETTEXTLENGTH) {
        return static_cast<LRESULT>(text.size());
    }
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    const auto max = static_cast<size_t>(wParam);
    if (!buffer || max == 0) {
        return 0;
    }
    // The size includes the ending zero: "Hello" with a size of 5 copies 4 characters and returns
    // 4.
    const size_t n = std::min(text.size(), max - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnSetFont(HWND hwnd, WPARAM font) {
    S(hwnd)->font = reinterpret_cast<HFONT>(font);
    if (S(hwnd)->edit) {
        SendMessageW(S(hwnd)->edit, WM_SETFONT, font, FALSE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSize(HWND hwnd) {
    if (S(hwnd)->edit) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        MoveWindow(S(hwnd)->edit, 1, 1, rc.right - ButtonWidth(hwnd) - 1, rc.bottom - 2, TRUE);
    }
    return 0;
}

// ControlProc has made the state before this runs, so the handlers use S(hwnd) without a check.
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: return OnCreate(hwnd);
        // The list is closed here, while the state still exists; ControlProc deletes it later,
        // with WM_NCDESTROY.
        case WM_DESTROY: CloseUp(hwnd, false); return 0;
        case WM_PAINT: return OnPaint(hwnd);
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: return OnSize(hwnd);
        case WM_LBUTTONDOWN: return OnLButtonDown(hwnd);
        case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
        case WM_CHAR: return OnChar(hwnd, wParam);
        case WM_SETFOCUS: return OnFocus(hwnd, true, reinterpret_cast<HWND>(wParam));
        case WM_KILLFOCUS: return OnFocus(hwnd, false, reinterpret_cast<HWND>(wParam));
        case WM_COMMAND: return OnCommand(hwnd, wParam);
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT: return OnSetFont(hwnd, wParam);
        case WM_GETFONT: return reinterpret_cast<LRESULT>(S(hwnd)->font);
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: return OnText(hwnd, msg, wParam, lParam);
        case CB_ADDSTRING: return OnAdd(hwnd, lParam);
        case CB_INSERTSTRING: return OnInsert(hwnd, wParam, lParam);
        case CB_DELETESTRING: return OnDelete(hwnd, wParam);
        case CB_RESETCONTENT: S(hwnd)->items.Clear(); Select(hwnd, -1); return CB_OKAY;
        case CB_GETCOUNT: return S(hwnd)->items.Count();
        case CB_GETCURSEL: return S(hwnd)->selected;
        case CB_SETCURSEL: {
            const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
            Select(hwnd, index);
            return S(hwnd)->items.Valid(index) ? index : CB_ERR;
        }
        case CB_GETLBTEXT: return S(hwnd)->items.CopyText(static_cast<int>(wParam), reinterpret_cast<WCHAR*>(lParam));
        case CB_GETLBTEXTLEN: return S(hwnd)->items.TextLength(static_cast<int>(wParam));
        case CB_FINDSTRING:
            return S(hwnd)->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam), false);
        case CB_FINDSTRINGEXACT:
            return S(hwnd)->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), CItemList::TextParam(lParam), true);
        case CB_SELECTSTRING: return OnSelectString(hwnd, wParam, lParam);
        case CB_GETITEMDATA: return S(hwnd)->items.DataMessage(static_cast<int>(wParam), 0, false);
        case CB_SETITEMDATA: return S(hwnd)->items.DataMessage(static_cast<int>(wParam), lParam, true);
        case CB_SHOWDROPDOWN:
            if (wParam) {
                DropDown(hwnd);
            } else {
                CloseUp(hwnd, false);
            }
            return TRUE;
        case CB_GETDROPPEDSTATE: return S(hwnd)->list != nullptr;
        case CB_LIMITTEXT: return S(hwnd)->edit ? SendMessageW(S(hwnd)->edit, EM_LIMITTEXT, wParam, 0) : TRUE;
        case CB_GETEDITSEL: return S(hwnd)->edit ? SendMessageW(S(hwnd)->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
        case CB_SETEDITSEL:
            // The high word is read as signed, so 0xFFFF becomes -1, which the edit takes as the
            // end of the text.
            return S(hwnd)->edit ? SendMessageW(S(hwnd)->edit, EM_SETSEL, LOWORD(lParam),
                                                static_cast<SHORT>(HIWORD(lParam)))
                                 : CB_ERR;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass() { RegisterControlClass(u"COMBOBOX", ControlProc<ComboState, ComboBoxProc>); }

}  // namespace jux::controls
