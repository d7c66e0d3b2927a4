/*
 * Lays out a picture followed by two texts as runs, one for each line of a text, and handles their
 * drawing, selection, search and cursor. Layout measures the texts and PlaceText wraps them; the
 * first m_firstRuns runs belong to the first text, which decides their font and search offset.
 * Derived classes join in through hooks such as LayoutExtra, ExtraBottom and DrawExtra. Runs are
 * given pointers into the label's strings and width tables, so a new layout deletes them before it
 * measures.
 */
#include "CLayoutLabel.h"

#include <algorithm>

#include "CHostDC.h"
#include "ColorScheme.h"
#include "LayoutMetrics.h"
#include "TextSearch.h"

using namespace Layout;

CLayoutLabel::CLayoutLabel(int image, const WCHAR* first, const WCHAR* second, ILayoutHost* host)
    : CLayoutBlock(host),
      m_image(image),
      m_first(first ? reinterpret_cast<const char16_t*>(first) : u""),
      m_second(second ? reinterpret_cast<const char16_t*>(second) : u"")
{
}

int CLayoutLabel::X0() const
{
    return m_rect.left + ScaleX(5) + IconSize();
}

HFONT CLayoutLabel::FontOf(size_t run)
{
    return m_host->GetFont(static_cast<int>(run) < m_firstRuns ? LayoutFont::Name : LayoutFont::Time);
}

void CLayoutLabel::DeleteRuns()
{
    m_runs.clear();
    m_firstRuns = 0;
    m_cursorRun = -1;
}

void CLayoutLabel::ReleaseLayout()
{
    DeleteRuns();
    // The runs go before the width tables they were given pointers to. Swapping with empty vectors
    // gives up the memory, which clear() alone would keep.
    std::vector<std::unique_ptr<CLayoutTextRun>>().swap(m_runs);
    std::vector<int>().swap(m_firstWidths);
    std::vector<int>().swap(m_secondWidths);
}

// ---- Layout ----------------------------------------------------------------------

void CLayoutLabel::PlaceText(const std::u16string& text, const std::vector<int>& widths, int height, int& x,
                             int& lineTop, bool content, bool& firstLine)
{
    const WCHAR* units = reinterpret_cast<const WCHAR*>(text.c_str());
    const int n = static_cast<int>(text.size());
    int runStart = 0, runX = x;
    for (int i = 0; i < n;) {
        const int u = UnitsAt(units, i, n);
        const int advance = widths[i + u] - widths[i];
        // widths holds running totals, so a difference gives the width of one step, and UnitsAt
        // keeps units that belong together on one line. A break needs something already on the
        // line; the step that did not fit is then placed without another test, so even a line too
        // narrow for it moves on. From x = 10 with a right edge of 50 and steps of 15, two fit and
        // the third, ending at 55, opens a new line.
        if (x + advance > m_rect.right && (i > runStart || content)) {
            if (i > runStart)
                m_runs.push_back(std::make_unique<CLayoutTextRun>(RECT{runX, lineTop, x, lineTop + height}, units,
                                                                  runStart, i - runStart, m_host, widths.data()));
            lineTop += height;
            x = runX = X0();
            runStart = i;
            firstLine = false;
        }
        content = true;
        x += advance;
        i += u;
    }
    if (n > runStart)
        m_runs.push_back(std::make_unique<CLayoutTextRun>(RECT{runX, lineTop, x, lineTop + height}, units, runStart,
                                                          n - runStart, m_host, widths.data()));
}

void CLayoutLabel::ShiftY(int dy)
{
    OffsetRect(&m_rect, 0, dy);
    for (auto& run : m_runs)
        run->ShiftY(dy);
}

