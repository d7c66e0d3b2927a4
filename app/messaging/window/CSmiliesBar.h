// The left part of the message window's toolbar: a row of animated smileys
// of the current set, at first its first ones, then, newest first, those
// chosen in the picker. A tap or Enter on one sends WM_SMILEY_CHOSEN with
// its index to the parent.
//
// GUI thread only. The bar owns its smiley windows; the animation manager's
// thread repaints them, and the bar blanks them while it rearranges them.
#pragma once

#include <deque>

#include "CWnd.h"

class CAnimatedImageWnd;

class CSmiliesBar : public CWnd {
public:
    CSmiliesBar(HWND parent, const RECT& rect);
    ~CSmiliesBar() override;

    void AddRecent(int index);
    void Fill();
    void Trim();
    void Clear();

    // State, for the owner and the tests.
    int GetCount() const { return static_cast<int>(m_windows.size()); }
    int GetSmileyAt(int position) const;
    int GetSelected() const { return m_selected; }
    bool NeedsFill() const { return m_needFill != 0; }
    HWND GetWindowAt(int position) const;

protected:
    void OnPaint(CJuxDrawContext* context) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;

private:
    int CellWidth(int smiley) const;
    int CellX(int position) const;
    void PlaceWindows();
    void Select(int position);
    void Choose(int position);
    LRESULT OnKey(WPARAM key);

    std::deque<CAnimatedImageWnd*> m_windows;
    int m_selected = -1;
    int m_needFill = 1;
};
