/*
 * Ties a child window to the animation group of its smiley and paints that group's current frame.
 * StartAnimation gets the group from the manager and ends the blank state; from then on the ticker
 * invalidates the window and each paint draws the frame the group holds at that moment.
 * StopAnimation leaves the group again and may run more than once, as both OnDestroy and the
 * destructor call it.
 */
#include "CAnimatedImageWnd.h"

#include "AnimationGroup.h"
#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CSmileySet.h"

namespace {

CSmileySet* CurrentSet()
{
    if (CAnimationManager* manager = CAnimationManager::Instance())
        return manager->GetSmileySet();
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    return appearance ? appearance->GetSmileySet() : nullptr;
}

}  // namespace

CAnimatedImageWnd::CAnimatedImageWnd(HINSTANCE instance, HWND parent, int smileyIndex)
    : CWnd(instance, parent), m_smileyIndex(smileyIndex)
{
    // Without a set, or with an index outside it, the window stays 0 by 0.
    RECT rect{0, 0, 0, 0};
    CSmileySet* set = CurrentSet();
    if (set && smileyIndex >= 0 && smileyIndex < set->Count()) {
        rect.right = set->At(smileyIndex)->GetWidth();
        rect.bottom = set->At(smileyIndex)->GetHeight();
    }
    Create(WS_VISIBLE, rect);
}

CAnimatedImageWnd::~CAnimatedImageWnd()
{
    StopAnimation();
}

void CAnimatedImageWnd::StartAnimation()
{
    // A second call only ends the blank state; registering again would put the window in the
    // group's list twice.
    if (!m_registered) {
        if (CAnimationManager* manager = CAnimationManager::Instance()) {
            m_group = manager->AddWindow(this);
            m_registered = 1;
        }
    }
    m_blank.store(false);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CAnimatedImageWnd::StopAnimation()
{
    if (m_registered) {
        // With the manager gone its groups are deleted too, so only the window's own pointer is
        // left to clear.
        if (CAnimationManager* manager = CAnimationManager::Instance())
            manager->RemoveWindow(this);
    }
    m_group = nullptr;
    m_registered = 0;
}

void CAnimatedImageWnd::Blank()
{
    m_blank.store(true);
}

void CAnimatedImageWnd::Place(int x, int y)
{
    if (x == m_place.x && y == m_place.y)
        return;
    // Only Place updates m_place, which starts at (0, 0), so a move made by other means is not
    // noticed.
    m_place = POINT{x, y};
    Move(x, y);
}

void CAnimatedImageWnd::OnDestroy()
{
    StopAnimation();
    CWnd::OnDestroy();
}

void CAnimatedImageWnd::OnPaint(CJuxDrawContext* context)
{
    if (!m_group || IsBlank() || !m_group->smiley)
        return;
    CSmiley* smiley = m_group->smiley;
    CJuxLock guard(m_group->lock);
    const int frame = m_group->frame;
    HBITMAP bitmap = smiley->GetBitmap(frame);
    if (!bitmap)
        return;
    HDC source = CreateCompatibleDC(context->hdc);
    HGDIOBJ old = SelectObject(source, bitmap);
    TransparentBlt(context->hdc, 0, 0, smiley->GetWidth(), smiley->GetHeight(), source, 0, 0, smiley->GetWidth(),
                   smiley->GetHeight(), smiley->GetKeyColour(frame));
    SelectObject(source, old);
    DeleteDC(source);
}

LRESULT CAnimatedImageWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        // The casts to short keep negative coordinates: 0xFFFF becomes -1. With the window at (30,
        // 40), a press at (5, 6) reaches the parent as (35, 46).
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(m_hWnd, &point);
        ScreenToClient(m_hParent, &point);
        SendMessageW(m_hParent, WM_LBUTTONDOWN, wParam, MAKELPARAM(point.x, point.y));
        return 0;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}

HBRUSH CAnimatedImageWnd::GetBkBrush()
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    HBRUSH brush = appearance ? appearance->GetBackgroundBrush(0) : nullptr;
    // Without a skin, the parent's own background.
    if (!brush && m_hParent)
        brush = reinterpret_cast<HBRUSH>(GetClassLongW(m_hParent, GCL_HBRBACKGROUND));
    return brush ? brush : CWnd::GetBkBrush();
}
