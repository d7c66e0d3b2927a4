/*
 * Splits a message text into text, link and smiley tokens, wraps them into lines and handles
 * drawing, search and the caret on those lines. Tokenize runs at construction, and its tokens
 * cover the text without gaps; Layout then measures the text and builds the lines, which must
 * exist before anything is drawn. Runs point into m_text, m_widths and the smiley windows, so
 * lines have to go before any of these change. Windows are made only when MoveImageWindows is
 * first called after a layout. A caret move that leaves the text answers with an x of -1 towards
 * the start and a y of -1 towards the end.
 */
#include "CLayoutMessageText.h"

#include <algorithm>
#include <bitset>

#include "CAnimatedImageWnd.h"
#include "CHostDC.h"
#include "CLayoutHeader.h"
#include "CLayoutImage.h"
#include "CLayoutLinkRun.h"
#include "CLayoutTextRun.h"
#include "CSmileySet.h"
#include "ColorScheme.h"
#include "LayoutMetrics.h"
#include "TextSearch.h"

using namespace Layout;

// One unit of word wrap: a character (a surrogate pair is one) or a smiley.
struct CLayoutMessageText::Item {
    // Position of the first code unit in m_text.
    int unit;
    int units;
    // Index into m_tokens; a run never mixes items of different tokens.
    int token;
    int width;
    int height;  // smileys only
    bool smiley;
    bool space;
    bool lineFeed;
};

CLayoutMessageText::CLayoutMessageText(const WCHAR* text, CLayoutHeader* header, ILayoutHost* host, bool noSmileys)
    : CLayoutBlock(host), m_text(text ? reinterpret_cast<const char16_t*>(text) : u""), m_header(header)
{
    // This comes before Tokenize because token positions count units of the normalised text.
    NormalizeLineBreaks(m_text);
    CSmileySet* set = noSmileys ? nullptr : m_host->GetSmileys();
    // Zero turns smileys off for good, since SetMaxSmileys can only lower the allowance.
    m_allowance = set && set->Count() > 0 ? m_host->GetOptions().maxSmileys : 0;
    if (m_allowance < 0)
        m_allowance = 0;
    Tokenize();
}

CLayoutMessageText::~CLayoutMessageText()
{
    // The picture runs in the lines point at the windows, so the lines go first.
    m_lines.clear();
    m_windows.clear();
}

void CLayoutMessageText::NormalizeLineBreaks(std::u16string& text)
{
    // Line breaks at the end are dropped, so they add no empty lines below the message.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.pop_back();
    std::u16string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // What came before is judged on the output: the CR of a swapped
        // LF CR already ends a pair.
        if (c == u'\n' && (out.empty() || out.back() != u'\r')) {
            // LF CR counts as one break: "a LF CR b" and "a LF b" both become "a CR LF b". A CR
            // without an LF beside it is kept as it is.
            if (i + 1 < text.size() && text[i + 1] == u'\r')
                ++i;
            out += u"\r\n";
            continue;
        }
        out += c;
    }
    text.swap(out);
}

// ---- Splitting ---------------------------------------------------------------

bool CLayoutMessageText::Overlaps(int first, int length) const
{
    // Ranges that only touch don't overlap: a token at 2 with length 3 ends before 5, so a range
    // starting at 5 is free.
    for (const LayoutToken& t : m_tokens)
        if (first < t.first + t.length && t.first < first + length)
            return true;
    return false;
}

