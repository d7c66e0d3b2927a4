// Keyboard handling of dialog-like windows: Tab, Return and Escape.
#include "winuser.h"

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN) {
        LRESULT wants = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (msg->wParam) {
                case VK_TAB:
                    if (!(wants & DLGC_WANTTAB)) {
                        SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                        return TRUE;
                    }
                    break;
                case VK_ESCAPE:
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                case VK_RETURN:
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                    return TRUE;
                default:
                    break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
