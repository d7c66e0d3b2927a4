// Geometry and painting of the list view.
#include <algorithm>

#include "CListView.h"

namespace jux::controls {

namespace {
// Unscaled; each use passes it through Scale.
constexpr int kPad = 2;
}

// Zero means that there is no header, and Paint relies on that. With a text height of 16 at scale
// 1 the bar is 16 + 4 + 2 = 22 high.
int CListView::HeaderHeight() const {
    if (View() != LVS_REPORT || (Style() & LVS_NOCOLUMNHEADER)) {
        return 0;
    }
    return TextHeight() + 2 * Scale(kPad) + Scale(2);
}

// A height measured by the parent wins in an owner-drawn report. Otherwise the tallest of text,
// small icon and check box decides: text of 14 and icons of 16 give 16 + 4 = 20 at scale 1.
int CListView::RowHeight() const {
    if (View() == LVS_REPORT && (Style() & LVS_OWNERDRAWFIXED) && m_ownerRowHeight > 0) {
        return m_ownerRowHeight;
    }
    int h = TextHeight();
    int cx, cy;
    if (m_small && ImageList_GetIconSize(m_small, &cx, &cy)) h = std::max(h, cy);
    if (m_exStyle & LVS_EX_CHECKBOXES) h = std::max(h, Scale(13));
    return h + 2 * Scale(kPad);
}

void CListView::MeasureOwnerRow() {
    if (!(Style() & LVS_OWNERDRAWFIXED)) {
        return;
    }
    // Cleared so that RowHeight below returns the height from the content, not the previous
    // measurement. The parent gets that as the default and may leave it alone.
    m_ownerRowHeight = 0;
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ODT_LISTVIEW;
    mi.CtlID = static_cast<UINT>(Id());
    mi.itemHeight = static_cast<UINT>(RowHeight());
    if (HWND parent = Parent()) {
        SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    }
    // At least 1, because RowHeight takes 0 as not yet measured.
    m_ownerRowHeight = std::max<int>(static_cast<int>(mi.itemHeight), 1);
}

// One cell holds the icon, two lines of text and three gaps. At scale 1, a 32 by 32 icon with a
// text height of 14 gives 72 by 32 + 28 + 6 = 66.
SIZE CListView::IconCell() const {
    int cx = Scale(32), cy = Scale(32);
    if (m_normal) ImageList_GetIconSize(m_normal, &cx, &cy);
    return SIZE{std::max<LONG>(cx + Scale(24), Scale(72)), cy + 2 * TextHeight() + 3 * Scale(kPad)};
}

// The part of the client area below the header. Layout, hit testing, scrolling and clipping all
// start from it, so they have to use the same rectangle.
RECT CListView::ViewArea() const {
    RECT client;
    GetClientRect(Hwnd(), &client);
    client.top += HeaderHeight();
    return client;
}

// At least one column even when the window is narrower than a cell, since ContentHeight and
// ItemRect divide by this.
int CListView::Columns() const {
    RECT a = ViewArea();
    return std::max(1, static_cast<int>((a.right - a.left) / std::max<LONG>(IconCell().cx, 1)));
}

int CListView::ContentHeight() const {
    if (RowView()) {
        return Count() * RowHeight();
    }
    // Rounds up so that a partly filled last row counts: 7 items in 3 columns make 3 rows.
    int rows = (Count() + Columns() - 1) / Columns();
    return rows * IconCell().cy;
}

// Client coordinates with the scroll offset already applied, so the result can lie outside the
// view. At row height 20, below a header of 22 and scrolled by 40, item 5 starts at 22 + 100 - 40
// = 82. The index is not checked.
RECT CListView::ItemRect(int i) const {
    RECT a = ViewArea();
    if (RowView()) {
        int h = RowHeight();
        int right = a.right;
        if (View() == LVS_REPORT && !m_columns.empty()) {
            int total = 0;
            for (const Column& c : m_columns) total += c.cx;
            // A report row is as wide as its columns together, but never narrower than the view.
            right = std::max<int>(total, a.right);
        }
        int top = a.top + i * h - m_scrollY;
        return RECT{0, top, right, top + h};
    }
    SIZE cell = IconCell();
    int cols = Columns();
    // Items fill each row from the left: with 3 columns, item 7 is in column 1 of row 2, counted
    // from 0.
    int x = (i % cols) * cell.cx;
    int y = a.top + (i / cols) * cell.cy - m_scrollY;
    return RECT{x, y, x + cell.cx, y + cell.cy};
}

// PaintRow draws the box here and HitTest tests against it, so the visible box and the one that
// reacts stay together.
RECT CListView::CheckRect(const RECT& row) const {
    int s = Scale(13);
    int top = (row.top + row.bottom - s) / 2;
    return RECT{row.left + Scale(kPad), top, row.left + Scale(kPad) + s, top + s};
}

// Goes through the same ItemRect that painting uses, so a hit matches what is on screen. The
// header and empty space give -1 with LVHT_NOWHERE; flags may be null.
int CListView::HitTest(POINT pt, UINT* flags) const {
    if (flags) *flags = LVHT_NOWHERE;
    RECT a = ViewArea();
    if (!PtInRect(&a, pt)) {
        return -1;
    }
    for (int i = 0; i < Count(); ++i) {
        RECT r = ItemRect(i);
        if (!PtInRect(&r, pt)) continue;
        if (flags) {
            *flags = LVHT_ONITEMLABEL;
            RECT box = CheckRect(r);
            InflateRect(&box, Scale(2), Scale(4));
            // Only the right edge is compared, so the whole height of the row counts from its left
            // end to just past the box: x below 17 at scale 1 for a row that starts at 0.
            if ((m_exStyle & LVS_EX_CHECKBOXES) && RowView() && pt.x < box.right) {
                *flags = LVHT_ONITEMSTATEICON;
            }
        }
        return i;
    }
    return -1;
}

void CListView::ScrollTo(int y) {
    RECT a = ViewArea();
    // Zero when the content is shorter than the view, so there is nothing to scroll.
    int maxY = std::max(0, ContentHeight() - static_cast<int>(a.bottom - a.top));
    y = std::clamp(y, 0, maxY);
    if (y != m_scrollY) {
        m_scrollY = y;
        UpdateScroll();
        Redraw();
    }
}

// Scrolls by the least amount needed: a row whose top is 20 above the view moves the content by
// 20, and a row already in full view moves nothing.
void CListView::EnsureVisible(int i) {
    if (!Valid(i)) {
        return;
    }
    RECT a = ViewArea();
    RECT r = ItemRect(i);
    if (r.top < a.top) {
        ScrollTo(m_scrollY - (a.top - r.top));
    } else if (r.bottom > a.bottom) {
        ScrollTo(m_scrollY + (r.bottom - a.bottom));
    }
}

void CListView::UpdateScroll() {
    RECT a = ViewArea();
    int page = std::max<int>(a.bottom - a.top, 0);
    int content = ContentHeight();
    // The content may have shrunk or the view grown since the offset was set. This comes before
    // the LVS_NOSCROLL return because the offset matters for layout even without a scroll bar.
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, content - page));
    if (Style() & LVS_NOSCROLL) {
        return;
    }
    bool need = content > page && page > 0;
    bool shown = Style() & WS_VSCROLL;
    // Showing or hiding the bar changes the client area, so it is done only when the state really
    // changes.
    if (need != shown) {
        ShowScrollBar(Hwnd(), SB_VERT, need);
    }
    if (need) {
        // The maximum is inclusive, and the bar stops at maximum - page + 1. With a content of 500
        // and a page of 200 that is 499 - 200 + 1 = 300, the same limit that ScrollTo uses.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, content - 1, static_cast<UINT>(page), m_scrollY, 0};
        SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
    }
}