void CLayoutMessageText::FindSmileys(CSmileySet* set)
{
    // A code whose first character the text lacks cannot occur in it: one
    // pass over the text spares most of the searches.
    std::bitset<256> firsts;
    // Only the low byte is kept. Two characters that share it cost a needless search but can't
    // hide a match.
    for (const char16_t c : m_text)
        firsts.set(c & 0xFF);
    int taken = 0;
    for (int s = 0; s < set->Count(); ++s) {
        CSmiley* smiley = set->At(s);
        if (!smiley)
            continue;
        for (const CJuxString& code : smiley->codes) {
            const int length = code.GetLength();
            if (length == 0)
                continue;
            const std::u16string_view needle(reinterpret_cast<const char16_t*>(code.GetUnits()), length);
            if (!firsts.test(needle[0] & 0xFF))
                continue;
            for (size_t pos = m_text.find(needle); pos != std::u16string::npos; pos = m_text.find(needle, pos + length)) {
                // Smileys earlier in the set, and earlier codes of one smiley, have already taken
                // their places and keep them.
                if (Overlaps(static_cast<int>(pos), length))
                    continue;
                // The last field holds the index in the smiley set for now; Tokenize turns it into
                // a window slot.
                m_tokens.push_back({static_cast<int>(pos), length, LayoutToken::Smiley, s});
                // The allowance is used up in the order of the set, not of the text.
                if (++taken >= m_allowance)
                    return;
            }
        }
    }
}

void CLayoutMessageText::FindLinks()
{
    const int n = static_cast<int>(m_text.size());
    for (const char16_t* prefix : {u"http://", u"https://", u"www."}) {
        const int p = static_cast<int>(std::char_traits<char16_t>::length(prefix));
        // The tokens so far do not overlap, so in order of their starts they
        // are in order of their ends too; the links this pass adds all end
        // before the next search starts.
        std::vector<LayoutToken> before = m_tokens;
        std::sort(before.begin(), before.end(),
                  [](const LayoutToken& a, const LayoutToken& b) { return a.first < b.first; });
        size_t pos = 0;
        for (size_t s; (s = m_text.find(prefix, pos)) != std::u16string::npos;) {
            const int start = static_cast<int>(s);
            // The first token that ends after the start limits the link.
            auto next = std::partition_point(before.begin(), before.end(), [start](const LayoutToken& t) {
                return t.first + t.length <= start;
            });
            const int room = next == before.end() ? n : std::min(n, next->first - start - p);
            if (room < 1) {
                pos = s + p;
                continue;
            }
            int end = start + p;
            // A link ends at white space, a comma, the next token or the end of the text.
            while (end < n && end - start - p < room && !IsSpaceChar(m_text[end]) && m_text[end] != u',')
                ++end;
            m_tokens.push_back({start, end - start, LayoutToken::Link, 0});
            pos = end;
        }
    }
}

void CLayoutMessageText::FillTextTokens()
{
    std::vector<LayoutToken> all;
    all.reserve(m_tokens.size() * 2 + 1);
    int at = 0;
    // This relies on tokens that are sorted and don't overlap. With 10 units and a smiley at 3 of
    // length 2, text tokens for 0 to 2 and 5 to 9 are added.
    for (const LayoutToken& t : m_tokens) {
        if (t.first > at)
            all.push_back({at, t.first - at, LayoutToken::Text, 0});
        all.push_back(t);
        at = t.first + t.length;
    }
    if (at < static_cast<int>(m_text.size()))
        all.push_back({at, static_cast<int>(m_text.size()) - at, LayoutToken::Text, 0});
    m_tokens.swap(all);
}

void CLayoutMessageText::Tokenize()
{
    m_tokens.clear();
    m_windows.clear();
    m_smileyIndex.clear();
    CSmileySet* set = m_allowance > 0 ? m_host->GetSmileys() : nullptr;
    if (set && set->Count() > 0)
        FindSmileys(set);
    // Smileys are found first, so a link stops where a smiley begins.
    FindLinks();
    std::sort(m_tokens.begin(), m_tokens.end(),
              [](const LayoutToken& a, const LayoutToken& b) { return a.first < b.first; });
    for (LayoutToken& t : m_tokens) {
        if (t.kind != LayoutToken::Smiley)
            continue;
        m_windows.push_back(nullptr);
        // The set index must be saved before the slot number replaces it. Slots are numbered in
        // text order, which MakeWindows and ConvertExcessSmileys depend on.
        m_smileyIndex.push_back(t.window);
        t.window = static_cast<int>(m_windows.size()) - 1;
    }
    FillTextTokens();
}

// ---- Smiley allowance ----------------------------------------------------------

