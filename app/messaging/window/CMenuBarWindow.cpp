/*
 * Runs a modeless dialog built from a resource, with an optional soft-key bar, and hands its
 * messages to virtual hooks. Create leads to WM_INITDIALOG, where the object is tied to its
 * window; from then on StaticDialogProc passes messages to DialogProc, which calls the hooks. The
 * window and its controls take their background from GetBkBrush, aligned to the screen so that a
 * pattern runs on across them. The bar is a separate window, so showing, raising and sizing have
 * to keep the two together.
 */
#include "CMenuBarWindow.h"

#include <commctrl.h>

#include "MsgText.h"
#include "MsgWindowMessages.h"

CMenuBarWindow::CMenuBarWindow(HINSTANCE instance, HWND parent, int dialogId, int menuId)
    : m_instance(instance), m_parent(parent), m_dialogId(dialogId), m_menuId(menuId)
{
    m_activateInfo.cbSize = 12;
}

CMenuBarWindow::~CMenuBarWindow()
{
    if (m_hwnd) {
        // With the pointer cleared, the WM_DESTROY sent below is dropped too, so OnDestroy does
        // not run when deleting the object ends the window.
        HWND hwnd = m_hwnd;
        // Messages sent while the window goes must not reach a half-destroyed object.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        DestroyWindow(hwnd);
        m_hwnd = nullptr;
    }
}

HWND CMenuBarWindow::Create()
{
    HRSRC resource = FindResourceW(m_instance, MAKEINTRESOURCE(m_dialogId), RT_DIALOG);
    if (!resource)
        return nullptr;
    HGLOBAL data = LoadResource(m_instance, resource);
    auto* dialog = static_cast<LPCDLGTEMPLATE>(LockResource(data));
    if (!dialog)
        return nullptr;
    // WM_INITDIALOG is handled inside this call, so m_hwnd is set and OnInitDialog has run before
    // it returns.
    m_hwnd = CreateDialogIndirectParamW(m_instance, dialog, m_parent, &CMenuBarWindow::StaticDialogProc,
                                        reinterpret_cast<LPARAM>(this));
    return m_hwnd;
}

INT_PTR CMenuBarWindow::StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        // DialogProc has no window parameter, so the handle travels in wParam, replacing the
        // default focus control. Messages that come before WM_INITDIALOG find no object and return
        // 0.
        wParam = reinterpret_cast<WPARAM>(hwnd);
    }
    auto* self = reinterpret_cast<CMenuBarWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->DialogProc(message, wParam, lParam) : 0;
}

void CMenuBarWindow::OnInitDialog()
{
    // A menu id of -1 means no bar and no full-screen sizing, as for a page inside another window.
    if (m_menuId != -1) {
        SHINITDLGINFO init{};
        init.dwMask = SHIDIM_FLAGS;
        init.hDlg = m_hwnd;
        init.dwFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_CANCELBUTTON;
        SHInitDialog(&init);
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = m_hwnd;
        bar.dwFlags = SHCMBF_HMENU;
        bar.nToolBarId = static_cast<UINT>(m_menuId);
        bar.hInstRes = m_instance;
        if (SHCreateMenuBar(&bar))
            m_menuBar = bar.hwndMB;
        // The window ends where the soft-key bar begins, so that nothing of it lies under the bar.
        RECT window{};
        // With the window from 26 to 320 and the bar's top at 294, the height becomes 294 - 26 =
        // 268. The resize sends WM_WINDOWPOSCHANGED at once, so OnWindowPosChanged can run before
        // an override that calls this first has made its controls.
        RECT keys{};
        if (m_menuBar && GetWindowRect(m_hwnd, &window) && GetWindowRect(m_menuBar, &keys) &&
            window.bottom > keys.top && keys.top > window.top)
            SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left, keys.top - window.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateSoftKeys();
}

void CMenuBarWindow::UpdateSoftKeys()
{
    if (!m_menuBar)
        return;
    for (int key = 0; key < 2; ++key) {
        TBBUTTON button{};
        // The keys are found by position but their text is set by command id, so the id is read
        // first; a bar with a single button skips the second round.
        if (!SendMessageW(m_menuBar, TB_GETBUTTON, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&button)))
            continue;
        CJuxString caption;
        if (!GetSoftKeyCap(key, caption))
            caption = CJuxString(u"???");
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = caption;
        SendMessageW(m_menuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(button.idCommand),
                     reinterpret_cast<LPARAM>(&info));
    }
}

