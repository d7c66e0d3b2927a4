// A CWnd with a vertical scroll bar that follows WM_VSCROLL: line steps of the
// scroll step, page steps of the bar's page, thumb, top and bottom, from the
// stylus on the bar or from the owner; a notch of the mouse wheel moves three
// line steps. OnScroll runs after every change
// request; the position is already clamped then.
#pragma once

#include "CWnd.h"

class CScrollWnd : public CWnd {
public:
    CScrollWnd(HINSTANCE instance, HWND parent, int scrollStep);
    CScrollWnd(const CScrollWnd& other) = default;
    CScrollWnd& operator=(const CScrollWnd& other) = default;

    // CWnd::Create with WS_VSCROLL, WS_BORDER and WS_TABSTOP.
    int Create(DWORD style, const RECT& rect);

protected:
    void OnCreate() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnScroll();

    void SetScrollTic(int step) { m_scrollStep = step; }
    int GetScrollTic() const { return m_scrollStep; }
    void SetScrollInfo(int min, int max, int page);
    void SetScrollInfo(int min, int max, int page, int pos);
    // The platform clamps the position to min .. max - page + 1.
    void SetScrollPos(int pos);
    int GetScrollPos() const;
    int GetScrollPage() const;
    void GetScrollRange(int* min, int* max);
    int GetScrollMinRange() const;
    int GetScrollMaxRange() const;

    int m_scrollStep;

private:
    SCROLLINFO ReadBar(UINT mask) const;
    // Moves the position, then OnScroll and a repaint.
    void ScrollBy(int delta);
};