bool CLayoutMessageText::SetMaxSmileys(int allowance)
{
    // Raising the allowance does nothing. True is returned only when pictures were turned into
    // text; the lines are gone then, and Layout has to run again.
    if (allowance >= m_allowance || m_allowance == 0)
        return false;
    m_allowance = allowance > 0 ? allowance : 0;
    if (m_allowance < GetSmileyCount()) {
        ConvertExcessSmileys();
        return true;
    }
    return false;
}

void CLayoutMessageText::ConvertExcessSmileys()
{
    // The earliest smileys go and the last ones stay: with 5 smileys and an allowance of 2, slots
    // 0 to 2 are dropped.
    const int drop = GetSmileyCount() - m_allowance;
    if (drop <= 0)
        return;
    m_laidOut = 0;
    StopAnimations();
    // Lines point at the windows; they go with the windows.
    m_lines.clear();
    m_cursorLine = -1;
    // Going backwards keeps the indices of the tokens still to be visited valid while others are
    // erased.
    for (int i = static_cast<int>(m_tokens.size()) - 1; i >= 0; --i) {
        LayoutToken& t = m_tokens[i];
        if (t.kind != LayoutToken::Smiley || t.window >= drop)
            continue;
        m_windows[t.window].reset();
        const bool textBefore = i > 0 && m_tokens[i - 1].kind == LayoutToken::Text;
        const bool textAfter = i + 1 < static_cast<int>(m_tokens.size()) && m_tokens[i + 1].kind == LayoutToken::Text;
        // The code becomes ordinary text and is merged with its neighbours, so that no two text
        // tokens stand side by side.
        if (textBefore && textAfter) {
            m_tokens[i - 1].length += t.length + m_tokens[i + 1].length;
            m_tokens.erase(m_tokens.begin() + i, m_tokens.begin() + i + 2);
        } else if (textAfter) {
            // The following text now starts where the code started.
            m_tokens[i + 1].first = t.first;
            m_tokens[i + 1].length += t.length;
            m_tokens.erase(m_tokens.begin() + i);
        } else if (textBefore) {
            m_tokens[i - 1].length += t.length;
            m_tokens.erase(m_tokens.begin() + i);
        } else {
            // Between links, smileys or the ends of the text there is nothing to merge with, so
            // the token stays and changes its kind.
            t.kind = LayoutToken::Text;
        }
    }
    m_windows.erase(m_windows.begin(), m_windows.begin() + drop);
    m_smileyIndex.erase(m_smileyIndex.begin(), m_smileyIndex.begin() + drop);
    int next = 0;
    // The remaining slots moved down by the number dropped, so they are counted again from 0.
    for (LayoutToken& t : m_tokens)
        if (t.kind == LayoutToken::Smiley)
            t.window = next++;
}

void CLayoutMessageText::ShiftY(int dy)
{
    OffsetRect(&m_rect, 0, dy);
    for (auto& line : m_lines)
        line->ShiftY(dy);
}

void CLayoutMessageText::MakeWindows()
{
    bool made = false;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        // Existing windows are kept; only empty slots are filled.
        if (m_windows[i])
            continue;
        m_windows[i] = std::make_unique<CAnimatedImageWnd>(m_host->GetHostInstance(), m_host->GetHostWindow(),
                                                           m_smileyIndex[i]);
        made = true;
    }
    if (!made)
        return;
    // Each smiley token has one picture run; runs and slots are both in text order.
    size_t next = 0;
    for (auto& line : m_lines)
        for (const auto& run : line->GetRuns())
            if (run->GetType() == 6 && next < m_windows.size())
                static_cast<CLayoutImage*>(run.get())->SetWindow(m_windows[next++].get());
    StartAnimations();
}

void CLayoutMessageText::MoveImageWindows(int scroll)
{
    // Without a layout there are no picture runs to give the windows to.
    if (!m_laidOut)
        return;
    MakeWindows();
    for (auto& line : m_lines)
        line->MoveImageWindows(scroll);
}

void CLayoutMessageText::StartAnimations()
{
    for (auto& w : m_windows)
        if (w)
            w->StartAnimation();
}

