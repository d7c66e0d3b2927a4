/*
 * Draws a skin picture centred in its window and turns stylus and key input into one command for
 * the parent. OnMessage keeps the shared pressed flag, GetBkBrush reads it, and each change of it
 * invalidates the window so the next paint shows it. A stylus press is tracked by mouse capture, a
 * key press by the flag alone; both end in Click.
 */
#include "CImageButton.h"

#include "AppBackground.h"
#include "CAppearanceManager.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"

CImageButton::CImageButton(HWND parent, int picture, const RECT& rect)
    : CWnd(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), parent), m_picture(picture)
{
    Create(0x810000, rect);
}

CImageButton::~CImageButton() = default;

void CImageButton::OnPaint(CJuxDrawContext* context)
{
    HDC dc = context->hdc;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int w = MsgMetrics::IconWidth();
    const int h = MsgMetrics::IconHeight();
    // Centres the picture: in a client area 40 wide, a picture 16 wide starts at (0 + 40 - 16) / 2
    // = 12.
    const int left = (client.left + client.right - w) / 2;
    const int top = (client.top + client.bottom - h) / 2;
    if (CAppearanceManager* appearance = CAppearanceManager::Instance())
        appearance->DrawImage(static_cast<unsigned>(m_picture), dc, left, top, left + w, top + h, true, 255);
    if (GetFocus() == m_hWnd) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        // Right and bottom of a RECT lie just outside it, hence the - 1; the fifth point repeats
        // the first to close the frame.
        POINT frame[5] = {{client.left, client.top},
                          {client.right - 1, client.top},
                          {client.right - 1, client.bottom - 1},
                          {client.left, client.bottom - 1},
                          {client.left, client.top}};
        Polyline(dc, frame, 5);
        SelectObject(dc, old);
    }
}

HBRUSH CImageButton::GetBkBrush()
{
    // A press shows through the background alone, as OnPaint draws the same picture in both
    // states.
    return m_pressed ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetAppBackgroundBrush();
}

void CImageButton::SetPressed(bool pressed)
{
    // Stylus moves arrive in quick succession; this repaints only when the stylus crosses the
    // edge.
    if ((m_pressed != 0) == pressed)
        return;
    m_pressed = pressed ? 1 : 0;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CImageButton::Inside(LPARAM lParam) const
{
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // With the mouse captured, positions left of or above the window are negative, so the signed
    // macros are needed: -5 read unsigned would be 65531.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, p) != FALSE;
}

void CImageButton::Click()
{
    // Sent, not posted: the parent's handler has finished on return. Callers clear the pressed
    // state first and touch no member afterwards.
    SendMessageW(m_hParent, WM_COMMAND, MAKEWPARAM(IMAGE_BUTTON_CLICK, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CImageButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_GETDLGCODE:
        // Without this answer the dialog manager would use arrows and Tab itself and they would
        // not reach WM_KEYDOWN.
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RIGHT:
        case VK_DOWN:
        case VK_TAB:
            PostMessageW(m_hParent, WM_NEXTDLGCTL, 0, 0);
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        case VK_LEFT:
        case VK_UP:
            PostMessageW(m_hParent, WM_NEXTDLGCTL, 1, 0);
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        case VK_RETURN:
        case VK_SPACE:
            m_pressed = 1;
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        default:
            break;
        }
        break;
    case WM_KEYUP:
        if (m_pressed) {
            m_pressed = 0;
            InvalidateRect(m_hWnd, nullptr, FALSE);
            Click();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam != u' ' && wParam != u'\r' && wParam != u'\t')
            SendMessageW(m_hParent, WM_CHAR, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(m_hWnd);
        SetCapture(m_hWnd);
        m_pressed = 1;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // Pressed on the button, it looks pressed while the stylus is over it.
        if (GetCapture() == m_hWnd) {
            SetPressed(Inside(lParam));
            return 0;
        }
        break;
    case WM_LBUTTONUP: {
        // Only a press on the button clicks it, and only when released on it.
        if (GetCapture() != m_hWnd)
            return 0;
        const bool inside = Inside(lParam);
        // Releasing sends WM_CAPTURECHANGED at once, which already clears the pressed flag, so the
        // click is decided by the saved position.
        ReleaseCapture();
        SetPressed(false);
        if (inside)
            Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the press is dropped and the later button-up is
        // ignored.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd)
            SetPressed(false);
        break;
    default:
        break;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}
