/*
 * Splits text into measured lines and draws them for DrawTextW. Build has Prepare clean and
 * measure the text, cuts it into paragraphs at line breaks, wraps those into lines and shortens
 * the lines when an ellipsis flag is set. m_text and m_advances run in parallel, so a position in
 * one is valid in the other. DrawTextW then places each line by the format flags and hands its
 * text and advances to DrawTextRun.
 */
#include "TextLayout.h"

#include <algorithm>

#include "TextRun.h"

namespace jux::gdi {

namespace {
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
}  // namespace

void TextLayout::Prepare(const WCHAR* text, int n) {
    bool prefix = !(m_format & DT_NOPREFIX);
    bool tabs = m_format & DT_EXPANDTABS;
    m_text.clear();
    m_text.reserve(n);
    int column = 0;
    for (int i = 0; i < n; ++i) {
        char16_t c = text[i];
        // A doubled & yields one literal &, while a single one is dropped and the first such marks
        // the character after it. The mark is a position in m_text, not in the input: "A&&B &C"
        // becomes "A&B C" with mark 4.
        if (prefix && c == u'&') {
            if (i + 1 < n && text[i + 1] == u'&') {
                ++i;
            } else {
                if (i + 1 < n && m_mark < 0 && !(m_format & DT_HIDEPREFIX)) m_mark = static_cast<int>(m_text.size());
                continue;
            }
        }
        if (tabs && c == u'\t') {
            // Fills up to the next multiple of 8, counted in characters since the last break: at
            // column 3 a tab becomes 5 spaces.
            int spaces = 8 - column % 8;
            m_text.append(spaces, u' ');
            column += spaces;
            continue;
        }
        column = IsBreak(c) ? 0 : column + 1;
        m_text += c;
    }
    // Measured only now, when the text is final, so dropped prefixes take no width.
    m_advances.resize(m_text.size());
    TextAdvances(m_face, m_text.data(), static_cast<int>(m_text.size()), m_advances.data());
}

void TextLayout::AddLine(size_t start, size_t end) {
    Line line;
    line.text = m_text.substr(start, end - start);
    line.advances.assign(m_advances.begin() + start, m_advances.begin() + end);
    for (int a : line.advances) line.width += a;
    // The mark is made relative to the line, and only the line that contains it receives it.
    if (m_mark >= static_cast<int>(start) && m_mark < static_cast<int>(end)) line.mark = m_mark - static_cast<int>(start);
    m_lines.push_back(std::move(line));
}

void TextLayout::AddParagraph(size_t start, size_t end, int width) {
    if (!(m_format & DT_WORDBREAK) || (m_format & DT_SINGLELINE)) {
        AddLine(start, end);
        return;
    }
    // The loop body runs at least once, so an empty paragraph still adds a line and keeps its
    // height. With advances of 10 and width 35, "ab cd" stops at c (40 > 35) and goes back to the
    // break after the space, giving "ab" and "cd".
    size_t pos = start;
    do {
        // Longest run from pos that fits, broken after a space where possible.
        int used = 0;
        size_t i = pos, lastBreak = 0;
        while (i < end) {
            if (IsSpace(m_text[i])) {
                // Spaces never force a wrap; those past the width are trimmed from the line's end
                // below.
                used += m_advances[i++];
                lastBreak = i;
                continue;
            }
            // At least one character is taken even when it is too wide, otherwise pos would not
            // advance.
            if (used + m_advances[i] > width && i > pos) break;
            used += m_advances[i++];
        }
        size_t lineEnd = i;
        if (i < end) {
            if (lastBreak > pos) {
                lineEnd = lastBreak;
            } else if (!(m_format & DT_EDITCONTROL)) {
                // A word wider than the rectangle stays whole on its own line.
                while (lineEnd < end && !IsSpace(m_text[lineEnd])) ++lineEnd;
            }
        }
        size_t visibleEnd = lineEnd;
        while (visibleEnd > pos && IsSpace(m_text[visibleEnd - 1])) --visibleEnd;
        AddLine(pos, visibleEnd);
        // After an overlong word the break stands before the spaces that follow, so they are
        // skipped here rather than opening the next line.
        pos = lineEnd;
        while (pos < end && IsSpace(m_text[pos])) ++pos;
    } while (pos < end);
}

void TextLayout::Ellipsize(Line& line, int width) {
    if (line.width <= width) return;
    static const char16_t kDots[] = u"...";
    // Room for the dots is set aside before any character is kept. With advances of 10, dots of 5
    // and width 50, three characters stay and the line is 45 wide. If not even the dots fit, they
    // still replace the whole text.
    int dotsWidth = TextWidth(m_face, kDots, 3);
    int used = 0;
    size_t keep = 0;
    while (keep < line.text.size() && used + line.advances[keep] + dotsWidth <= width) used += line.advances[keep++];
    line.text.resize(keep);
    line.advances.resize(keep);
    line.width = used;
    // A mark on a character that was cut off goes with it, so it can't land on a dot.
    if (line.mark >= static_cast<int>(keep)) line.mark = -1;
    for (int k = 0; k < 3; ++k) {
        int a = m_face.Advance(u'.');
        line.text += u'.';
        line.advances.push_back(a);
        line.width += a;
    }
}

void TextLayout::Build(const WCHAR* text, int n, int width) {
    m_lines.clear();
    m_mark = -1;
    Prepare(text, n);
    size_t len = m_text.size();
    if (m_format & DT_SINGLELINE) {
        AddParagraph(0, len, width);
    } else {
        size_t start = 0;
        // Running to i == len closes the last paragraph, so empty text gives one line and text
        // ending in a break gives an empty last line.
        for (size_t i = 0; i <= len; ++i) {
            if (i < len && !IsBreak(m_text[i])) continue;
            AddParagraph(start, i, width);
            // A carriage return and line feed together count as one break.
            if (i < len && m_text[i] == u'\r' && i + 1 < len && m_text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (m_format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& line : m_lines) Ellipsize(line, width);
}

int TextLayout::MaxWidth() const {
    int w = 0;
    for (const Line& line : m_lines) w = std::max(w, line.width);
    return w;
}

}  // namespace jux::gdi

using namespace jux::gdi;

int DrawTextW(HDC handle, LPCWSTR text, int count, LPRECT out, UINT format) {
    const RECT* rect = out;
    if (!rect || (!text && count != 0)) return 0;
    int n = 0;
    if (text) {
        if (count < 0) while (text[n]) ++n;
        else n = count;
    }
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    FontFace* face = dc ? dc->Face() : nullptr;
    if (!face) return 0;
    RECT given = *rect;
    // Work goes on with a copy, so the caller's rectangle changes only under DT_CALCRECT, which
    // sets its right and bottom.
    rect = &given;
    given = {DeviceContext::Saturate(given.left), DeviceContext::Saturate(given.top),
             DeviceContext::Saturate(given.right), DeviceContext::Saturate(given.bottom)};
    int width = rect->right - rect->left;
    TextLayout layout(*face, format);
    layout.Build(text, n, width);
    int total = layout.Height();
    if (format & DT_CALCRECT) {
        out->right = given.left + layout.MaxWidth();
        out->bottom = given.top + total;
        return total;
    }
    int top = rect->top;
    if (format & DT_BOTTOM) top = rect->bottom - total;
    else if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - total) / 2;

    RunStyle style;
    style.clip = (format & DT_NOCLIP) ? nullptr : rect;
    style.opaque = dc->State().bkMode == OPAQUE;
    int y = top;
    for (const auto& line : layout.Lines()) {
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (width - line.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - line.width;
        // These pointers reach into the layout, which must stay unchanged until the run is drawn.
        style.advances = line.advances.data();
        style.mark = line.mark;
        DrawTextRun(*dc, x, y, line.text.data(), static_cast<int>(line.text.size()), style);
        y += layout.LineHeight();
    }
    // For moved text the result is measured from the rectangle's top to the text's bottom: 12 high
    // text centred in 20 starts at 4 and returns 16.
    return (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + total : total;
}