void CLayoutMessageText::StopAnimations()
{
    for (auto& w : m_windows)
        if (w)
            w->StopAnimation();
}

void CLayoutMessageText::BlankImages()
{
    for (auto& w : m_windows)
        if (w)
            w->Blank();
}

// ---- Word wrap ------------------------------------------------------------------

HFONT CLayoutMessageText::TextFont()
{
    return m_host->GetFont(LayoutFont::Text);
}

int CLayoutMessageText::GetFirstLineIndent()
{
    if (m_host->GetOptions().textOnNewLine || !m_header)
        return 0;
    // The indent is measured from the left edge of the message, with a scaled gap of 5 after the
    // header's text.
    return m_header->GetTextEndX() + ScaleX(5);
}

void CLayoutMessageText::BuildItems(std::vector<Item>& items)
{
    CSmileySet* set = m_host->GetSmileys();
    items.reserve(m_text.size());
    for (int k = 0; k < static_cast<int>(m_tokens.size()); ++k) {
        const LayoutToken& t = m_tokens[k];
        if (t.kind == LayoutToken::Smiley) {
            int w = 0, h = 0;
            const int index = m_smileyIndex[t.window];
            if (set && index >= 0 && index < set->Count()) {
                // A picture gets 2 extra in width and 1 in height. If the set no longer has the
                // index, only this margin remains.
                w = set->At(index)->GetWidth();
                h = set->At(index)->GetHeight();
            }
            items.push_back({t.first, t.length, k, w + 2, h + 1, true, false, false});
            continue;
        }
        const int end = t.first + t.length;
        for (int i = t.first; i < end;) {
            const int u = UnitsAt(m_text.data(), i, end);
            const char16_t c = m_text[i];
            // The width is the difference of two running totals, so a surrogate pair is measured
            // as one. CR isn't a space here; otherwise a line could break between CR and LF.
            items.push_back({i, u, k, m_widths[i + u] - m_widths[i], 0, false, c != u'\r' && IsSpaceChar(c),
                             c == u'\n'});
            i += u;
        }
    }
}

CLayoutLine* CLayoutMessageText::MakeLine(const std::vector<Item>& items, int from, int to, int x, int top)
{
    // The height is zero until AlignBottoms has looked at the runs.
    auto line = std::make_unique<CLayoutLine>(RECT{x, top, m_rect.right, top}, m_host);
    const WCHAR* text = reinterpret_cast<const WCHAR*>(m_text.c_str());
    for (int k = from; k < to;) {
        const Item& first = items[k];
        const LayoutToken& t = m_tokens[first.token];
        if (first.smiley) {
            RECT r{x, top, x + first.width, top + first.height};
            // The window is null until MakeWindows has made it and handed it to the run.
            line->AddRun(std::make_unique<CLayoutImage>(r, m_host, text, t.first, t.length, m_windows[t.window].get()));
            x += first.width;
            ++k;
            continue;
        }
        int end = k, width = 0;
        // Neighbouring items of one token form one run, so a token is split only where the line
        // ends.
        while (end < to && items[end].token == first.token) {
            width += items[end].width;
            ++end;
        }
        const Item& last = items[end - 1];
        const int start = first.unit;
        const int length = last.unit + last.units - start;
        // A run that ends in a line feed is 1 wider than its text, though the break itself has no
        // width.
        RECT r{x, top, x + width + (last.lineFeed ? 1 : 0), top + m_lineHeight};
        // Each part of a wrapped link also gets the range of the whole link, so a tap on any part
        // can open all of it.
        if (t.kind == LayoutToken::Link)
            line->AddRun(std::make_unique<CLayoutLinkRun>(r, text, start, length, m_host, m_widths.data(), t.first, t.length));
        else
            line->AddRun(std::make_unique<CLayoutTextRun>(r, text, start, length, m_host, m_widths.data()));
        x += width;
        k = end;
    }
    line->AlignBottoms();
    CLayoutLine* made = line.get();
    m_lines.push_back(std::move(line));
    return made;
}