// The image is tiled from the corner of the area and takes no account of the scroll offset, so it
// stays still while the items move. If its size cannot be read, the plain colour is used.
void CListView::PaintBackground(HDC dc, const RECT& area) {
    if (m_bkImage) {
        BITMAP bm{};
        GetObjectW(m_bkImage, sizeof bm, &bm);
        int h = std::abs(bm.bmHeight);
        if (bm.bmWidth > 0 && h > 0) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, m_bkImage);
            for (int y = area.top; y < area.bottom; y += h) {
                for (int x = area.left; x < area.right; x += bm.bmWidth) {
                    BitBlt(dc, x, y, bm.bmWidth, h, mem, 0, 0, SRCCOPY);
                }
            }
            // The bitmap is taken out of the DC before the DC goes, and it is kept for the next
            // paint.
            SelectObject(mem, old);
            DeleteDC(mem);
            return;
        }
    }
    COLORREF bk = m_bkColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bkColor;
    // CLR_NONE asks for no background, but the window colour is painted so that old pixels do not
    // show through.
    if (bk == CLR_NONE) {
        bk = GetSysColor(COLOR_WINDOW);
    }
    HBRUSH brush = CreateSolidBrush(bk);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

void CListView::PaintHeader(HDC dc, const RECT& client) {
    RECT bar{client.left, client.top, client.right, client.top + HeaderHeight()};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    int x = 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const Column& c : m_columns) {
        RECT r{x, bar.top, x + c.cx, bar.bottom};
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        RECT t = r;
        InflateRect(&t, -Scale(4), 0);
        UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        // Left alignment has no bit of its own, so it is what remains after the other two tests.
        fmt |= (c.fmt & LVCFMT_RIGHT) ? DT_RIGHT : (c.fmt & LVCFMT_CENTER) ? DT_CENTER : DT_LEFT;
        DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &t, fmt);
        x += c.cx;
    }
    // Continues the bar to the right edge when the columns do not fill it.
    if (x < bar.right) {
        RECT rest{x, bar.top, bar.right, bar.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
}

void CListView::PaintCheck(HDC dc, const RECT& box, bool checked) {
    RECT b = box;
    FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (!checked) {
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(2)), GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    int w = b.right - b.left;
    // The tick scales with the box: for a width of 13 the points are (2, 6), (5, 9) and (10, 3)
    // from its corner.
    POINT pts[3] = {{b.left + w * 2 / 10, b.top + w / 2},
                    {b.left + w * 4 / 10, b.top + w * 7 / 10},
                    {b.left + w * 8 / 10, b.top + w * 25 / 100}};
    Polyline(dc, pts, 3);
    // GDI does not delete a pen that is still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The parent draws the row while SendMessageW runs and may change the list meanwhile, so the item
// reference must not be used after the call.
void CListView::OwnerDraw(HDC dc, int i, const RECT& row) {
    const Item& it = m_items[static_cast<size_t>(i)];
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_LISTVIEW;
    di.CtlID = static_cast<UINT>(Id());
    di.itemID = static_cast<UINT>(i);
    di.itemAction = ODA_DRAWENTIRE;
    if (it.state & LVIS_SELECTED) di.itemState |= ODS_SELECTED;
    if ((it.state & LVIS_FOCUSED) && GetFocus() == Hwnd()) di.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(Hwnd())) di.itemState |= ODS_DISABLED;
    di.hwndItem = Hwnd();
    di.hDC = dc;
    di.rcItem = row;
    di.itemData = static_cast<ULONG_PTR>(it.param);
    if (HWND parent = Parent()) {
        SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    }
}

// Works from left to right, with x as the next free place: indent, check box or state image, small
// icon, label, then the other columns. The index must be valid and the item must have at least its
// first text.
void CListView::PaintRow(HDC dc, int i, const RECT& row) {
    const Item& it = m_items[static_cast<size_t>(i)];
    int pad = Scale(kPad);
    bool selected = (it.state & LVIS_SELECTED) != 0;
    int x = row.left + pad + it.indent * Scale(16);
    if (m_exStyle & LVS_EX_CHECKBOXES) {
        RECT box = CheckRect(row);
        // Bits 12 to 15 of the state hold a one-based image index, where 2 means checked: 0x2000
        // >> 12 = 2.
        PaintCheck(dc, box, ((it.state & LVIS_STATEIMAGEMASK) >> 12) == 2);
        // Set from the box, which ignores the indent, so rows with check boxes are not indented.
        x = box.right + pad;
    } else if (m_state && ((it.state & LVIS_STATEIMAGEMASK) >> 12) > 0) {
        int cx, cy;
        ImageList_GetIconSize(m_state, &cx, &cy);
        // The index in the state counts from 1 and the image list from 0.
        ImageList_Draw(m_state, static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12) - 1, dc, x,
                       (row.top + row.bottom - cy) / 2, ILD_TRANSPARENT);
        x += cx + pad;
    }
    int firstRight = View() == LVS_REPORT && !m_columns.empty() ? m_columns[0].cx : row.right;
    int iconRight = x;
    if (m_small) {
        int cx, cy;
        ImageList_GetIconSize(m_small, &cx, &cy);
        if (it.image >= 0) {
            ImageList_Draw(m_small, it.image, dc, x, (row.top + row.bottom - cy) / 2, ILD_TRANSPARENT);
        }
        // The icon's room is kept even when the item has no image, so that the labels line up.
        iconRight = x + cx + pad;
    }
    // Highlight: the whole row with full-row selection, else the label.
    if (selected) {
        RECT hl = (m_exStyle & LVS_EX_FULLROWSELECT) || View() != LVS_REPORT ? RECT{iconRight, row.top, row.right, row.bottom}
                                                                              : RECT{iconRight, row.top, firstRight, row.bottom};
        // Outside report view the highlight shrinks to the label with a pad on each side, even
        // with full-row selection.
        if (View() != LVS_REPORT) {
            SIZE sz{};
            GetTextExtentPoint32W(dc, it.texts[0].c_str(), static_cast<int>(it.texts[0].size()), &sz);
            hl.right = std::min<LONG>(row.right, iconRight + sz.cx + 2 * pad);
        }
        FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    auto textColor = [&](bool inHighlight) {
        SetTextColor(dc, GetSysColor(inHighlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    };
    RECT t{iconRight + pad, row.top, firstRight - pad, row.bottom};
    textColor(selected);
    DrawTextW(dc, it.texts[0].c_str(), static_cast<int>(it.texts[0].size()), &t,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (View() == LVS_REPORT) {
        int cx = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            int w = m_columns[c].cx;
            // Column 0 is the label drawn above. An item with fewer texts than columns leaves the
            // remaining cells blank, but cx still advances past them.
            if (c > 0 && c < it.texts.size()) {
                RECT s{cx + Scale(4), row.top, cx + w - Scale(4), row.bottom};
                UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
                fmt |= (m_columns[c].fmt & LVCFMT_RIGHT) ? DT_RIGHT : (m_columns[c].fmt & LVCFMT_CENTER) ? DT_CENTER : DT_LEFT;
                // The highlight reaches these columns only with full-row selection; otherwise
                // light text would stand on the normal background.
                textColor(selected && (m_exStyle & LVS_EX_FULLROWSELECT));
                DrawTextW(dc, it.texts[c].c_str(), static_cast<int>(it.texts[c].size()), &s, fmt);
            }
            cx += w;
        }
        if (m_exStyle & LVS_EX_GRIDLINES) {
            // Uses the row's own last pixel line, so the next row does not paint over it.
            RECT line{row.left, row.bottom - 1, row.right, row.bottom};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
    if ((it.state & LVIS_FOCUSED) && GetFocus() == Hwnd() && !selected) {
        RECT f = row;
        DrawFocusRect(dc, &f);
    }
}

void CListView::PaintIconItem(HDC dc, int i, const RECT& cell) {
    const Item& it = m_items[static_cast<size_t>(i)];
    int cx = Scale(32), cy = Scale(32);
    if (m_normal) ImageList_GetIconSize(m_normal, &cx, &cy);
    int pad = Scale(kPad);
    bool selected = it.state & LVIS_SELECTED;
    if (m_normal && it.image >= 0) {
        ImageList_Draw(m_normal, it.image, dc, (cell.left + cell.right - cx) / 2, cell.top + pad,
                       selected ? ILD_SELECTED : ILD_TRANSPARENT);
    }
    RECT t{cell.left + pad, cell.top + cy + 2 * pad, cell.right - pad, cell.bottom - pad};
    // DT_CALCRECT only measures and changes the rectangle, so it works on a copy; t is still
    // needed for the real drawing.
    RECT calc = t;
    DrawTextW(dc, it.texts[0].c_str(), static_cast<int>(it.texts[0].size()), &calc,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    calc.bottom = std::min(calc.bottom, t.bottom);
    // Taken before calc.left is overwritten. In a cell 72 wide with text 40 wide and a pad of 2,
    // the highlight runs from 14 to 58.
    int w = calc.right - calc.left;
    calc.left = (t.left + t.right - w) / 2 - pad;
    calc.right = calc.left + w + 2 * pad;
    if (selected) {
        FillRect(dc, &calc, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, it.texts[0].c_str(), static_cast<int>(it.texts[0].size()), &t,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CListView::Paint(HDC dc, const RECT& client) {
    RECT area = ViewArea();
    PaintBackground(dc, client);
    if (HeaderHeight() > 0) {
        PaintHeader(dc, client);
    }
    // Set only after the header is drawn, which it would cut off. From here on, a row scrolled
    // halfway out cannot paint over the header.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    bool owner = View() == LVS_REPORT && (Style() & LVS_OWNERDRAWFIXED);
    for (int i = 0; i < Count(); ++i) {
        RECT r = ItemRect(i);
        // Rows entirely outside the view are skipped, which also spares the parent their
        // WM_DRAWITEM.
        if (r.bottom <= area.top || r.top >= area.bottom) continue;
        if (owner) {
            OwnerDraw(dc, i, r);
        } else if (RowView()) {
            PaintRow(dc, i, r);
        } else {
            PaintIconItem(dc, i, r);
        }
        // The parent's WM_DRAWITEM handler may have destroyed the window or removed items, so both
        // are checked again after each item.
        if (!IsWindow(Hwnd()) || i >= Count()) break;
    }
}

}  // namespace jux::controls
