// One line of a message body: its runs left to right, bottoms aligned. A
// point on the line is moved to its last pixel row before the runs see it,
// so a short run beside a tall smiley still counts as under the stylus.
#pragma once

#include <memory>
#include <vector>

#include "CLayoutBox.h"

class CLayoutLine : public CLayoutElement {
public:
    CLayoutLine(const RECT& rect, ILayoutHost* host);

    int GetType() const override { return 5; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    bool OnTap(const POINT& pt) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override;
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;

    // Moves every run's bottom to the largest; that becomes the line's bottom.
    int AlignBottoms();
    void MoveY(int bottom);
    // Moves the line and its runs down by dy, smiley windows left where they are.
    void ShiftY(int dy);
    bool SelectRange(int first, int last, HDC& dc);
    void MoveImageWindows(int scroll);

    void AddRun(std::unique_ptr<CLayoutBox> run);
    const std::vector<std::unique_ptr<CLayoutBox>>& GetRuns() const { return m_runs; }
    void SetRect(const RECT& rect) { m_rect = rect; }

private:
    // Index of the run holding the cursor, or -1.
    int CursorRun(HDC& dc);

    std::vector<std::unique_ptr<CLayoutBox>> m_runs;
};
