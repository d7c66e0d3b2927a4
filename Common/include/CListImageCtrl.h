// A scrolling picker of equal cells in a grid that fills the window's width.
//
// The control lays the cells out, keeps one selected (arrow keys, taps,
// SetSelectImage), keeps it in view and frames it; what a cell shows is up to
// the subclass (RedrawImage, LayoutItem). It reports to its parent with
// WM_LISTIMAGE_SELCHANGE and WM_LISTIMAGE_ACTIVATE (JuxWindowMessages.h).
#pragma once

#include "CScrollWnd.h"
#include "JuxWindowMessages.h"

class CListImageCtrl : public CScrollWnd {
public:
    CListImageCtrl(HINSTANCE instance, HWND parent, int count, int cellWidth, int cellHeight, int hGap, int vGap);
    CListImageCtrl(const CListImageCtrl&) = delete;
    CListImageCtrl& operator=(const CListImageCtrl&) = delete;
    ~CListImageCtrl() override;

    int Create(DWORD style, const RECT& rect);
    int GetSelectImage() const { return m_selected; }
    // Selects `index` (out of range: cell 0), scrolls it into view, repaints.
    // No notification. Returns the selection.
    int SetSelectImage(int index);

protected:
    void OnCreate() override;
    void OnPaint(CJuxDrawContext* context) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnScroll() override;

    // Draws cell `index`; `cell` is in client coordinates.
    virtual void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context);
    // After a layout change or a scroll, for every cell.
    virtual void LayoutItem(int index, const RECT& cell);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }

private:
    int HitTest(int x, int y) const;
    bool GetImageRect(int index, RECT* rect) const;
    auto RectGetter() const {
        return [this](int index, RECT* rect) { return GetImageRect(index, rect); };
    }
    void SynchronizeSelectImage();
    void ReLayoutItems();
    void InitGrid();
    int NextForKey(UINT key) const;

    int m_count;
    int m_cellWidth;
    int m_cellHeight;
    int m_columns = 0;
    int m_rows = 0;
    int m_hGap;
    int m_vGap;
    int m_selected = -1;
    bool m_inLayout = false;
};
