// The text of an edit control: contents, selection, limit, one undo step
// and the line layout. No window here; the control drives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jux::controls {

class CEditText {
public:
    struct Line {
        int start;   // first character
        int length;  // characters shown, without the line break
        int next;    // first character of the next line
    };
    // Width in pixels of `count` characters of a line starting at `text`.
    using Measure = std::function<int(const char16_t* text, int count)>;

    const std::u16string& Text() const { return m_text; }
    int Length() const { return static_cast<int>(m_text.size()); }
    int SelStart() const { return std::min(m_anchor, m_caret); }
    int SelEnd() const { return std::max(m_anchor, m_caret); }
    int Caret() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }

    // Whole text; the undo step is dropped. Returns false when cut to the limit.
    bool SetText(const std::u16string& text);
    // Selection from `anchor` to `caret`, both clamped to the text.
    void Select(int anchor, int caret);
    // Puts `text` in place of the selection, cut to the limit; returns false
    // when the limit cut it. Keeps an undo step when `undoable`.
    bool Replace(std::u16string text, bool undoable);
    bool Undo();
    bool CanUndo() const { return m_undoValid; }
    void EmptyUndo() { m_undoValid = false; }

    void SetLimit(int limit) { m_limit = limit > 0 ? limit : kMaxLimit; }
    int Limit() const { return m_limit; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Lays the text out in lines of at most `width` pixels when `wrap`.
    void Layout(bool multiline, bool wrap, int width, const Measure& measure);
    const std::vector<Line>& Lines() const { return m_lines; }
    int LineOf(int index) const;
    // Start of the word before / after `index`.
    int WordLeft(int index) const;
    int WordRight(int index) const;

    static constexpr int kMaxLimit = 0x7FFFFFFE;

private:
    std::u16string m_text;
    int m_anchor = 0;
    int m_caret = 0;
    int m_limit = 30000;
    bool m_modified = false;
    bool m_undoValid = false;
    std::u16string m_undoText;
    int m_undoAnchor = 0;
    int m_undoCaret = 0;
    std::vector<Line> m_lines{{0, 0, 0}};
};

}  // namespace jux::controls
