/*
 * Lays out a smilies bar and two optional buttons in one strip and turns their messages into calls
 * on the message window. Measure works out the places from the client area and the settings;
 * OnCreate uses them to make the children and Layout to move them later. The strip keeps no focus
 * itself but hands it to one of its parts, and characters typed there go on to the owner.
 */
#include "CMsgToolbar.h"

#include "AppBackground.h"
#include "CImageButton.h"
#include "CMessageWindow.h"
#include "CMsgWindowSettings.h"
#include "CSmiliesBar.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"
#include "SkinImages.h"

CMsgToolbar::CMsgToolbar(CMessageWindow* owner, const RECT& rect)
    : CWnd(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), owner->GetHwnd()), m_owner(owner)
{
    Create(0x10010000, rect);
}

CMsgToolbar::~CMsgToolbar()
{
    // reset() empties the pointer before it deletes the bar, so a Layout or WM_SETFOCUS that
    // arrives during the teardown finds null and stops.
    m_smiliesBar.reset();
    m_smiliesButton.reset();
    m_sendButton.reset();
}

CMsgToolbar::Places CMsgToolbar::Measure() const
{
    RECT r{};
    GetClientRect(m_hWnd, &r);
    r.bottom += 1;
    const ToolbarOptions& options = m_owner->GetSettings()->toolbar;
    Places places{};
    places.showSmilies = options.showSmiliesButton != 0;
    places.showSend = options.showSendButton != 0;
    const int button = MsgMetrics::X(40);
    // Neighbours overlap by X(1). With a width of 240 and a scale of 1, step is 39 and both
    // buttons take 78: the bar covers 0 to 162, smilies 161 to 201 and send 200 to 240. With one
    // button the bar ends at 201.
    const int step = button - MsgMetrics::X(1);
    const int taken = (places.showSmilies ? step : 0) + (places.showSend ? step : 0);
    places.bar = RECT{r.left, r.top, r.right - taken, r.bottom};
    int x = places.bar.right;
    if (places.showSmilies) {
        places.smilies = RECT{x - MsgMetrics::X(1), r.top, x - MsgMetrics::X(1) + button, r.bottom};
        x = places.smilies.right;
    }
    if (places.showSend)
        places.send = RECT{x - MsgMetrics::X(1), r.top, x - MsgMetrics::X(1) + button, r.bottom};
    return places;
}

void CMsgToolbar::OnCreate()
{
    Places places = Measure();
    m_smiliesBar = std::make_unique<CSmiliesBar>(m_hWnd, places.bar);
    // Both buttons are made even when the settings hide them, so Layout can show them later
    // without creating anything. A hidden one starts with an empty rectangle.
    m_smiliesButton = std::make_unique<CImageButton>(m_hWnd, SkinImage::Smileys, places.smilies);
    m_sendButton = std::make_unique<CImageButton>(m_hWnd, SkinImage::MessageSend, places.send);
    m_smiliesButton->Show(places.showSmilies ? 1 : 0);
    m_sendButton->Show(places.showSend ? 1 : 0);
}

void CMsgToolbar::Layout()
{
    if (!m_smiliesBar)
        return;
    Places places = Measure();
    m_smiliesBar->MoveAndResize(places.bar);
    if (places.showSmilies)
        m_smiliesButton->MoveAndResize(places.smilies);
    m_smiliesButton->Show(places.showSmilies ? 1 : 0);
    if (places.showSend)
        m_sendButton->MoveAndResize(places.send);
    m_sendButton->Show(places.showSend ? 1 : 0);
}

void CMsgToolbar::OnWindowPosChanged(WINDOWPOS*) { Layout(); }

HBRUSH CMsgToolbar::GetBkBrush() { return GetAppBackgroundBrush(); }

void CMsgToolbar::MoveFocus(bool backwards)
{
    HWND parts[3] = {*m_smiliesBar, *m_smiliesButton, *m_sendButton};
    HWND focus = GetFocus();
    // -1 means that no part has the focus: forwards then starts at the bar, backwards leaves the
    // strip at once. From the bar with the smilies button hidden, forwards skips index 1 and
    // reaches send; past either end the owner's next tab stop is used.
    int at = -1;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == focus)
            at = i;
    }
    for (int i = at + (backwards ? -1 : 1); i >= 0 && i < 3; i += backwards ? -1 : 1) {
        if (IsWindowVisible(parts[i])) {
            SetFocus(parts[i]);
            return;
        }
    }
    HWND next = GetNextDlgTabItem(m_owner->GetHwnd(), m_hWnd, backwards ? TRUE : FALSE);
    if (next && next != m_hWnd)
        SetFocus(next);
}

LRESULT CMsgToolbar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS: {
        if (!m_smiliesBar)
            break;
        // wParam is the window that lost the focus. Coming from the tab stop before the strip, the
        // focus enters at the bar; otherwise it enters at the last visible part, as when moving
        // backwards.
        HWND from = reinterpret_cast<HWND>(wParam);
        HWND before = GetNextDlgTabItem(m_owner->GetHwnd(), m_hWnd, TRUE);
        if (from && from == before) {
            SetFocus(*m_smiliesBar);
        } else if (IsWindowVisible(*m_sendButton)) {
            SetFocus(*m_sendButton);
        } else if (IsWindowVisible(*m_smiliesButton)) {
            SetFocus(*m_smiliesButton);
        } else {
            SetFocus(*m_smiliesBar);
        }
        return 0;
    }
    case WM_NEXTDLGCTL:
        // With lParam 0, wParam gives the direction, nonzero meaning backwards. The form that
        // carries a window handle is ignored.
        if (lParam == 0)
            MoveFocus(wParam != 0);
        return 0;
    case WM_CHAR:
        if (wParam == u'\t' || wParam == u'\r')
            return 0;
        return SendMessageW(m_owner->GetHwnd(), WM_CHAR, wParam, lParam);
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && LOWORD(wParam) == IMAGE_BUTTON_CLICK) {
            // Both buttons send the same click code, so the handle in lParam tells them apart.
            HWND button = reinterpret_cast<HWND>(lParam);
            if (m_smiliesButton && button == *m_smiliesButton)
                m_owner->ShowSmilies();
            else if (m_sendButton && button == *m_sendButton)
                m_owner->Send();
            return 0;
        }
        break;
    case WM_SMILEY_CHOSEN:
        // InsertSmiley also moves the focus to the page, so the user can type on.
        m_owner->InsertSmiley(static_cast<int>(wParam));
        return 0;
    case WM_SMILIES_CHANGED:
        if (m_smiliesBar)
            SendMessageW(*m_smiliesBar, WM_SMILIES_CHANGED, wParam, lParam);
        return 0;
    default:
        break;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}