void CLayoutMessageText::CentreOnHeader(CLayoutLine* line, int t, int b)
{
    const int h = line->GetRect().bottom - line->GetRect().top;
    line->MoveY(h < b - t ? (h + t + b) / 2 : t + h);
}

void CLayoutMessageText::ReleaseLayout()
{
    // A text with smileys keeps its layout. The others can drop it, and Layout must run before
    // they are drawn again.
    if (!m_windows.empty())
        return;
    // Lines go before the widths, as their runs hold pointers into that array.
    std::vector<std::unique_ptr<CLayoutLine>>().swap(m_lines);
    std::vector<int>().swap(m_widths);
    m_cursorLine = -1;
    m_laidOut = 0;
}

RECT& CLayoutMessageText::Layout(RECT& rect)
{
    BlankImages();
    m_lines.clear();
    m_cursorLine = -1;
    m_rect = rect;
    // An empty text has no lines and no height but still counts as laid out.
    if (m_text.empty()) {
        m_rect.bottom = m_rect.top;
        m_laidOut = 1;
        rect = m_rect;
        return rect;
    }
    const int n = static_cast<int>(m_text.size());
    m_widths.assign(n + 1, 0);
    {
        CHostDC dc(m_host);
        CFontSelection font(dc.Get(), TextFont());
        m_lineHeight = m_host->MeasureText(dc.Get(), LayoutFont::Text, reinterpret_cast<const WCHAR*>(m_text.c_str()), n,
                                           m_widths.data());
    }
    // Line breaks take no room.
    for (int i = 0, sum = 0; i < n; ++i) {
        // The running totals are rewritten in place, so sum keeps the measured value. For "a CR LF
        // b" with totals 5, 12, 19, 26 the result is 5, 5, 5, 12.
        const int advance = (m_text[i] == u'\r' || m_text[i] == u'\n') ? 0 : m_widths[i + 1] - sum;
        sum = m_widths[i + 1];
        m_widths[i + 1] = m_widths[i] + advance;
    }
    std::vector<Item> items;
    BuildItems(items);

    const int width = rect.right - rect.left;
    const int H = m_lineHeight;
    int t = 0, b = 0;
    m_beside = !m_host->GetOptions().textOnNewLine && m_header;
    if (m_beside) {
        m_header->GetLastLineSpan(t, b);
        // Centres a line of plain text on the header's last line: with a span from 100 to 120 and
        // a line height of 16, the top is 102.
        m_rect.top = H < b - t ? t + (b - t - H) / 2 : t;
    }
    const int headerBottom = m_header ? m_header->GetRect().bottom : rect.top;

    int lineStart = 0;            // first item of the current line
    int x0 = m_rect.left + (m_beside ? GetFirstLineIndent() : 0);
    // The indent counts as used room, so each line can be compared with the same full width.
    int used = x0 - m_rect.left;
    int lastBreak = -1;           // item after the line's last white space
    int top = m_rect.top;
    bool firstBeside = m_beside;  // the current line is the first, beside the header

    auto closeLine = [&](int end, bool byOverflow) {
        CLayoutLine* line = MakeLine(items, lineStart, end, x0, top);
        if (firstBeside && byOverflow)
            CentreOnHeader(line, t, b);
        top = line->GetRect().bottom;
        // Lines after the first use the full width and must therefore start below the whole
        // header, not just below the first line.
        if (firstBeside && top < headerBottom)
            top = headerBottom;
        firstBeside = false;
        lineStart = end;
        x0 = m_rect.left;
        used = 0;
        lastBreak = -1;
    };

    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        const Item& item = items[k];
        used += item.width;
        if (item.space)
            lastBreak = k + 1;
        if (item.lineFeed) {
            closeLine(k + 1, false);
            continue;
        }
        // A line that fills the width exactly is broken too.
        if (used < width)
            continue;
        // The first token has run out of room without a white space to break at, so its first word
        // would be cut.
        if (firstBeside && lastBreak < 0 && item.token == 0) {
            // Nothing fits beside the header: start again below it.
            m_beside = firstBeside = false;
            m_rect.top = top = headerBottom;
            x0 = m_rect.left;
            used = 0;
            lineStart = 0;
            // The loop's increment makes this 0. It can happen only once, because firstBeside is
            // now false, and no line has been made yet.
            k = -1;
            continue;
        }
        int end;
        // In "hello world" with overflow at the r, the break after the space gives 6 and the whole
        // second word moves down. Without a space, the line ends before the item that didn't fit.
        if (lastBreak > lineStart)
            end = lastBreak;
        else if (k > lineStart)
            end = k;
        else
            end = k + 1;  // a lone item wider than the line keeps its own line
        closeLine(end, true);
        // Items after the break were measured for the old line, so the loop returns to the first
        // of them and counts their widths again.
        k = end - 1;
    }
    if (lineStart < static_cast<int>(items.size()) || m_lines.empty()) {
        const bool only = m_lines.empty();
        CLayoutLine* line = MakeLine(items, lineStart, static_cast<int>(items.size()), x0, top);
        if (only && firstBeside) {
            CentreOnHeader(line, t, b);
            // A single line may have been moved by the centring, and the rectangle has to follow
            // it.
            m_rect.top = line->GetRect().top;
        }
    }
    m_rect.bottom = m_lines.back()->GetRect().bottom;
    StartAnimations();
    m_laidOut = 1;
    rect = m_rect;
    return rect;
}

