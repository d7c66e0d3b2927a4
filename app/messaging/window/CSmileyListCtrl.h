// The smiley picker's lists: every smiley of the current set as an animated
// window, in a grid of equal cells (CSmileyListCtrl) or, in compact mode, in
// a flow of cells each the size of its smiley (CSmileyFloatListCtrl). Each
// owns its smiley windows. GUI thread only.
#pragma once

#include "CFloatListImageCtrl.h"
#include "CJuxArray.h"
#include "CListImageCtrl.h"

class CAnimatedImageWnd;

class CSmileyListCtrl : public CListImageCtrl {
public:
    CSmileyListCtrl(HWND parent, int count, int cellWidth, int cellHeight);
    ~CSmileyListCtrl() override;
    int GetWindowCount() const { return m_windows.Count(); }
    HWND GetSmileyWindow(int index) const;

protected:
    void OnCreate() override;
    void LayoutItem(int index, const RECT& cell) override;
    HBRUSH GetBkBrush() override;

private:
    CJuxArray<CAnimatedImageWnd*> m_windows;
};

class CSmileyFloatListCtrl : public CFloatListImageCtrl {
public:
    explicit CSmileyFloatListCtrl(HWND parent);
    ~CSmileyFloatListCtrl() override;
    int GetWindowCount() const { return m_windows.Count(); }
    HWND GetSmileyWindow(int index) const;

protected:
    void OnCreate() override;
    void LayoutItem(int index, const RECT& cell) override;
    HBRUSH GetBkBrush() override;

private:
    CJuxArray<CAnimatedImageWnd*> m_windows;
};
