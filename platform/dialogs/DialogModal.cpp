// Modal dialogs: a nested message loop on the caller's thread that keeps the
// owner disabled until EndDialog.
#include <vector>

#include "DialogState.h"
#include "jux/ModalLoops.h"

using namespace jux::dialogs;

namespace {

// The modal dialogs running on this thread, innermost last.
thread_local std::vector<HWND> t_modal;

HWND TopOwner(HWND parent) {
    HWND top = parent;
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) {
        top = GetParent(top);
    }
    return top;
}

INT_PTR RunModal(HWND dialog, HWND owner) {
    const bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) {
        EnableWindow(owner, FALSE);
    }
    DialogState* s = FindDialog(dialog);
    if (s && !s->ended) {  // a dialog ended in WM_INITDIALOG is never shown
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
    }
    t_modal.push_back(dialog);
    bool idleSent = false;
    while (s && !s->ended && IsWindow(dialog)) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Tell the owner once each time the queue runs dry.
            if (owner && !idleSent) {
                idleSent = true;
                SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
                continue;
            }
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        idleSent = false;
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        s = FindDialog(dialog);
    }
    t_modal.pop_back();
    const INT_PTR result = s ? s->result : -1;
    if (disabled) {
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    if (owner && IsWindow(owner)) {
        SetActiveWindow(owner);
    }
    return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    HWND owner = TopOwner(parent);
    HWND dialog = CreateDialogFromData(instance, tmpl, 0, owner, proc, param);
    return dialog ? RunModal(dialog, owner) : -1;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    HWND owner = TopOwner(parent);
    HWND dialog = CreateDialogFromData(instance, LockResource(LoadResource(instance, res)),
                                       SizeofResource(instance, res), owner, proc, param);
    return dialog ? RunModal(dialog, owner) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* s = FindDialog(dialog);
    if (!s) {
        return FALSE;
    }
    s->ended = true;
    s->result = result;
    // Wakes the modal loop when EndDialog came from outside a message.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}

bool jux::EndModalLoops() {
    bool running = EndMenu() != FALSE;
    for (HWND dialog : t_modal) {
        running = true;
        DialogState* s = FindDialog(dialog);
        if (s && !s->ended) {  // one that just ended keeps its result
            EndDialog(dialog, IDCANCEL);
        }
    }
    return running;
}
