/*
 * Runs a modal dialog from a template resource, passing the object's address as the init parameter
 * so that later messages find it through the window's user data. DoModal blocks until the dialog
 * ends, while the static procedure passes messages to DialogProc, which calls the hooks for
 * painting, resizing and language change. On init the menu bar is created before its soft keys are
 * captioned, and data exchange runs last with 0; confirming runs it again with 1. The object must
 * live until DoModal returns.
 */
#include "CJuxModalDialog.h"

#include <commctrl.h>

#include "BufferedPaint.h"

CJuxModalDialog::CJuxModalDialog(HINSTANCE instance, HWND parent, int dialogId, int menuId, int menuBarFlag)
    : m_hParent(parent), m_menuBarFlag(menuBarFlag), m_hInstance(instance), m_dialogId(dialogId), m_menuId(menuId) {
    m_activateInfo.cbSize = sizeof m_activateInfo;
}

CJuxModalDialog::~CJuxModalDialog() = default;

int CJuxModalDialog::DoModal() {
    HRSRC found = FindResourceW(m_hInstance, MAKEINTRESOURCE(m_dialogId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(m_hInstance, found) : nullptr;
    auto* tmpl = loaded ? static_cast<LPCDLGTEMPLATE>(LockResource(loaded)) : nullptr;
    // A missing template gives -1, the same value DialogBoxIndirectParam returns on failure, so
    // callers have one failure code to test.
    if (!tmpl) {
        return -1;
    }
    return static_cast<int>(
        DialogBoxIndirectParamW(m_hInstance, tmpl, m_hParent, &CJuxModalDialog::sDialogProc, reinterpret_cast<LPARAM>(this)));
}

INT_PTR CJuxModalDialog::sDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
    }
    auto* self = reinterpret_cast<CJuxModalDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages sent before WM_INITDIALOG find no object yet and get default handling.
    if (!self) {
        return 0;
    }
    INT_PTR result = self->DialogProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone; the object may outlive it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hDlg = nullptr;
        self->m_hMenuBar = nullptr;
    }
    return result;
}

INT_PTR CJuxModalDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            m_hDlg = hwnd;
            OnInitDialog();
            return 1;
        case WM_ACTIVATE:
            SHHandleWMActivate(hwnd, wParam, lParam, &m_activateInfo, 0);
            return 0;
        case WM_SETTINGCHANGE:
            SHHandleWMSettingChange(hwnd, wParam, lParam, &m_activateInfo);
            OnChangeWindowSize();
            return 0;
        case WM_PAINT:
            jux::paint::PaintBuffered(hwnd, GetBkBrush(), [this](HDC dc) { OnPaint(dc); });
            return 0;
        case WM_ERASEBKGND:
            // Claims the background is erased, since WM_PAINT hands the brush to PaintBuffered;
            // erasing here as well could flicker.
            return 1;
        case WM_CLOSE:
            // Goes through the member with IDCANCEL, so data exchange is skipped.
            EndDialog(IDCANCEL);
            return 1;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            if (pos && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP && m_hMenuBar) {
                // The bar is a window of its own: it goes up with the dialog.
                SetWindowPos(m_hMenuBar, HWND_TOP, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            }
            OnWindowPosChanged(pos);
            return 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // For these messages a dialog procedure returns the brush itself rather than TRUE or
            // FALSE.
            return jux::paint::AlignedControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                   GetBkBrush());
        case WM_LANG_CHANGED:
            OnLangChange();
            return 0;
        default:
            return 0;
    }
}

int CJuxModalDialog::DoDataExchange(int) { return 1; }

void CJuxModalDialog::OnInitDialog() {
    SHINITDLGINFO init{};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = m_hDlg;
    init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&init);
    CreateMenuBar();
    SetSoftKeys();
    DoDataExchange(0);
}

void CJuxModalDialog::CreateMenuBar() {
    m_hMenuBar = nullptr;
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = m_hDlg;
    // With SHCMBF_HMENU the shell reads m_menuId as a menu resource; without it, as a toolbar
    // resource.
    info.dwFlags = m_menuBarFlag ? 0 : SHCMBF_HMENU;
    info.nToolBarId = static_cast<UINT>(m_menuId);
    info.hInstRes = m_hInstance;
    if (SHCreateMenuBar(&info)) {
        m_hMenuBar = info.hwndMB;
    }
}

void CJuxModalDialog::SetSoftKeys() {
    if (!m_hMenuBar) {
        return;
    }
    for (int key = 0; key < 2; ++key) {
        TBBUTTON button{};
        // TB_GETBUTTON goes by position but TB_SETBUTTONINFO by command id, so the id is fetched
        // first.
        if (!SendMessageW(m_hMenuBar, TB_GETBUTTON, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&button))) {
            continue;  // no such button
        }
        CJuxString caption;
        if (!GetSoftKeyCap(key, caption)) {
            caption = CJuxString(u"???");
        }
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = caption;
        SendMessageW(m_hMenuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(button.idCommand),
                     reinterpret_cast<LPARAM>(&info));
    }
}

RECT CJuxModalDialog::ClientAboveSoftKeys() const {
    RECT client{};
    GetClientRect(m_hDlg, &client);
    if (m_hMenuBar && IsWindowVisible(m_hMenuBar)) {
        RECT bar{};
        GetWindowRect(m_hMenuBar, &bar);
        POINT barTop{bar.left, bar.top};
        ScreenToClient(m_hDlg, &barTop);
        // The bar cuts the client only when its top lies inside it: in a client from 0 to 320, a
        // top at 294 gives 294, and one at 320 changes nothing.
        if (barTop.y > client.top && barTop.y < client.bottom) {
            client.bottom = barTop.y;
        }
    }
    return client;
}

void CJuxModalDialog::OnPaint(HDC) {}
void CJuxModalDialog::OnChangeWindowSize() {}
void CJuxModalDialog::OnWindowPosChanged(WINDOWPOS*) {}
void CJuxModalDialog::OnLangChange() { SetSoftKeys(); }

int CJuxModalDialog::EndDialog(int code) {
    // Only IDOK runs the exchange; if that returns 0, the dialog stays open and the caller gets 0.
    if (code == IDOK && !DoDataExchange(1)) {
        return 0;
    }
    return ::EndDialog(m_hDlg, code) ? 1 : 0;
}

int CJuxModalDialog::GetSoftKeyCap(int, CJuxString&) { return 0; }

// The default brush paints nothing and, as a stock object, needs no deletion.
HBRUSH CJuxModalDialog::GetBkBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }
