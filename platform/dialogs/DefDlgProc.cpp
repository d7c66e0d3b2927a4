// The window procedure of dialogs: calls the dialog procedure and does what
// it leaves alone (focus, default button, colours, closing).
#include "DialogState.h"

using namespace jux::dialogs;

namespace {

// CreateDialogFromData stores this pointer after CreateWindowExW has returned, so messages sent
// during the creation come before it is set.
DLGPROC ProcOf(HWND dialog) { return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWL_DLGPROC)); }

// Messages whose result is the dialog procedure's return value itself.
bool ReturnsDirectly(UINT msg) {
    // For other messages a non-zero return only means "handled", and the real result is in
    // DWL_MSGRESULT.
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG ||
           msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM;
}

bool IsPushButton(HWND hwnd) {
    // A default push button answers with the first code and a plain one with the second, so either
    // marks a push button.
    return hwnd && (SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// The default button's id: the one DM_SETDEFID named, else the first
// BS_DEFPUSHBUTTON, else 0.
int DefaultId(HWND dialog, DialogState* s) {
    if (s && s->defId) {
        return s->defId;
    }
    // Without a named id only direct children are asked, in z-order from the top; buttons inside a
    // child page are not found.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            return GetDlgCtrlID(c);
        }
    }
    return 0;
}

void FocusControl(HWND dialog, HWND control) {
    if (!control) {
        return;
    }
    SetFocus(control);
    ScrollIntoView(control);
    // Controls that take EM_SETSEL, such as edit fields, get their whole text selected, so typing
    // replaces it.
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
    // The state is looked up after the sends above, because their handlers may have ended the
    // dialog meanwhile.
    if (DialogState* s = FindDialog(dialog)) {
        s->lastFocus = control;
    }
}

LRESULT OnNextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target;
    // A non-zero low word means wParam is the control itself. Otherwise wParam is a direction:
    // zero for the next tab stop, non-zero for the previous one.
    if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
    } else {
        HWND focus = GetFocus();
        // A focus outside this dialog is no starting point; with null the search begins at the end
        // of the tab order that suits the direction.
        if (focus && !IsChild(dialog, focus)) {
            focus = nullptr;
        }
        target = GetNextDlgTabItem(dialog, focus, wParam != 0);
    }
    if (target && IsChild(dialog, target)) {
        FocusControl(dialog, target);
    }
    return 0;
}

LRESULT OnSetFocus(HWND dialog) {
    DialogState* s = FindDialog(dialog);
    // Prefers the control that last had the focus, if its window still exists, and otherwise takes
    // the first tab stop.
    HWND target = s && s->lastFocus && IsWindow(s->lastFocus) ? s->lastFocus : GetNextDlgTabItem(dialog, nullptr, FALSE);
    // IsWindow alone is not enough for the remembered handle, since the system can reuse handles
    // for other windows.
    if (target && IsChild(dialog, target)) {
        SetFocus(target);
    }
    return 0;
}

LRESULT OnActivate(HWND dialog, WPARAM wParam, LPARAM lParam) {
    DialogState* s = FindDialog(dialog);
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (s && focus && IsChild(dialog, focus)) {
            // Remembered on the way out so that OnSetFocus can bring the focus back to the same
            // control.
            s->lastFocus = focus;
        }
        return 0;
    }
    HWND focus = GetFocus();
    // A focus already on the dialog or inside it is left alone, so a choice made earlier is not
    // undone.
    if (!focus || (focus != dialog && !IsChild(dialog, focus))) {
        OnSetFocus(dialog);
    }
    return 0;
}

