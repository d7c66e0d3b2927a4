/*
 * Keeps one row of runs, ordered from left to right, and passes drawing, selection, copying, taps
 * and caret moves on to them. Runs are added first; AlignBottoms then gives the row its height.
 * The row stores no caret of its own: CursorRun finds the run that holds it by asking them in
 * turn. In a caret answer, -1 in both coordinates means no place, while after a move an x of -1
 * reports leaving to the left and a y of -1 leaving to the right.
 */
#include "CLayoutLine.h"

#include "CLayoutImage.h"

CLayoutLine::CLayoutLine(const RECT& rect, ILayoutHost* host) : CLayoutElement(host)
{
    m_rect = rect;
}

void CLayoutLine::AddRun(std::unique_ptr<CLayoutBox> run)
{
    m_runs.push_back(std::move(run));
}

void CLayoutLine::Draw(HDC& dc, int scroll)
{
    for (auto& run : m_runs)
        run->Draw(dc, scroll);
}

void CLayoutLine::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    // Runs in a row can differ in height, so a point anywhere inside the row counts as standing on
    // its last pixel row: with top 100 and bottom 120, y 103 becomes 119. Points above or below
    // stay as they are.
    auto clamp = [this](POINT p) {
        if (p.y >= m_rect.top && p.y < m_rect.bottom)
            p.y = m_rect.bottom - 1;
        return p;
    };
    const POINT a = clamp(from);
    const POINT b = clamp(to);
    for (auto& run : m_runs)
        run->SetSelection(a, b, dc);
}

void CLayoutLine::ClearSelection()
{
    for (auto& run : m_runs)
        run->ClearSelection();
}

void CLayoutLine::AppendSelectedText(std::u16string& buffer)
{
    for (auto& run : m_runs)
        run->AppendSelectedText(buffer);
}

bool CLayoutLine::OnTap(const POINT& pt)
{
    if (pt.y < m_rect.top || pt.y >= m_rect.bottom)
        return false;
    for (auto& run : m_runs)
        if (run->GetType() == 8 && run->OnTap(pt))
            return true;
    return false;
}

POINT& CLayoutLine::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    ResetCursor();
    if (m_runs.empty())
        return Answer(result, -1, -1);
    if (pt.y > m_rect.bottom)
        return m_runs.back()->HitTest(result, pt, dc);
    // Going from the right, the first run that starts at or before the point takes it, so a point
    // past the end of the row falls to the last run.
    for (size_t i = m_runs.size(); i-- > 0;)
        if (m_runs[i]->GetRect().left <= pt.x)
            return m_runs[i]->HitTest(result, pt, dc);
    const RECT& first = m_runs.front()->GetRect();
    return m_runs.front()->HitTest(result, POINT{first.left, first.top}, dc);
}

void CLayoutLine::ResetCursor()
{
    for (auto& run : m_runs)
        run->ResetCursor();
}

int CLayoutLine::CursorRun(HDC& dc)
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        POINT p;
        m_runs[i]->MoveCursor(p, LayoutMove::Current, dc);
        if (p.x != -1 && p.y != -1)
            return static_cast<int>(i);
    }
    return -1;
}

POINT& CLayoutLine::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_runs.empty())
        return Answer(result, -1, -1);
    if (move == LayoutMove::Home) {
        ResetCursor();
        const RECT& r = m_runs.front()->GetRect();
        return m_runs.front()->HitTest(result, POINT{r.left, r.bottom}, dc);
    }
    if (move == LayoutMove::End) {
        ResetCursor();
        const RECT& r = m_runs.back()->GetRect();
        return m_runs.back()->HitTest(result, POINT{r.right, r.bottom}, dc);
    }
    const int at = CursorRun(dc);
    if (at < 0)
        return Answer(result, -1, -1);
    CLayoutBox* run = m_runs[at].get();
    if (move != LayoutMove::Current && move != LayoutMove::Right && move != LayoutMove::Left)
        return run->MoveCursor(result, LayoutMove::Current, dc);
    // Kept because a failed move to the left overwrites the result, and the previous run still
    // needs the old y.
    POINT before;
    run->MoveCursor(before, LayoutMove::Current, dc);
    run->MoveCursor(result, move, dc);
    // The end of one run and the start of the next are the same caret place. The caret is
    // therefore set at the start of the next run and moved once more, or the user would have to
    // press the key twice there.
    if (move == LayoutMove::Right && result.y == -1 && at + 1 < static_cast<int>(m_runs.size())) {
        CLayoutBox* next = m_runs[at + 1].get();
        POINT p;
        next->HitTest(p, POINT{next->GetRect().left, -1}, dc);
        return next->MoveCursor(result, LayoutMove::Right, dc);
    }
    if (move == LayoutMove::Left && result.x == -1 && at > 0) {
        CLayoutBox* prev = m_runs[at - 1].get();
        POINT p;
        prev->HitTest(p, POINT{prev->GetRect().right, before.y}, dc);
        return prev->MoveCursor(result, LayoutMove::Left, dc);
    }
    return result;
}

int CLayoutLine::AlignBottoms()
{
    // Starting from the top gives a row without runs a height of zero.
    int bottom = m_rect.top;
    for (auto& run : m_runs)
        if (run->GetRect().bottom > bottom)
            bottom = run->GetRect().bottom;
    for (auto& run : m_runs)
        run->MoveY(bottom);
    m_rect.bottom = bottom;
    return bottom;
}

void CLayoutLine::MoveY(int bottom)
{
    for (auto& run : m_runs)
        run->MoveY(bottom);
    // The top must move before the bottom is overwritten, as the distance comes from the old
    // bottom.
    m_rect.top += bottom - m_rect.bottom;
    m_rect.bottom = bottom;
}

void CLayoutLine::ShiftY(int dy)
{
    for (auto& run : m_runs)
        run->ShiftY(dy);
    m_rect.top += dy;
    m_rect.bottom += dy;
}

bool CLayoutLine::SelectRange(int first, int last, HDC& dc)
{
    bool any = false;
    // The call stands before the || so that later runs are still told the range after one has
    // matched.
    for (auto& run : m_runs)
        any = run->SelectRange(first, last, dc) || any;
    return any;
}

void CLayoutLine::MoveImageWindows(int scroll)
{
    for (auto& run : m_runs)
        if (run->GetType() == 6)
            static_cast<CLayoutImage*>(run.get())->MoveWindowTo(scroll);
}