// ---- Drawing, selection, copying, taps --------------------------------------------

void CLayoutMessageText::Draw(HDC& dc, int scroll)
{
    if (!m_laidOut)
        return;
    CFontSelection font(dc, TextFont());
    const COLORREF old = SetTextColor(dc, m_host->GetColor(SchemeColor::MessageText));
    for (auto& line : m_lines)
        line->Draw(dc, scroll);
    SetTextColor(dc, old);
}

void CLayoutMessageText::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    POINT u, l;
    OrderPoints(from, to, u, l);
    // A point on the first line's top row counts: keyboard carets stand there.
    if (u.y < m_rect.bottom && l.y >= m_rect.top) {
        CFontSelection font(dc, TextFont());
        for (auto& line : m_lines)
            line->SetSelection(from, to, dc);
        return;
    }
    ClearSelection();
}

void CLayoutMessageText::ClearSelection()
{
    for (auto& line : m_lines)
        line->ClearSelection();
}

void CLayoutMessageText::AppendSelectedText(std::u16string& buffer)
{
    // Collected apart from the buffer, so that a separator is added only when both the earlier
    // text and this one have something selected.
    std::u16string selected;
    for (auto& line : m_lines)
        line->AppendSelectedText(selected);
    if (selected.empty())
        return;
    if (!buffer.empty())
        buffer += m_host->GetOptions().textOnNewLine ? u"\r\n" : u" ";
    buffer += selected;
}

void CLayoutMessageText::AppendText(std::u16string& buffer)
{
    buffer += m_text;
}

bool CLayoutMessageText::OnTap(const POINT& pt)
{
    if (pt.y < m_rect.top || pt.y >= m_rect.bottom)
        return false;
    for (auto& line : m_lines)
        if (line->OnTap(pt))
            return true;
    return false;
}

int CLayoutMessageText::Find(const WCHAR* needle, const FindOptions& options, HDC& dc)
{
    const int needleLength = needle ? static_cast<int>(std::char_traits<char16_t>::length(needle)) : 0;
    // The search starts one unit after the last hit, or at 0 when there was none, as m_findPos is
    // then -1.
    const int pos = FindText(reinterpret_cast<const WCHAR*>(m_text.c_str()), static_cast<int>(m_text.size()),
                             m_findPos + 1, needle, needleLength, options);
    if (pos < 0) {
        m_findPos = -1;
        return -1;
    }
    m_findPos = pos;
    CFontSelection font(dc, TextFont());
    int top = -1;
    // The range includes its last unit: a hit at 10 of length 3 covers 10 to 12. Every line is
    // told, as a hit can run over a line break, and the top of the first line touched is returned.
    for (auto& line : m_lines)
        if (line->SelectRange(pos, pos + needleLength - 1, dc) && top < 0)
            top = line->GetRect().top;
    return top >= 0 ? top : m_rect.top;
}

