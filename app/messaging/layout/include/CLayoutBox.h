// A run: a stretch of a text that its owner keeps (start and length in the
// owner's text). Widths come from the owner's cumulative widths of the whole
// text, measured once per layout; they stay valid until the owner's next
// layout, which replaces its runs.
#pragma once

#include "CLayoutElement.h"

class CLayoutBox : public CLayoutElement {
public:
    CLayoutBox(const RECT& rect, ILayoutHost* host, const WCHAR* text, int start, int len, const int* widths)
        : CLayoutElement(host), m_text(text), m_start(start), m_len(len), m_widths(widths)
    {
        m_rect = rect;
    }

    virtual void MoveY(int bottom)
    {
        m_rect.top += bottom - m_rect.bottom;
        m_rect.bottom = bottom;
    }
    virtual void MoveX(int left)
    {
        m_rect.right += left - m_rect.left;
        m_rect.left = left;
    }
    void ShiftY(int dy)
    {
        m_rect.top += dy;
        m_rect.bottom += dy;
    }
    // Selects the characters first..last (indices into the whole text) that
    // fall in the run; true when anything of the run was selected.
    virtual bool SelectRange(int first, int last, HDC& dc) = 0;

    int GetStart() const { return m_start; }
    int GetLength() const { return m_len; }

protected:
    // Width of the run's first i units.
    int W(int i) const { return m_widths ? m_widths[m_start + i] - m_widths[m_start] : 0; }

    const WCHAR* m_text;
    int m_start;
    int m_len;
    const int* m_widths;
};