RECT& CLayoutLabel::Layout(RECT& rect)
{
    DeleteRuns();
    m_pictureSelected = 0;
    const int icon = IconSize();
    rect.bottom = rect.top + icon;
    m_rect = rect;
    bool firstLine = true;
    int x = X0();
    m_firstHeight = m_secondHeight = 0;
    const bool showFirst = ShowFirst();
    if ((showFirst && !m_first.empty()) || (ShowSecond() && !m_second.empty())) {
        CHostDC dc(m_host);
        int lineTop = m_rect.top;
        if (showFirst && !m_first.empty()) {
            CFontSelection font(dc.Get(), m_host->GetFont(LayoutFont::Name));
            m_firstWidths.assign(m_first.size() + 1, 0);
            const int hn = m_host->MeasureText(dc.Get(), LayoutFont::Name, reinterpret_cast<const WCHAR*>(m_first.c_str()),
                                               static_cast<int>(m_first.size()), m_firstWidths.data());
            // Centres a text that is lower than the icon: with an icon of 16 and a text of 12 it
            // starts 2 below the top.
            lineTop = hn < icon ? m_rect.top + (icon - hn) / 2 : m_rect.top;
            PlaceText(m_first, m_firstWidths, hn, x, lineTop, false, firstLine);
            m_firstHeight = hn;
        }
        m_firstRuns = static_cast<int>(m_runs.size());
        if (ShowSecond() && !m_second.empty()) {
            CFontSelection font(dc.Get(), m_host->GetFont(LayoutFont::Time));
            m_secondWidths.assign(m_second.size() + 1, 0);
            const int ht = m_host->MeasureText(dc.Get(), LayoutFont::Time, reinterpret_cast<const WCHAR*>(m_second.c_str()),
                                               static_cast<int>(m_second.size()), m_secondWidths.data());
            if (showFirst)
                x += Gap();
            // The second text stands on the bottom of the first one's last line if it is not
            // taller. A taller one starts at the top of that line if the first text has wrapped,
            // and is otherwise placed against the icon.
            if (m_firstRuns > 0 && m_firstHeight >= ht)
                lineTop = m_runs.back()->GetRect().bottom - ht;
            else if (m_firstRuns >= 2)
                lineTop = m_runs.back()->GetRect().top;
            else
                lineTop = ht < icon ? m_rect.top + (icon - ht) / 2 : m_rect.top;
            PlaceText(m_second, m_secondWidths, ht, x, lineTop, m_firstRuns > 0, firstLine);
            m_secondHeight = ht;
        }
    }
    // Must come before m_rect.right is narrowed, since CLayoutHeader tests against it whether its
    // colon fits.
    LayoutExtra();
    int bottom = m_rect.top + icon;
    if (!m_runs.empty())
        bottom = std::max(bottom, static_cast<int>(m_runs.back()->GetRect().bottom));
    m_rect.bottom = std::max(bottom, ExtraBottom());
    // A label whose texts did not wrap shrinks to their end; a wrapped one keeps the full width.
    if (firstLine)
        m_rect.right = TextEnd();
    rect = m_rect;
    return rect;
}

int CLayoutLabel::TextEnd()
{
    return m_runs.empty() ? m_rect.left + IconSize() : static_cast<int>(m_runs.back()->GetRect().right);
}

// ---- Drawing and selection ----------------------------------------------------------

void CLayoutLabel::Draw(HDC& dc, int scroll)
{
    const int icon = IconSize();
    m_host->DrawPicture(m_image, dc, RECT{m_rect.left, m_rect.top - scroll, m_rect.left + icon, m_rect.top + icon - scroll},
                        m_pictureSelected ? 128 : 255);
    const COLORREF old = SetTextColor(dc, TextColor());
    for (size_t i = 0; i < m_runs.size(); ++i) {
        CFontSelection font(dc, FontOf(i));
        m_runs[i]->Draw(dc, scroll);
    }
    DrawExtra(dc, scroll);
    SetTextColor(dc, old);
}

void CLayoutLabel::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    m_pictureSelected = 0;
    POINT u, l;
    OrderPoints(from, to, u, l);
    SelectExtra(u, l);
    if (!(u.y < m_rect.bottom && m_rect.top <= l.y)) {
        ClearSelection();
        return;
    }
    const int icon = IconSize();
    const int top = m_rect.top;
    // At 96 dpi this is (96 + 3) * 16 / 192 = 8 from the left edge.
    const int mid = m_rect.left + (g_HIDPI_LogPixelsX + 3) * 16 / 192;
    auto onIcon = [&](const POINT& p) { return top < p.y && p.y < top + icon; };
    if (u.y < top + icon) {
        const bool both = onIcon(u) && onIcon(l);
        // The icon is selected if the range starts above it and passes its bottom or reaches mid,
        // if both points lie at its height and span mid to X0, or if it starts at its height no
        // further right than mid and goes on below.
        m_pictureSelected = (u.y <= top && (l.y >= top + icon || l.x >= mid)) ||
                            (both && std::min(u.x, l.x) <= mid && std::max(u.x, l.x) >= X0()) ||
                            (onIcon(u) && l.y >= top + icon && u.x <= mid);
    }
    for (size_t i = 0; i < m_runs.size(); ++i) {
        CFontSelection font(dc, FontOf(i));
        m_runs[i]->SetSelection(from, to, dc);
    }
}

