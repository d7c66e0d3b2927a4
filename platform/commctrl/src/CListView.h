// The list view control: report (with or without header), list, small-icon
// and icon views; check boxes, full-row selection, owner-drawn fixed rows.
#pragma once

#include <string>
#include <vector>

#include "CControl.h"

namespace jux::controls {

class CListView : public CControl {
public:
    explicit CListView(HWND hwnd) : CControl(hwnd) {}
    ~CListView() override;
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    struct Item {
        std::vector<std::u16string> texts;  // [0] the label, then the sub-items
        int image = 0;
        UINT state = 0;
        LPARAM param = 0;
        int indent = 0;
    };
    struct Column {
        int fmt = LVCFMT_LEFT;
        int cx = 0;
        std::u16string text;
    };

    // Data (CListView.cpp)
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    int InsertItem(const LVITEMW* item);
    bool SetItem(const LVITEMW* item);
    bool GetItem(LVITEMW* item) const;
    bool DeleteItem(int i);
    void DeleteAll();
    // Changes the state bits in `mask` of item i, telling the parent.
    void ChangeState(int i, UINT state, UINT mask);
    int NextItem(int start, UINT flags) const;
    int FindItem(int start, const LVFINDINFOW* info) const;
    bool Sort(PFNLVCOMPARE compare, LPARAM param);
    int InsertColumn(int i, const LVCOLUMNW* col);
    bool SetColumn(int i, const LVCOLUMNW* col);
    bool GetColumn(int i, LVCOLUMNW* col) const;
    bool SetColumnWidth(int i, int cx);
    void SetBkImage(const LVBKIMAGEW* image);
    LRESULT NotifyItem(UINT code, int i, UINT newState, UINT oldState, UINT changed, POINT pt) const;
    bool NotifyKey(UINT vk) const;

    // Input (CListView.cpp)
    void OnTap(POINT pt, bool doubleTap);
    void OnKey(UINT vk);
    void SelectOnly(int i);
    void ToggleCheck(int i);

    // Geometry and painting (ListViewPaint.cpp)
    DWORD View() const { return Style() & LVS_TYPEMASK; }
    bool RowView() const { return View() != LVS_ICON; }
    int HeaderHeight() const;
    int RowHeight() const;
    SIZE IconCell() const;
    int Columns() const;  // icon view: cells a row
    int ContentHeight() const;
    RECT ItemRect(int i) const;  // client coordinates, scrolled
    RECT CheckRect(const RECT& row) const;
    RECT ViewArea() const;
    int HitTest(POINT pt, UINT* flags) const;
    void EnsureVisible(int i);
    void UpdateScroll();
    void ScrollTo(int y);
    void PaintBackground(HDC dc, const RECT& area);
    void PaintHeader(HDC dc, const RECT& client);
    void PaintRow(HDC dc, int i, const RECT& row);
    void PaintIconItem(HDC dc, int i, const RECT& cell);
    void PaintCheck(HDC dc, const RECT& box, bool checked);
    void OwnerDraw(HDC dc, int i, const RECT& row);
    void MeasureOwnerRow();

    std::vector<Item> m_items;
    std::vector<Column> m_columns;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_small = nullptr;
    HIMAGELIST m_state = nullptr;
    DWORD m_exStyle = 0;
    COLORREF m_bkColor = CLR_DEFAULT;
    HBITMAP m_bkImage = nullptr;
    int m_scrollY = 0;
    int m_ownerRowHeight = 0;
    int m_anchor = -1;  // where the stylus went down
};

}  // namespace jux::controls