// ---- Keyboard cursor ------------------------------------------------------------

void CLayoutMessageText::ResetCursor()
{
    for (auto& line : m_lines)
        line->ResetCursor();
    m_cursorLine = -1;
}

void CLayoutMessageText::GiveUpCursor()
{
    ResetCursor();
}

POINT& CLayoutMessageText::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    ResetCursor();
    if (m_lines.empty())
        return Answer(result, -1, -1);
    int index = 0;
    for (int i = static_cast<int>(m_lines.size()) - 1; i >= 0; --i)
        if (m_lines[i]->GetRect().top <= pt.y) {
            index = i;
            break;
        }
    CFontSelection font(dc, TextFont());
    m_cursorLine = index;
    return m_lines[index]->HitTest(result, pt, dc);
}

POINT& CLayoutMessageText::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_cursorLine < 0 || m_cursorLine >= static_cast<int>(m_lines.size()))
        return Answer(result, -1, -1);
    CFontSelection font(dc, TextFont());
    CLayoutLine* line = m_lines[m_cursorLine].get();
    POINT at;
    // Read before the move, since the answer for leaving the text needs the old position.
    line->MoveCursor(at, LayoutMove::Current, dc);
    const int count = static_cast<int>(m_lines.size());
    const bool firstBeside = m_cursorLine == 0 && m_beside;
    switch (move) {
    case LayoutMove::Current:
        result = at;
        return result;
    case LayoutMove::Right:
        line->MoveCursor(result, move, dc);
        if (result.y != -1)
            return result;
        if (m_cursorLine + 1 < count) {
            CLayoutLine* next = m_lines[++m_cursorLine].get();
            // The caret stops at the start of the next line without moving on, so the end of one
            // line and the start of the next are separate stops.
            return next->HitTest(result, POINT{next->GetRect().left, next->GetRect().top}, dc);
        }
        GiveUpCursor();
        return Answer(result, at.x, -1);
    case LayoutMove::Left:
        line->MoveCursor(result, move, dc);
        if (result.x != -1)
            return result;
        if (m_cursorLine > 0) {
            CLayoutLine* prev = m_lines[--m_cursorLine].get();
            return prev->HitTest(result, POINT{prev->GetRect().right, prev->GetRect().bottom}, dc);
        }
        GiveUpCursor();
        return Answer(result, -1, at.y);
    case LayoutMove::Up: {
        line->ResetCursor();
        const int above = m_cursorLine - 1;
        // With the text beside the header, a caret left of the first line's start has header text
        // above it, so it leaves the body although a line is there.
        if (above < 0 || (above == 0 && m_beside && at.x < m_lines[0]->GetRect().left)) {
            GiveUpCursor();
            return Answer(result, -1, at.y);
        }
        m_cursorLine = above;
        // The bottom edge still counts as inside the line, so the run is chosen by x; one pixel
        // lower would always give the last run.
        return m_lines[above]->HitTest(result, POINT{at.x, m_lines[above]->GetRect().bottom}, dc);
    }
    case LayoutMove::Down: {
        line->ResetCursor();
        const int below = m_cursorLine + 1;
        if (below >= count) {
            GiveUpCursor();
            return Answer(result, at.x, -1);
        }
        m_cursorLine = below;
        return m_lines[below]->HitTest(result, POINT{at.x, m_lines[below]->GetRect().bottom}, dc);
    }
    case LayoutMove::Home:
        // The row starts with the header here, so its beginning isn't in this text and the caret
        // is given up.
        if (firstBeside && m_lines[0]->GetRect().left > m_rect.left) {
            GiveUpCursor();
            return Answer(result, -1, at.y);
        }
        return line->MoveCursor(result, move, dc);
    case LayoutMove::End:
        return line->MoveCursor(result, move, dc);
    case LayoutMove::ItemStart:
        GiveUpCursor();
        return Answer(result, -1, at.y);
    default:
        GiveUpCursor();
        return Answer(result, at.x, -1);
    }
}
