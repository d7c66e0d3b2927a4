/*
 * Holds the text of an edit control and changes it through the selection: Select sets the range,
 * and Replace swaps it for new text within the limit. Before an undoable change the whole text and
 * selection are copied, which gives Undo one step. Edits do not refresh the line table, so Layout
 * must run again before Lines or LineOf is used.
 */
#include "CEditText.h"

#include <algorithm>

namespace jux::controls {

namespace {
// Shared by wrapping and word moves. A no-break space is not listed, so lines do not break there.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

bool CEditText::SetText(const std::u16string& text) {
    const bool fits = static_cast<int>(text.size()) <= m_limit;
    m_text = fits ? text : text.substr(0, static_cast<size_t>(m_limit));
    m_anchor = m_caret = 0;
    m_undoValid = false;
    m_modified = false;
    return fits;
}

void CEditText::Select(int anchor, int caret) {
    // The anchor may lie after the caret: in a text of 5, Select(8, 3) gives anchor 5 and caret 3,
    // so the selection runs from 3 to 5.
    m_anchor = std::clamp(anchor, 0, Length());
    m_caret = std::clamp(caret, 0, Length());
}

bool CEditText::Replace(std::u16string text, bool undoable) {
    const int start = SelStart();
    const int end = SelEnd();
    // The selected characters make room: limit 10, length 8 and 3 selected leave 5. The result is
    // negative when the limit was lowered below the text, hence the max with 0.
    const int room = m_limit - (Length() - (end - start));
    bool fits = true;
    if (static_cast<int>(text.size()) > room) {
        int keep = std::max(room, 0);
        // Never split a line break or a surrogate pair.
        if (keep > 0 && text[static_cast<size_t>(keep) - 1] == u'\r') {
            --keep;
        }
        if (keep > 0 && text[static_cast<size_t>(keep) - 1] >= 0xD800 && text[static_cast<size_t>(keep) - 1] < 0xDC00) {
            --keep;
        }
        text.resize(static_cast<size_t>(keep));
        fits = false;
    }
    // Nothing goes in or out, so the undo step and the modified flag stay as they are.
    if (text.empty() && start == end) {
        return fits;
    }
    if (undoable) {
        m_undoText = m_text;
        m_undoAnchor = m_anchor;
        m_undoCaret = m_caret;
        m_undoValid = true;
    }
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    m_anchor = m_caret = start + static_cast<int>(text.size());
    m_modified = true;
    return fits;
}

bool CEditText::Undo() {
    if (!m_undoValid) {
        return false;
    }
    // Swapping keeps the undone version, so a second Undo brings it back.
    std::swap(m_text, m_undoText);
    std::swap(m_anchor, m_undoAnchor);
    std::swap(m_caret, m_undoCaret);
    m_modified = true;
    return true;
}

void CEditText::Layout(bool multiline, bool wrap, int width, const Measure& measure) {
    m_lines.clear();
    const int n = Length();
    if (!multiline) {
        m_lines.push_back(Line{0, n, n});
        return;
    }
    int start = 0;
    while (true) {
        int hard = start;
        while (hard < n && m_text[static_cast<size_t>(hard)] != u'\r' && m_text[static_cast<size_t>(hard)] != u'\n') {
            ++hard;
        }
        int lineEnd = hard;
        if (wrap && width > 0 && hard > start && measure(m_text.data() + start, hard - start) > width) {
            // The longest piece that fits, broken after a space when there is one.
            // Widths grow with the count: search for the last count that fits.
            int lo = 1;
            int hi = hard - start;
            // Starting at 1 puts at least one character on a line, however narrow, so the layout
            // always moves on. mid is rounded up, or two neighbours would loop forever. With
            // 7-pixel characters and width 30, 10 characters end at 4.
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (measure(m_text.data() + start, mid) <= width) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            const int fit = start + lo;
            int brk = fit;
            // If 8 characters of "hello world" fit, this goes back to 6 and the space stays on the
            // first line. Without a space the line is cut at fit.
            while (brk > start && !IsSpace(m_text[static_cast<size_t>(brk) - 1])) {
                --brk;
            }
            lineEnd = brk > start ? brk : fit;
            m_lines.push_back(Line{start, lineEnd - start, lineEnd});
            start = lineEnd;
            continue;
        }
        int next = hard;
        if (next < n && m_text[static_cast<size_t>(next)] == u'\r') {
            ++next;
        }
        if (next < n && m_text[static_cast<size_t>(next)] == u'\n') {
            ++next;
        }
        m_lines.push_back(Line{start, hard - start, next});
        // Tested after the line is added, so "ab\r\n" gives {0,2,4} and an empty last line
        // {4,0,4}, and empty text still gives one line.
        if (hard >= n) {
            break;
        }
        start = next;
    }
}

// An index where a line starts belongs to that line; one past the end goes to the last.
int CEditText::LineOf(int index) const {
    for (size_t i = 0; i + 1 < m_lines.size(); ++i) {
        if (index < m_lines[i + 1].start) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(m_lines.size()) - 1;
}

// Skips spaces, then the word: in "one two", 7 gives 4 and 4 gives 0.
int CEditText::WordLeft(int index) const {
    while (index > 0 && IsSpace(m_text[static_cast<size_t>(index) - 1])) {
        --index;
    }
    while (index > 0 && !IsSpace(m_text[static_cast<size_t>(index) - 1])) {
        --index;
    }
    return index;
}

// Skips the word first, then spaces: in "one two", 0 gives 4 and 4 gives the end, 7.
int CEditText::WordRight(int index) const {
    const int n = Length();
    while (index < n && !IsSpace(m_text[static_cast<size_t>(index)])) {
        ++index;
    }
    while (index < n && IsSpace(m_text[static_cast<size_t>(index)])) {
        ++index;
    }
    return index;
}

}  // namespace jux::controls
