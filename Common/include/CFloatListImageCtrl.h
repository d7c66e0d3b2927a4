// A scrolling picker of cells of differing sizes that flow left to right and
// wrap into rows; a row is as tall as its tallest cell. Selection, keys,
// taps and notifications as in CListImageCtrl; the subclass adds the cells
// (AddItem) and draws them (RedrawImage, LayoutItem).
#pragma once

#include "CJuxArray.h"
#include "CScrollWnd.h"
#include "JuxWindowMessages.h"

class CFloatListImageCtrl : public CScrollWnd {
public:
    CFloatListImageCtrl(HINSTANCE instance, HWND parent, int hGap, int vGap);
    CFloatListImageCtrl(const CFloatListImageCtrl&) = delete;
    CFloatListImageCtrl& operator=(const CFloatListImageCtrl&) = delete;
    ~CFloatListImageCtrl() override;

    int Create(DWORD style, const RECT& rect);
    int GetSelectImage() const { return m_selected; }
    // Selects `index` (out of range: cell 0), scrolls it into view, repaints.
    // No notification. Returns the selection.
    int SetSelectImage(int index);

protected:
    void OnPaint(CJuxDrawContext* context) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnScroll() override;

    virtual void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context);
    virtual void LayoutItem(int index, const RECT& cell);

    // Appends a cell to the flow; the view returns to the top.
    void AddItem(int width, int height);
    int GetCount() const { return m_cells.Count(); }
    int GetRowCount() const { return m_rowStarts.Count(); }

private:
    int HitTest(int x, int y) const;
    bool GetImageRect(int index, RECT* rect) const;
    auto RectGetter() const {
        return [this](int index, RECT* rect) { return GetImageRect(index, rect); };
    }
    void SynchronizeSelectImage();
    void ReLayoutItems();
    void RecalculateCells();
    void FlowWithRange(int pos);
    void Place(int index, int width, int height, int clientWidth);
    int RowOf(int index) const;
    int RowEnd(int row) const;
    int ClosestInRow(int row, int left) const;
    int NextForKey(UINT key) const;

    int m_hGap;
    int m_vGap;
    int m_selected = -1;
    CJuxArray<RECT> m_cells;      // content coordinates
    CJuxArray<int> m_rowStarts;   // first cell of each row
    CJuxArray<SIZE> m_sizes;      // each cell's own size, for re-flowing
    bool m_inLayout = false;
};
