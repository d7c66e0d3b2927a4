// A dashed rule between the history part of a chat and the live part.
#pragma once

#include "CLayoutBlock.h"

// A log entry with a rectangle but no text, so selection, copying, search and the keyboard cursor
// find nothing in it.
class CLayoutSeparator : public CLayoutBlock {
public:
    explicit CLayoutSeparator(ILayoutHost* host) : CLayoutBlock(host) {}

    int GetType() const override { return 1; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT&, const POINT&, HDC&) override {}
    void ClearSelection() override {}
    void AppendSelectedText(std::u16string&) override {}
    POINT& HitTest(POINT& result, const POINT&, HDC&) override { return Answer(result, -1, -1); }
    void ResetCursor() override {}
    // Every move gets the answer of an element without the cursor, so the caret never rests here.
    POINT& MoveCursor(POINT& result, int, HDC&) override { return Answer(result, -1, -1); }
    RECT& Layout(RECT& rect) override;
    int Find(const WCHAR*, const FindOptions&, HDC&) override { return -1; }
    void ResetFind() override {}
    void AppendText(std::u16string&) override {}
    // No runs or child windows depend on the rectangle, so moving it is the whole shift.
    void ShiftY(int dy) override { OffsetRect(&m_rect, 0, dy); }
};