void CLayoutLabel::ClearSelection()
{
    m_pictureSelected = 0;
    for (auto& run : m_runs)
        run->ClearSelection();
}

void CLayoutLabel::AppendSelectedText(std::u16string& buffer)
{
    std::u16string selected;
    for (auto& run : m_runs)
        run->AppendSelectedText(selected);
    // A selected icon means that the label is copied from its beginning, so it starts a new
    // paragraph unless the buffer is empty.
    if (m_pictureSelected)
        buffer += buffer.empty() ? u" " : u"\r\n\r\n ";
    buffer += selected;
    AppendSelectedExtra(buffer);
}

// ---- Search --------------------------------------------------------------------

int CLayoutLabel::Find(const WCHAR* needle, const FindOptions& options, HDC& dc)
{
    const int len = needle ? static_cast<int>(std::char_traits<char16_t>::length(needle)) : 0;
    const std::u16string empty;
    const std::u16string& a = ShowFirst() ? m_first : empty;
    const std::u16string& b = ShowSecond() ? m_second : empty;
    const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    // Positions count through both texts as one, the second starting at na, and a hidden text
    // counts as empty. The search goes on one unit after the start of the last match.
    const int from = m_findPos + 1;
    int found = -1;
    if (from < na)
        found = FindText(reinterpret_cast<const WCHAR*>(a.c_str()), na, from, needle, len, options);
    if (found < 0 && na > 0 && nb > 0 && len > 1) {
        // Occurrences that begin in the first text and end in the second.
        const int pieceStart = std::max(std::max(0, na - (len - 1)), std::min(from, na));
        // At most len - 1 units from each side are needed. For "abcd" and "ef" with the needle
        // "de" the piece is "de" from position 3; 3 < 4 and 3 + 2 > 4, so the match at 3 crosses
        // the joint.
        std::u16string piece = a.substr(pieceStart) + b.substr(0, std::min(nb, len - 1));
        const int pn = static_cast<int>(piece.size());
        for (int p = FindText(reinterpret_cast<const WCHAR*>(piece.c_str()), pn, 0, needle, len, options); p >= 0;
             p = FindText(reinterpret_cast<const WCHAR*>(piece.c_str()), pn, p + 1, needle, len, options)) {
            if (pieceStart + p < na && pieceStart + p + len > na) {
                found = pieceStart + p;
                break;
            }
        }
    }
    if (found < 0 && nb > 0) {
        const int p = FindText(reinterpret_cast<const WCHAR*>(b.c_str()), nb, std::max(0, from - na), needle, len, options);
        if (p >= 0)
            found = na + p;
    }
    if (found < 0) {
        // Forgetting the position lets the next search begin at the start, which the wrapping
        // search of CLayoutDocument relies on.
        m_findPos = -1;
        return -1;
    }
    m_findPos = found;
    int top = -1;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        CFontSelection font(dc, FontOf(i));
        const bool first = static_cast<int>(i) < m_firstRuns;
        const int offset = first ? 0 : na;
        if (m_runs[i]->SelectRange(found - offset, found + len - 1 - offset, dc) && top < 0)
            top = m_runs[i]->GetRect().top;
    }
    return top >= 0 ? top : m_rect.top;
}

// ---- Keyboard cursor ------------------------------------------------------------

void CLayoutLabel::ResetCursor()
{
    for (auto& run : m_runs)
        run->ResetCursor();
    m_cursorRun = -1;
}

POINT& CLayoutLabel::HitRun(POINT& result, int run, const POINT& pt, HDC& dc)
{
    for (auto& r : m_runs)
        r->ResetCursor();
    m_cursorRun = run;
    CFontSelection font(dc, FontOf(run));
    const RECT& r = m_runs[run]->GetRect();
    // An x left of the run is moved to its edge, so Home can simply pass m_rect.left.
    return m_runs[run]->HitTest(result, POINT{std::max(static_cast<int>(r.left), static_cast<int>(pt.x)), pt.y}, dc);
}

POINT& CLayoutLabel::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    ResetCursor();
    if (m_runs.empty())
        return Answer(result, -1, -1);
    int run = 0;
    for (int i = static_cast<int>(m_runs.size()) - 1; i >= 0; --i)
        if (m_runs[i]->GetRect().top <= pt.y) {
            run = i;
            break;
        }
    // The second text may share a line with the end of the first. With runs from 20 to 60 and from
    // 65 to 95, x = 40 can first yield the second run and is then taken back to the first.
    if (run == m_firstRuns && run > 0 && m_runs[run]->GetRect().top < m_runs[run - 1]->GetRect().bottom &&
        pt.x < m_runs[run]->GetRect().left)
        --run;
    return HitRun(result, run, pt, dc);
}