void CMenuBarWindow::OnPaint(HDC) {}
void CMenuBarWindow::OnWindowPosChanged(WINDOWPOS*) {}
void CMenuBarWindow::OnChangeWindowSize() {}
void CMenuBarWindow::OnDestroy() {}
void CMenuBarWindow::OnLangChange() { UpdateSoftKeys(); }

bool CMenuBarWindow::GetSoftKeyCap(int key, CJuxString& text)
{
    // Only this menu has captions here; a class with another menu overrides this, or its keys show
    // the placeholder.
    if (m_menuId != 137)
        return false;
    if (key == 0) {
        text = MsgText(210, u"Apply");
        return true;
    }
    if (key == 1) {
        text = MsgText(209, u"Cancel");
        return true;
    }
    return false;
}

// The null brush paints nothing, so a window that needs a background overrides this.
HBRUSH CMenuBarWindow::GetBkBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

void CMenuBarWindow::Show(bool show)
{
    if (m_menuBar)
        ShowWindow(m_menuBar, show ? SW_SHOW : SW_HIDE);
    // Hiding leaves the z-order alone, which also keeps the WM_WINDOWPOSCHANGED handler from
    // showing the bar again just after it was hidden.
    if (m_hwnd)
        SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : (SWP_HIDEWINDOW | SWP_NOZORDER)));
}

void CMenuBarWindow::PaintBuffered()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    POINT origin{0, 0};
    ClientToScreen(m_hwnd, &origin);
    POINT oldOrigin{};
    // Shifts the brush to the screen's origin: for a client area starting at screen (0, 26), the
    // pattern's row 26 falls on its top row. The old origin is put back before OnPaint draws.
    SetBrushOrgEx(memory, -origin.x, -origin.y, &oldOrigin);
    FillRect(memory, &client, GetBkBrush());
    SetBrushOrgEx(memory, oldOrigin.x, oldOrigin.y, nullptr);
    SetBkMode(memory, TRANSPARENT);
    OnPaint(memory);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_hwnd, &ps);
}

INT_PTR CMenuBarWindow::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        m_hwnd = reinterpret_cast<HWND>(wParam);
        OnInitDialog();
        return 1;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ACTIVATE:
        SHHandleWMActivate(m_hwnd, wParam, lParam, &m_activateInfo, 0);
        return 0;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(m_hwnd, wParam, lParam, &m_activateInfo);
        // The input panel was shown, hidden or changed, so the room left for the window may
        // differ.
        if (wParam == SPI_SETSIPINFO)
            OnChangeWindowSize();
        return 0;
    case WM_PAINT:
        PaintBuffered();
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, since PaintBuffered covers the whole client area; erasing
        // first would flicker.
        return 1;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Raising the window to the top brings its bar back; moves that keep the z-order leave the
        // bar as it is.
        if (pos && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP && m_menuBar)
            ShowWindow(m_menuBar, SW_SHOW);
        OnWindowPosChanged(pos);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        POINT origin{0, 0};
        ClientToScreen(control ? control : m_hwnd, &origin);
        SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
        SetBkMode(dc, TRANSPARENT);
        // For the colour messages a dialog procedure returns the brush directly, not through
        // DWLP_MSGRESULT. The origin set above uses the control's own position, so its background
        // continues the window's.
        return reinterpret_cast<INT_PTR>(GetBkBrush());
    }
    case WM_LANG_CHANGED:
        OnLangChange();
        return 0;
    default:
        return 0;
    }
}
