// BUTTON: push, default, check (plain, automatic, three-state), radio
// (plain, automatic), group box and owner-drawn buttons.
#include "ControlCommon.h"

namespace jux::controls {
namespace {

// State of one button window, reached through S. pushed and tracking are separate because a stylus
// dragged off the button clears pushed but keeps tracking, so that moving back in presses it
// again.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;    // stylus down inside, or space held
    bool tracking = false;  // stylus went down on the button
    bool focused = false;
    // Belongs to whoever sent WM_SETFONT: it is stored and handed back by WM_GETFONT, but not
    // deleted here.
    HFONT font = nullptr;
};

ButtonState* S(HWND hwnd) { return StateOf<ButtonState>(hwnd); }
// The kind is read from the window style on each call and not cached, so BM_SETSTYLE takes effect
// at once. The masked value is a number, not a set of flags, and must be compared with ==.
UINT Type(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheck(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// An automatic radio button unchecks the other buttons of its group.
void UncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) {
        return;
    }
    // The search wraps around within the group, so coming back to hwnd ends the walk. A null
    // result ends it too.
    for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
         other = GetNextDlgGroupItem(parent, other, FALSE)) {
        // The neighbour may be of another window class, so it is asked by message and its state is
        // not touched directly. Plain radio buttons answer the same way as automatic ones and are
        // unchecked too.
        if (SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Common end of a stylus tap, the space key and BM_CLICK. Automatic kinds change their own check
// first, so a parent that reads BM_GETCHECK while handling BN_CLICKED gets the new value; the
// other kinds only notify. NotifyParent stays last because the parent may destroy the button in
// its handler, and the callers do not use the state afterwards.
void Click(HWND hwnd) {
    switch (Type(hwnd)) {
        case BS_AUTOCHECKBOX:
            SendMessageW(hwnd, BM_SETCHECK, S(hwnd)->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        case BS_AUTO3STATE:
            // Steps unchecked (0), checked (1), indeterminate (2) and back to 0, since (2 + 1) % 3
            // is 0.
            SendMessageW(hwnd, BM_SETCHECK, (S(hwnd)->check + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON:
            // This button is checked before the others are cleared, so the group is not left empty
            // in between. A click on a checked radio button leaves it checked.
            SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroup(hwnd);
            break;
        default:
            break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void DrawOwner(HWND hwnd, HDC dc, UINT action);

// An owner-drawn button is drawn at once with the action that changed, so
// that its owner can tell a press (ODA_SELECT) and the focus (ODA_FOCUS) apart.
void OwnerAction(HWND hwnd, UINT action) {
    // The state has already been stored by the caller, so a hidden button loses nothing: the next
    // full paint shows it.
    if (!IsWindowVisible(hwnd)) {
        return;
    }
    HDC dc = GetDC(hwnd);
    DrawOwner(hwnd, dc, action);
    ReleaseDC(hwnd, dc);
}

// Acts only on a change, so stylus moves inside the button or a repeating space key cause no extra
// drawing. The new value is stored first because DrawOwner reads it for ODS_SELECTED.
void SetPushed(HWND hwnd, bool pushed) {
    if (S(hwnd)->pushed != pushed) {
        S(hwnd)->pushed = pushed;
        if (Type(hwnd) == BS_OWNERDRAW) {
            OwnerAction(hwnd, ODA_SELECT);
        } else {
            Redraw(hwnd);
        }
    }
}

// ---- Drawing ----------------------------------------------------------------

void DrawOwner(HWND hwnd, HDC dc, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(IdOf(hwnd));
    dis.itemAction = action;
    // The flags are combined from the current state: a pressed, focused and enabled button gives
    // ODS_SELECTED | ODS_FOCUS, 0x01 | 0x10 = 0x11.
    dis.itemState = (S(hwnd)->pushed ? ODS_SELECTED : 0) | (S(hwnd)->focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    // SendMessageW returns only after the parent has handled the message, so the structure on the
    // stack and the device context stay valid while it draws.
    SendMessageW(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawPush(HWND hwnd, HDC dc, const RECT& rc, const std::u16string& text) {
    const bool def = Type(hwnd) == BS_DEFPUSHBUTTON;
    const bool down = S(hwnd)->pushed;
    FillRect(dc, &rc, GetSysColorBrush(down ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    RECT r = rc;
    FrameRect(dc, &r, frame);
    // The default button gets a second frame one pixel inside the first, which makes its border
    // two pixels thick.
    if (def) {
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, frame);
    }
    SetBkMode(dc, TRANSPARENT);
    // Disabled is tested before pressed, so a disabled button has grey text even while it is
    // pushed.
    SetTextColor(dc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                 : down                 ? COLOR_HIGHLIGHTTEXT
                                                        : COLOR_BTNTEXT));
    RECT t = rc;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (S(hwnd)->focused) {
        RECT f = rc;
        InflateRect(&f, -Scaled(3), -Scaled(3));
        DrawFocusRect(dc, &f);
    }
}

void DrawMark(HWND hwnd, HDC dc, const RECT& box, bool radio) {
    const UINT check = S(hwnd)->check;
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    HBRUSH fill = GetSysColorBrush(S(hwnd)->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (radio) {
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (check == BST_CHECKED) {
            // A quarter on each side leaves a dot half as wide as the circle: a box of 12 gives an
            // inset of 3 and a dot of 6.
            const int inset = (box.right - box.left) / 4;
            SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
            Ellipse(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        return;
    }
    FillRect(dc, &box, fill);
    FrameRect(dc, &box, frame);
    if (check == BST_INDETERMINATE) {
        RECT in = box;
        InflateRect(&in, -(box.right - box.left) / 4, -(box.bottom - box.top) / 4);
        FillRect(dc, &in, GetSysColorBrush(COLOR_GRAYTEXT));
    } else if (check == BST_CHECKED) {
        const int w = box.right - box.left;
        // The pen grows with the box but never falls to 0: a width of 12 gives 1, a width of 21
        // gives 3.
        const int pen = std::max(1, w / 7);
        HPEN p = CreatePen(PS_SOLID, pen, GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(dc, p);
        // The box is square, so w serves for both directions. With w = 12 the tick runs through
        // (2,6), (4,9) and (9,3), measured from the box's corner.
        POINT tick[3] = {{box.left + w / 5, box.top + w / 2},
                         {box.left + w * 2 / 5, box.top + w * 3 / 4},
                         {box.left + w * 4 / 5, box.top + w / 4}};
        Polyline(dc, tick, 3);
        // The pen must be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(p);
    }
}

void DrawCheckOrRadio(HWND hwnd, HDC dc, const RECT& rc, const std::u16string& text) {
    const int line = LineHeight(S(hwnd)->font);
    // The mark is three quarters of a text line, but no taller than the control: a line of 16
    // gives 12, and a control only 10 high gives 10.
    const int size = std::min<int>(line * 3 / 4, rc.bottom - rc.top);
    const bool leftText = StyleOf(hwnd) & BS_LEFTTEXT;
    RECT box;
    // Centres the mark: in a height of 20 a size of 12 leaves 8 spare, so it starts 4 below the
    // top. BS_LEFTTEXT moves it to the right edge, and the text then ends before it with a gap of
    // a third of its size.
    box.top = rc.top + (rc.bottom - rc.top - size) / 2;
    box.bottom = box.top + size;
    box.left = leftText ? rc.right - size : rc.left;
    box.right = box.left + size;
    DrawMark(hwnd, dc, box, IsRadio(Type(hwnd)));
    RECT t = rc;
    if (leftText) {
        t.right = box.left - size / 3;
    } else {
        t.left = box.right + size / 3;
    }
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_VCENTER | (StyleOf(hwnd) & BS_MULTILINE ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, flags);
    if (S(hwnd)->focused) {
        RECT f = t;
        // DT_CALCRECT draws nothing and fits f to the text, so the focus rectangle surrounds the
        // label and not the whole text area. The shift by half the spare height follows the
        // centred text: 20 high with 14 of text moves it down 3.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &f, flags | DT_CALCRECT);
        OffsetRect(&f, 0, (t.bottom - t.top - (f.bottom - f.top)) / 2);
        InflateRect(&f, 1, 1);
        DrawFocusRect(dc, &f);
    }
}

void DrawGroup(HWND hwnd, HDC dc, const RECT& rc, const std::u16string& text) {
    const int line = LineHeight(S(hwnd)->font);
    // The frame starts half a line down so that its top edge runs through the middle of the label.
    RECT frame{rc.left, rc.top + line / 2, rc.right, rc.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!text.empty()) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // With rc.left 0, a line of 16 and text 40 wide, the label spans 8 to 56 and the text
        // starts at 12, which leaves 4 on either side. The opaque fill covers the frame line
        // behind it.
        RECT label{rc.left + line / 2, rc.top, rc.left + line / 2 + size.cx + line / 2, rc.top + line};
        SetBkMode(dc, OPAQUE);
        ExtTextOutW(dc, label.left + line / 4, label.top, ETO_OPAQUE, &label, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
    }
}

// ---- Message handlers ---------------------------------------------------------

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const UINT type = Type(hwnd);
    if (type == BS_OWNERDRAW) {
        DrawOwner(hwnd, dc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORBTN);
    // WM_ERASEBKGND erases nothing, so this fill is the button's background. A group box is left
    // unfilled because it surrounds other controls, which a fill could paint over.
    if (type != BS_GROUPBOX) {
        FillRect(dc, &rc, brush);
    }
    // Selected before any drawing because the group label is measured with the font in the device
    // context. The old font goes back before EndPaint.
    HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
    const std::u16string text = TextOf(hwnd);
    if (type == BS_GROUPBOX) {
        DrawGroup(hwnd, dc, rc, text);
    } else if (IsCheck(type) || IsRadio(type)) {
        DrawCheckOrRadio(hwnd, dc, rc, text);
    } else {
        DrawPush(hwnd, dc, rc, text);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

// A double click comes here too, so a quick second tap also presses the button. The capture brings
// later moves and the release here even when the stylus has left the window. A group box never
// starts tracking, so its moves and releases are ignored.
LRESULT OnLButtonDown(HWND hwnd) {
    if (Type(hwnd) == BS_GROUPBOX) {
        return 0;
    }
    SetFocus(hwnd);
    SetCapture(hwnd);
    S(hwnd)->tracking = true;
    SetPushed(hwnd, true);
    return 0;
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // While captured, coordinates can be negative, so the signed macros are needed. PtInRect
    // leaves out the right and bottom edges: in a width of 100, x = 99 is inside and x = 100 is
    // not.
    return PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (S(hwnd)->tracking) {
        SetPushed(hwnd, Inside(hwnd, lParam));
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
    // A release without a press on this button must not click.
    if (!S(hwnd)->tracking) {
        return 0;
    }
    S(hwnd)->tracking = false;
    ReleaseCapture();
    // The button is released before Click, so the parent does not find it still pushed when
    // BN_CLICKED arrives.
    SetPushed(hwnd, false);
    if (Inside(hwnd, lParam)) {
        Click(hwnd);
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    if (vk == VK_SPACE) {
        SetPushed(hwnd, true);
    }
    return 0;
}

LRESULT OnKeyUp(HWND hwnd, WPARAM vk) {
    // The pushed test drops a space whose press went to another window, or whose press was
    // cancelled when the focus was lost.
    if (vk == VK_SPACE && S(hwnd)->pushed) {
        SetPushed(hwnd, false);
        Click(hwnd);
    }
    return 0;
}

LRESULT OnFocus(HWND hwnd, bool focused) {
    S(hwnd)->focused = focused;
    if (!focused) {
        // Set directly and not through SetPushed, because the drawing below shows both changes in
        // one go.
        S(hwnd)->pushed = false;
    }
    if (Type(hwnd) == BS_OWNERDRAW) {
        OwnerAction(hwnd, ODA_FOCUS);
    } else {
        Redraw(hwnd);
    }
    if (StyleOf(hwnd) & BS_NOTIFY) {
        NotifyParent(hwnd, focused ? BN_SETFOCUS : BN_KILLFOCUS);
    }
    return 0;
}

// Tells the dialog manager how to treat the button, for instance which one is the default.
// UncheckGroup also relies on the DLGC_RADIOBUTTON answer.
LRESULT OnGetDlgCode(HWND hwnd) {
    switch (Type(hwnd)) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

LRESULT OnSetCheck(HWND hwnd, WPARAM check) {
    const UINT type = Type(hwnd);
    if (!IsCheck(type) && !IsRadio(type)) {
        return 0;
    }
    UINT value = static_cast<UINT>(check);
    // Only three-state kinds can hold 2; others turn it into checked. A larger value such as 7
    // becomes checked for all kinds.
    if (value == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) {
        value = BST_CHECKED;
    }
    if (value > BST_INDETERMINATE) {
        value = BST_CHECKED;
    }
    if (S(hwnd)->check != value) {
        S(hwnd)->check = value;
        Redraw(hwnd);
    }
    // A checked radio button is the group's tab stop.
    if (IsRadio(type)) {
        DWORD style = StyleOf(hwnd);
        // Done even when the check did not change, so the tab stop follows each BM_SETCHECK. Other
        // style bits are kept.
        style = value == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~static_cast<DWORD>(WS_TABSTOP));
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    }
    return 0;
}

LRESULT OnGetState(HWND hwnd) {
    // The check value is at most 2 and fits below the other flags: checked and focused gives 1 | 8
    // = 9.
    return static_cast<LRESULT>(S(hwnd)->check | (S(hwnd)->pushed ? BST_PUSHED : 0) |
                                (S(hwnd)->focused ? BST_FOCUS : 0));
}

LRESULT OnSetStyle(HWND hwnd, WPARAM style, LPARAM redraw) {
    // Only the kind is replaced; bits such as WS_VISIBLE, BS_NOTIFY and BS_LEFTTEXT stay, and so
    // does the stored check.
    DWORD s = (StyleOf(hwnd) & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(style) & BS_TYPEMASK);
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(s));
    if (redraw) {
        Redraw(hwnd);
    }
    return 0;
}

LRESULT OnClick(HWND hwnd) {
    // A sent message reaches a disabled window, unlike stylus input, so the test is made here. The
    // click shows no press and does not move the focus.
    if (IsWindowEnabled(hwnd) && Type(hwnd) != BS_GROUPBOX) {
        Click(hwnd);
    }
    return 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM font, LPARAM redraw) {
    S(hwnd)->font = reinterpret_cast<HFONT>(font);
    if (redraw) {
        Redraw(hwnd);
    }
    return 0;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: return OnPaint(hwnd);
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return OnLButtonDown(hwnd);
        case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONUP: return OnLButtonUp(hwnd, lParam);
        case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
        case WM_KEYUP: return OnKeyUp(hwnd, wParam);
        case WM_SETFOCUS: return OnFocus(hwnd, true);
        case WM_KILLFOCUS: return OnFocus(hwnd, false);
        case WM_GETDLGCODE: return OnGetDlgCode(hwnd);
        case BM_GETCHECK: return S(hwnd)->check;
        case BM_SETCHECK: return OnSetCheck(hwnd, wParam);
        case BM_GETSTATE: return OnGetState(hwnd);
        // Changes only the pressed look; no click follows.
        case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
        case BM_SETSTYLE: return OnSetStyle(hwnd, wParam, lParam);
        case BM_CLICK: return OnClick(hwnd);
        case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
        case WM_GETFONT: return reinterpret_cast<LRESULT>(S(hwnd)->font);
        case WM_ENABLE: Redraw(hwnd); return 0;
        case WM_SETTEXT: {
            // The default handler stores the text first, and the repaint then reads it through
            // TextOf.
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            Redraw(hwnd);
            return r;
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// Must run before the first BUTTON window is created, since windows find their class by name. The
// state type given here must be the one S asks for.
void RegisterButtonClass() { RegisterControlClass(u"BUTTON", ControlProc<ButtonState, ButtonProc>); }

}  // namespace jux::controls