LRESULT OnClose(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    // A disabled Cancel button blocks closing. With no such button the command still goes out,
    // with a null handle.
    if (!cancel || IsWindowEnabled(cancel)) {
        // Closing is only a request here: the command is posted, and the dialog procedure decides
        // whether to end the dialog.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    }
    return 0;
}

LRESULT OnCtlColor(HWND, UINT msg, WPARAM wParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The text background has to match the returned brush, or text would stand in boxes of another
    // colour.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    (void)msg;
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT OnEraseBackground(HWND dialog, WPARAM wParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    // Asks the dialog itself, so the dialog procedure can choose the background through
    // WM_CTLCOLORDLG; if it declines, OnCtlColor supplies the brush.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
    RECT rc;
    GetClientRect(dialog, &rc);
    FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    return 1;
}

LRESULT OnSetDefId(HWND dialog, WPARAM id) {
    DialogState* s = FindDialog(dialog);
    if (!s) {
        return FALSE;
    }
    // The old default button becomes a plain one, the new one the default.
    HWND old = GetDlgItem(dialog, DefaultId(dialog, s));
    // The id may belong to another kind of control, whose style must not be overwritten with a
    // button type.
    if (old && IsPushButton(old)) {
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    // Set only after the old button was looked up, because DefaultId returns this field first. An
    // id of 0 brings back the search by style.
    s->defId = static_cast<int>(id);
    HWND now = GetDlgItem(dialog, s->defId);
    if (now && IsPushButton(now)) {
        SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    return TRUE;
}

LRESULT DefaultHandling(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: return OnEraseBackground(dialog, wParam);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            return OnCtlColor(dialog, msg, wParam);
        case WM_NEXTDLGCTL: return OnNextDlgCtl(dialog, wParam, lParam);
        case WM_SETFOCUS: return OnSetFocus(dialog);
        case WM_ACTIVATE: return OnActivate(dialog, wParam, lParam);
        case WM_CLOSE: return OnClose(dialog);
        case DM_GETDEFID: {
            const int id = DefaultId(dialog, FindDialog(dialog));
            // DC_HASDEFID in the high word marks the low word as a valid id; OnReturn tests it
            // before using the id.
            return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID: return OnSetDefId(dialog, wParam);
        case DM_RESETSCROLL:
            OnResetScroll(dialog);
            return 0;
        case WM_SIZE:
            // A hidden page is fitted when it shows, after its controls are laid out.
            if (IsWindowVisible(dialog)) {
                ResetScroll(dialog);
            }
            return DefWindowProcW(dialog, msg, wParam, lParam);
        case WM_SHOWWINDOW:
            if (wParam) {
                ResetScroll(dialog);
            }
            return DefWindowProcW(dialog, msg, wParam, lParam);
        case WM_VSCROLL:
            // The dialog's own bar; a scroll bar or up-down control names itself.
            if (!lParam) {
                OnScrollBar(dialog, wParam);
                return 0;
            }
            return DefWindowProcW(dialog, msg, wParam, lParam);
        case WM_GETFONT: {
            DialogState* s = FindDialog(dialog);
            return s ? reinterpret_cast<LRESULT>(s->font) : 0;
        }
        case WM_SETFONT: return 0;
        case WM_NCDESTROY:
            // Drops the dialog's state entry; FindDialog must not be relied on for this window
            // afterwards.
            RemoveDialog(dialog);
            return DefWindowProcW(dialog, msg, wParam, lParam);
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_INITDIALOG:
            return 0;
        default: return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The cleanup has to run whatever the dialog procedure returns. On the normal path a non-zero
    // return would skip DefaultHandling, and RemoveDialog with it.
    if (msg == WM_NCDESTROY) {
        if (DLGPROC proc = ProcOf(dialog)) {
            proc(dialog, msg, wParam, lParam);
        }
        return DefaultHandling(dialog, msg, wParam, lParam);
    }
    if (DLGPROC proc = ProcOf(dialog)) {
        // Cleared first, so a procedure that returns TRUE without setting a result gives 0 and not
        // the answer to an earlier message.
        SetWindowLongPtrW(dialog, DWL_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, msg, wParam, lParam);
        if (ReturnsDirectly(msg)) {
            // Zero from a colour message means no brush was chosen, and the default follows. For
            // WM_INITDIALOG zero is itself an answer: leave the focus alone.
            if (handled || msg == WM_INITDIALOG) {
                return handled;
            }
        } else if (handled) {
            // The procedure may have destroyed the window, and then there is no stored result left
            // to read.
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWL_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog)) {
            return 0;
        }
    } else if (msg == WM_INITDIALOG) {
        // With no procedure, TRUE lets CreateDialogFromData put the focus on the first control.
        return TRUE;
    }
    return DefaultHandling(dialog, msg, wParam, lParam);
}
