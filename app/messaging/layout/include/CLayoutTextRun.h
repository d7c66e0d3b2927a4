// A run of plain text: draws its characters with the device context's font
// and colour, selects characters by their horizontal midpoints, and holds a
// cursor between characters. A surrogate pair counts as one character.
#pragma once

#include "CLayoutBox.h"

class CLayoutTextRun : public CLayoutBox {
public:
    CLayoutTextRun(const RECT& rect, const WCHAR* text, int start, int len, ILayoutHost* host, const int* widths);

    int GetType() const override { return 7; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override { m_cursor = -2; }
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    bool SelectRange(int first, int last, HDC& dc) override;

    bool HasSelection() const { return m_selLeft != m_selRight; }
    int GetSelFirst() const { return m_selFirst; }
    int GetSelLast() const { return m_selLast; }
    int GetSelLeft() const { return m_selLeft; }
    int GetSelRight() const { return m_selRight; }
    int GetCursor() const { return m_cursor; }

protected:
    // Draws units [from, to) of the run at x; colour -1 keeps the context's.
    void DrawPart(HDC dc, int from, int to, int x, int top, bool selected, int scroll);
    // Text colour of an unselected part (the context's by default).
    virtual COLORREF PlainColor(HDC dc) { return GetTextColor(dc); }
    // Underlines a drawn part (links only).
    virtual void Decorate(HDC dc, int left, int right, int bottom, COLORREF color) {}

private:
    // Selects the run's units [from, to) (relative); nothing when empty.
    void SelectUnits(int from, int to);
    // Midpoint of the character of relative units [i, j).
    int Mid(int i, int j) const { return m_rect.left + (W(i) + W(j)) / 2; }
    // First relative unit whose character's midpoint is greater than x.
    int FirstAfter(int x) const;
    // End of the relative characters whose midpoints are less than x.
    int EndBefore(int x) const;
    // Units the cursor may stand after (a trailing CR LF excluded).
    int Visible() const;

    int m_selFirst = -1;
    int m_selLast = -1;
    int m_selLeft = -1;
    int m_selRight = -1;
    int m_cursor = -2;
};
