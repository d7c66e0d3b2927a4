// Keyboard handling of dialogs: Tab and arrows move the focus, Return
// presses the default button, Escape cancels.
#include "DialogState.h"

namespace {

LRESULT CodeOf(HWND hwnd, MSG* msg) {
    // Passing the message along lets a control answer for this very key, as an edit field may want
    // Return but not Tab.
    return SendMessageW(hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
}

void Command(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // A disabled button blocks its key as well. An id with no control is still sent, with a null
    // handle, so Escape works without a Cancel button.
    if (item && !IsWindowEnabled(item)) {
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

void OnReturn(HWND dialog, HWND focus, LRESULT code) {
    // A push button with the focus is pressed itself, ahead of the dialog's default button.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return;
    }
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // With no default button Return is sent as IDOK.
    Command(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

void OnArrow(HWND dialog, HWND focus, WPARAM vk) {
    HWND next = GetNextDlgGroupItem(dialog, focus, vk == VK_UP || vk == VK_LEFT);
    if (!next || next == focus) {
        return;
    }
    // TRUE in lParam marks wParam as a control handle and not a direction.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
    const LRESULT code = SendMessageW(next, WM_GETDLGCODE, 0, 0);
    // Automatic radio buttons are clicked, so the choice follows the focus. Button types are
    // numbers, not flags, hence the mask and the comparison.
    if ((code & DLGC_RADIOBUTTON) && (GetWindowLongW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        SendMessageW(next, BM_CLICK, 0, 0);
    }
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    // FALSE leaves the message to the caller, who then has to dispatch it.
    if (!dialog || !msg || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code = CodeOf(msg->hwnd, msg);
        // A control that claims all keys, or this message, gets the key through the normal
        // dispatch below.
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (msg->wParam) {
                case VK_TAB:
                    if (!(code & DLGC_WANTTAB)) {
                        // The high bit of the key state, seen as a negative value, means Shift is
                        // down and reverses the direction.
                        SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                        return TRUE;
                    }
                    break;
                case VK_ESCAPE:
                    Command(dialog, IDCANCEL);
                    return TRUE;
                case VK_RETURN:
                    OnReturn(dialog, msg->hwnd, code);
                    return TRUE;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN:
                    // Arrows need a control to start from, so with the focus on the dialog itself
                    // they are dispatched normally.
                    if (!(code & DLGC_WANTARROWS) && msg->hwnd != dialog) {
                        OnArrow(dialog, msg->hwnd, msg->wParam);
                        return TRUE;
                    }
                    break;
                default:
                    break;
            }
        }
    }
    TranslateMessage(msg);
    // The message is delivered here, so after TRUE the caller must not dispatch it a second time.
    DispatchMessageW(msg);
    return TRUE;
}
