/*
 * Hosts one tab page, a child dialog built from a template in the module the page info names, and
 * turns its messages into calls of the page's command callback. Create makes the window and leaves
 * it hidden; sPageProc then finds the host through the pointer kept in DWL_USER and hands messages
 * to DialogProc. Destroy cuts that link before the window goes, so the callback hears nothing of
 * the teardown.
 */
#include "CDlgPageHost.h"

#include "AppBackground.h"

CDlgPageHost::CDlgPageHost(HWND tabDialog, const DlgPageInfo& info)
    : m_tabDialog(tabDialog),
      m_module(info.module),
      m_dialogId(info.dialogId),
      m_exchange(info.exchange),
      m_command(info.command)
{
}

CDlgPageHost::~CDlgPageHost() { Destroy(); }

bool CDlgPageHost::Create()
{
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCE(m_dialogId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
    auto* tmpl = loaded ? static_cast<LPCDLGTEMPLATE>(LockResource(loaded)) : nullptr;
    if (!tmpl)
        return false;
    // The host's address travels as the init parameter, which sPageProc stores on WM_INITDIALOG.
    m_page = CreateDialogIndirectParamW(m_module, tmpl, m_tabDialog, &CDlgPageHost::sPageProc,
                                        reinterpret_cast<LPARAM>(this));
    if (!m_page)
        return false;
    // A page taller than the area it is given scrolls.
    SetWindowLongPtrW(m_page, GWL_STYLE, GetWindowLongPtrW(m_page, GWL_STYLE) | WS_VSCROLL);
    // The scroll bar style was added after creation, so the dialog has to work out its scrolling
    // afresh.
    SendMessageW(m_page, DM_RESETSCROLL, 0, 0);
    ShowWindow(m_page, SW_HIDE);
    return true;
}

void CDlgPageHost::Destroy()
{
    if (HWND page = m_page) {
        // Cleared first, so a second call, such as the destructor's, finds nothing to do.
        m_page = nullptr;
        SetWindowLongPtrW(page, DWL_USER, 0);
        DestroyWindow(page);
    }
}

INT_PTR CDlgPageHost::sPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(page, DWL_USER, lParam);
    auto* host = reinterpret_cast<CDlgPageHost*>(GetWindowLongPtrW(page, DWL_USER));
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no host yet and get the default
    // handling.
    if (!host)
        return 0;
    // Set before CreateDialogIndirectParamW returns, so a control notification raised in between
    // already has a page to give the callback.
    if (message == WM_INITDIALOG)
        host->m_page = page;
    return host->DialogProc(page, message, wParam, lParam);
}

int CDlgPageHost::Command(int id, int code, LPARAM data)
{
    return m_command ? m_command(m_page, id, code, data) : 0;
}

INT_PTR CDlgPageHost::DialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return 1;
    case WM_COMMAND:
        // Menus and accelerators (no control) are not the page's.
        if (lParam)
            Command(LOWORD(wParam), HIWORD(wParam), 0);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        return header ? Command(static_cast<int>(header->idFrom), static_cast<int>(header->code), lParam) : 0;
    }
    case WM_DRAWITEM:
        // These messages bring no notification code, so the callback gets a fixed one: 43 for
        // drawing, 44 for measuring and 46 for list keys.
        return Command(static_cast<int>(wParam), 43, lParam);
    case WM_MEASUREITEM:
        return Command(static_cast<int>(wParam), 44, lParam);
    case WM_VKEYTOITEM: {
        HWND list = reinterpret_cast<HWND>(lParam);
        int id = list ? GetDlgCtrlID(list) : 0;
        if (!id)
            return 0;
        // wParam is passed on whole, with the key in its low word and the caret position in its
        // high word.
        INT_PTR result = Command(id, 46, static_cast<LPARAM>(wParam));
        SetWindowLongPtrW(page, DWL_MSGRESULT, result);
        return result;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            AlignedAppBackground(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
        return 0;
    }
}