int CLayoutLabel::LineOf(int run) const
{
    int line = 0;
    for (int i = 1; i <= run; ++i)
        if (!(i == m_firstRuns && m_runs[i]->GetRect().top < m_runs[i - 1]->GetRect().bottom))
            ++line;
    return line;
}

int CLayoutLabel::RunOfLine(int line, int x) const
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(m_runs.size()); ++i) {
        if (LineOf(i) != line)
            continue;
        // On a shared line the right run wins once x reaches its left edge. A line that does not
        // exist gives -1, so callers stay between 0 and the last line.
        if (found < 0 || m_runs[i]->GetRect().left <= x)
            found = i;
    }
    return found;
}

// A -1 in x tells the caller that the cursor left backwards, in y that it left forwards. The
// label's own cursor is dropped first, so that it does not remain behind.
POINT& CLayoutLabel::GiveUp(POINT& result, int x, int y)
{
    ResetCursor();
    return Answer(result, x, y);
}

POINT& CLayoutLabel::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_cursorRun < 0 || m_cursorRun >= static_cast<int>(m_runs.size()))
        return Answer(result, -1, -1);
    const int count = static_cast<int>(m_runs.size());
    CLayoutTextRun* run = m_runs[m_cursorRun].get();
    POINT at;
    {
        CFontSelection font(dc, FontOf(m_cursorRun));
        run->MoveCursor(at, LayoutMove::Current, dc);
    }
    const int line = LineOf(m_cursorRun);
    const int lastLine = LineOf(count - 1);
    switch (move) {
    case LayoutMove::Current:
        result = at;
        return result;
    case LayoutMove::Right:
    case LayoutMove::Left: {
        {
            CFontSelection font(dc, FontOf(m_cursorRun));
            run->MoveCursor(result, move, dc);
        }
        // With y = -1 a run reports that the cursor passed its end. The next run then takes it at
        // its start, and only after the last run does the cursor leave the label.
        if (move == LayoutMove::Right && result.y == -1) {
            if (m_cursorRun + 1 < count) {
                const RECT& r = m_runs[m_cursorRun + 1]->GetRect();
                return HitRun(result, m_cursorRun + 1, POINT{r.left, r.top}, dc);
            }
            return GiveUp(result, at.x, -1);
        }
        if (move == LayoutMove::Left && result.x == -1) {
            if (m_cursorRun > 0) {
                const RECT& r = m_runs[m_cursorRun - 1]->GetRect();
                return HitRun(result, m_cursorRun - 1, POINT{r.right, r.bottom}, dc);
            }
            return GiveUp(result, -1, at.y);
        }
        return result;
    }
    case LayoutMove::Up:
        if (line == 0)
            return GiveUp(result, -1, at.y);
        {
            const int target = RunOfLine(line - 1, at.x);
            return HitRun(result, target, POINT{at.x, m_runs[target]->GetRect().top}, dc);
        }
    case LayoutMove::Down: {
        if (line == lastLine)
            return GiveUp(result, at.x, -1);
        const int target = RunOfLine(line + 1, at.x);
        // To the right of the last run the line belongs to the message's body, so the cursor
        // leaves the label forwards; End on that line does the same.
        if (target == count - 1 && BodyContinuesLastLine() && at.x > m_runs[target]->GetRect().right)
            return GiveUp(result, at.x, -1);
        return HitRun(result, target, POINT{at.x, m_runs[target]->GetRect().top}, dc);
    }
    case LayoutMove::Home: {
        const int target = RunOfLine(line, m_rect.left);
        return HitRun(result, target, POINT{m_rect.left, m_runs[target]->GetRect().top}, dc);
    }
    case LayoutMove::End: {
        if (line == lastLine && BodyContinuesLastLine())
            return GiveUp(result, at.x, -1);
        const int target = RunOfLine(line, m_rect.right);
        return HitRun(result, target, POINT{m_rect.right, m_runs[target]->GetRect().top}, dc);
    }
    case LayoutMove::ItemStart:
        if (m_cursorRun == 0 && run->GetCursor() == -1)
            return GiveUp(result, -1, at.y);
        return HitRun(result, 0, POINT{m_runs[0]->GetRect().left, m_runs[0]->GetRect().top}, dc);
    // Other moves, NextItem among them, leave the label forwards.
    default:
        return GiveUp(result, at.x, -1);
    }
}
