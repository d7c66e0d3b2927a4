// EDIT: single- and multi-line text entry with word wrap, password, number
// and read-only styles, selection by stylus and keys, the caret, undo and
// the clipboard.
#include <cstdlib>
#include <cstring>

#include <jux/MouseWheel.h>
#include <jux/ThumbPosition.h>

#include "CEditText.h"
#include "ControlCommon.h"

namespace jux::controls {
namespace {

// The text object holds the characters, the selection with the caret, and the lines of the last
// layout. Positions are indexes into its UTF-16 text. The two scroll values belong to different
// kinds of edit: firstLine is a line number for multi-line, scrollX a pixel distance for
// single-line.
struct EditState {
    CEditText text;
    HFONT font = nullptr;
    WCHAR passwordChar = 0;
    int firstLine = 0;  // multi-line: top line shown
    int scrollX = 0;    // single-line: pixels scrolled to the left
    bool focused = false;
    bool selecting = false;
    bool vbar = false;  // made with WS_VSCROLL: the platform shows the bar only when needed
};

EditState* S(HWND hwnd) { return StateOf<EditState>(hwnd); }
bool Multi(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }
bool ReadOnly(HWND hwnd) { return StyleOf(hwnd) & ES_READONLY; }

// The characters as shown: bullets for a password.
std::u16string Shown(HWND hwnd) {
    const std::u16string& t = S(hwnd)->text.Text();
    // The masked text has the same length as the real one, so an index or line start is valid in
    // both. Measuring and painting use the shown text, editing the real one. A multi-line edit is
    // not masked.
    if (S(hwnd)->passwordChar && !Multi(hwnd)) {
        return std::u16string(t.size(), S(hwnd)->passwordChar);
    }
    return t;
}

int Margin() { return Scaled(2); }

// The space at the sides is the full margin, above and below half of it: 2 and 1 pixels at 96 dpi.
// Layout, hit testing and painting all use this rectangle and so agree with each other.
RECT TextArea(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -Margin(), -Margin() / 2);
    return rc;
}

// Runs `f` with a DC of the control that has its font selected.
template <class F>
auto WithDC(HWND hwnd, F&& f) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
    // The result is kept until the old font is back and the DC released, so the function passed in
    // must return a value and must not return early with the DC.
    auto result = f(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return result;
}

int Width(HDC dc, const char16_t* text, int count) {
    if (count <= 0) {
        return 0;
    }
    SIZE size{};
    GetTextExtentPoint32W(dc, text, count, &size);
    return size.cx;
}

int LineHeightOf(HWND hwnd) { return LineHeight(S(hwnd)->font); }

// Breaks the text into lines again. It has to run after each change of text, font, size or
// password character, because positions, scrolling and painting read the stored lines. A
// multi-line edit wraps at the width of the text area unless it has ES_AUTOHSCROLL.
void Relayout(HWND hwnd) {
    const bool multi = Multi(hwnd);
    const bool wrap = multi && !(StyleOf(hwnd) & ES_AUTOHSCROLL);
    RECT area = TextArea(hwnd);
    const std::u16string shown = Shown(hwnd);
    WithDC(hwnd, [&](HDC dc) {
        S(hwnd)->text.Layout(multi, wrap, area.right - area.left, [&](const char16_t* t, int n) {
            // Layout hands over a pointer into the real text. Its distance from the start is
            // applied to the shown text, so a password is measured by its bullets.
            return Width(dc, shown.data() + (t - S(hwnd)->text.Text().data()), n);
        });
        // The value has no meaning; WithDC needs one to store.
        return 0;
    });
}

int VisibleLines(HWND hwnd) {
    RECT area = TextArea(hwnd);
    // Counts whole lines: an area 100 high with lines of 16 gives 6. At least 1 is returned, so a
    // page step still moves in a very low control.
    return std::max(1, static_cast<int>((area.bottom - area.top) / LineHeightOf(hwnd)));
}

// Client position of the character `index`.
POINT PosFromChar(HWND hwnd, int index) {
    const CEditText& t = S(hwnd)->text;
    const int line = t.LineOf(index);
    const auto& l = t.Lines()[static_cast<size_t>(line)];
    const std::u16string shown = Shown(hwnd);
    // An index beyond the characters of its line is placed at the line's end.
    const int count = std::clamp(index - l.start, 0, l.length);
    const int x = WithDC(hwnd, [&](HDC dc) { return Width(dc, shown.data() + l.start, count); });
    RECT area = TextArea(hwnd);
    // The scroll positions are taken off here, so a line above the first one shown gets a position
    // above the text area and a scrolled single line starts left of it.
    POINT p{area.left + x - S(hwnd)->scrollX, area.top + (line - S(hwnd)->firstLine) * LineHeightOf(hwnd)};
    if (!Multi(hwnd)) {
        const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
        const int all = WithDC(hwnd, [&](HDC dc) { return Width(dc, shown.data(), l.length); });
        const int room = area.right - area.left - all;
        // Centring and right alignment apply only while the text is narrower than the area. With
        // 200 pixels of room and a text of 120, right alignment adds 80 and centring 40. A longer
        // text starts at the left and scrolls.
        if (align && room > 0) {
            p.x += align == ES_RIGHT ? room : room / 2;
        }
    }
    return p;
}

int CharFromPoint(HWND hwnd, int x, int y) {
    const CEditText& t = S(hwnd)->text;
    RECT area = TextArea(hwnd);
    int line = S(hwnd)->firstLine + (y - area.top) / LineHeightOf(hwnd);
    // Division rounds toward zero, so a point 5 pixels above the area would still count as the
    // first shown line. Taking the line before it lets a drag above the control scroll the text
    // up.
    if (y < area.top) {
        line = S(hwnd)->firstLine - 1;
    }
    // Points below the last line count as on it, and those above the first as on the first.
    line = std::clamp(line, 0, static_cast<int>(t.Lines().size()) - 1);
    const auto& l = t.Lines()[static_cast<size_t>(line)];
    // PosFromChar already includes scrolling and alignment, so the search below needs just the
    // distance from the line's start.
    const POINT origin = PosFromChar(hwnd, l.start);
    const std::u16string shown = Shown(hwnd);
    const int target = x - origin.x;
    return WithDC(hwnd, [&](HDC dc) {
        int best = l.start;
        int prev = 0;
        for (int i = 1; i <= l.length; ++i) {
            const int w = Width(dc, shown.data() + l.start, i);
            // A point belongs to the nearer edge of a character: for one that reaches from 10 to
            // 20, 14 gives the position before it and 15 the one after. Whole beginnings of the
            // line are measured, in the same way as PosFromChar does, so both agree.
            if (target < (prev + w) / 2) {
                break;
            }
            best = l.start + i;
            prev = w;
        }
        return best;
    });
}

void UpdateScrollBar(HWND hwnd) {
    if (!S(hwnd)->vbar) {
        return;
    }
    // With the range ending at the last line and the page set to the visible lines, the thumb
    // stops at lines minus page: 20 lines with 6 visible end at 14, the same limit that
    // ScrollToCaret and OnVScroll use.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                  static_cast<int>(S(hwnd)->text.Lines().size()) - 1, static_cast<UINT>(VisibleLines(hwnd)),
                  S(hwnd)->firstLine, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void ScrollToCaret(HWND hwnd) {
    EditState* s = S(hwnd);
    if (Multi(hwnd)) {
        const int line = s->text.LineOf(s->text.Caret());
        const int visible = VisibleLines(hwnd);
        if (line < s->firstLine) {
            s->firstLine = line;
        } else if (line >= s->firstLine + visible) {
            s->firstLine = line - visible + 1;
        }
        // After text is deleted or the control grows, this pulls the view back so that no needless
        // empty space stays below the last line.
        const int maxFirst = std::max(0, static_cast<int>(s->text.Lines().size()) - visible);
        s->firstLine = std::clamp(s->firstLine, 0, maxFirst);
        UpdateScrollBar(hwnd);
        return;
    }
    RECT area = TextArea(hwnd);
    const int width = area.right - area.left;
    const std::u16string shown = Shown(hwnd);
    const int caretX = WithDC(hwnd, [&](HDC dc) { return Width(dc, shown.data(), s->text.Caret()); });
    const int all = WithDC(hwnd, [&](HDC dc) { return Width(dc, shown.data(), s->text.Length()); });
    if (caretX - s->scrollX > width - 1) {
        // Scrolls a quarter of the width further than needed, so that typing or moving on does not
        // scroll at each step. With a width of 200 and the caret at 250, scrollX becomes 100 and
        // the caret shows at 150, if enough text follows.
        s->scrollX = caretX - width + width / 4;
    } else if (caretX < s->scrollX) {
        s->scrollX = std::max(0, caretX - width / 4);
    }
    // The view ends with the text, with one extra pixel for a caret behind the last character. For
    // a text of 250 in a width of 200 the limit is 51, which shows that caret at 199.
    s->scrollX = std::clamp(s->scrollX, 0, std::max(0, all - width + 1));
}

void PlaceCaret(HWND hwnd) {
    // The caret belongs to the thread, so without the focus this call could move the caret of
    // another control.
    if (!S(hwnd)->focused) {
        return;
    }
    POINT p = PosFromChar(hwnd, S(hwnd)->text.Caret());
    SetCaretPos(p.x, p.y);
}

void Refresh(HWND hwnd) {
    // Scrolling comes first, because the caret's place on the screen depends on the new scroll
    // position.
    ScrollToCaret(hwnd);
    PlaceCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// After the text changed: layout, window text, screen and the parent.
void TextChanged(HWND hwnd, bool notify) {
    Relayout(hwnd);
    // Stores a copy as the window text, which the default handling of WM_GETTEXT returns. It calls
    // DefWindowProcW directly, since sending WM_SETTEXT would arrive in OnSetText and from there
    // come back here.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(S(hwnd)->text.Text().c_str()));
    if (notify) {
        // EN_UPDATE goes out before the view is refreshed and EN_CHANGE after it. The parent can
        // change the text in either handler, so the state is read anew afterwards.
        NotifyParent(hwnd, EN_UPDATE);
    }
    Refresh(hwnd);
    if (notify) {
        NotifyParent(hwnd, EN_CHANGE);
    }
}

// Text as the control takes it: one line for a single-line edit, CR LF line
// breaks, case folding, digits only for ES_NUMBER (false when refused).
bool Filter(HWND hwnd, std::u16string& text) {
    const DWORD style = StyleOf(hwnd);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A single-line edit keeps what stands before the first line break and drops the rest.
            if (!(style & ES_MULTILINE)) {
                break;
            }
            // A pair counts as one break, and a lone CR or LF becomes a pair: "a\nb\r\nc" turns
            // into "a\r\nb\r\nc". Step relies on breaks having this form.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            out += u"\r\n";
            continue;
        }
        if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
            // One wrong character refuses the whole text, and the caller's string is left as it
            // was because the result is built apart.
            return false;
        }
        // Only the letters A to Z are folded; others pass as typed.
        if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        } else if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
        out += c;
    }
    text = out;
    return true;
}

// Typing, pasting and deleting by the user.
void UserReplace(HWND hwnd, std::u16string text) {
    if (ReadOnly(hwnd)) {
        MessageBeep(0);
        return;
    }
    if (!Filter(hwnd, text)) {
        MessageBeep(0);
        return;
    }
    // Replaces the selection, or inserts at the caret, and records the change for undo. The result
    // tells whether the text fitted within the limit.
    const bool fits = S(hwnd)->text.Replace(text, true);
    TextChanged(hwnd, true);
    // EN_MAXTEXT is sent last, when the parent can already read the updated text.
    if (!fits) {
        NotifyParent(hwnd, EN_MAXTEXT);
    }
}

// Index one step left or right, a CR LF pair being one step.
int Step(HWND hwnd, int index, int dir) {
    const std::u16string& s = S(hwnd)->text.Text();
    const int n = static_cast<int>(s.size());
    if (dir < 0) {
        // In "a\r\nb" a step left from 3 gives 1, and a step right from 1 gives 3, so the caret
        // does not stop between CR and LF and deleting removes both. The bounds are tested before
        // the characters are read.
        if (index >= 2 && s[static_cast<size_t>(index) - 2] == u'\r' && s[static_cast<size_t>(index) - 1] == u'\n') {
            return index - 2;
        }
        return std::max(0, index - 1);
    }
    if (index + 1 < n && s[static_cast<size_t>(index)] == u'\r' && s[static_cast<size_t>(index) + 1] == u'\n') {
        return index + 2;
    }
    return std::min(n, index + 1);
}

// ---- Clipboard -----------------------------------------------------------------

void CopyToClipboard(HWND hwnd) {
    const CEditText& t = S(hwnd)->text;
    // A masked text is not copied, or the clipboard would reveal it.
    if (!t.HasSelection() || S(hwnd)->passwordChar) {
        return;
    }
    const std::u16string part = t.Text().substr(static_cast<size_t>(t.SelStart()),
                                                 static_cast<size_t>(t.SelEnd() - t.SelStart()));
    if (!OpenClipboard(hwnd)) {
        return;
    }
    EmptyClipboard();
    // The clipboard requires movable global memory, and the size includes the ending zero.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(WCHAR));
    if (mem) {
        auto* p = static_cast<WCHAR*>(GlobalLock(mem));
        std::memcpy(p, part.c_str(), (part.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(mem);
        // Once the call succeeds the system owns the memory, so it is freed here only on failure.
        if (!SetClipboardData(CF_UNICODETEXT, mem)) {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

std::u16string ClipboardText(HWND hwnd) {
    std::u16string text;
    if (!OpenClipboard(hwnd)) {
        return text;
    }
    HANDLE mem = GetClipboardData(CF_UNICODETEXT);
    if (mem) {
        const auto* p = static_cast<const WCHAR*>(GlobalLock(mem));
        const size_t max = GlobalSize(mem) / sizeof(WCHAR);
        // Stops at the ending zero or at the end of the block, whichever comes first, so data
        // without a zero is not read past its end. If locking failed, p is null and the text stays
        // empty. The block belongs to the clipboard and is not freed here.
        for (size_t i = 0; p && i < max && p[i]; ++i) {
            text += p[i];
        }
        GlobalUnlock(mem);
    }
    CloseClipboard();
    return text;
}

// ---- Message handlers -------------------------------------------------------------

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    EditState* s = S(hwnd);
    // Taken from the creation style, because the window's current style can change as the bar is
    // shown and hidden.
    s->vbar = (cs->style & WS_VSCROLL) != 0;
    if (cs->style & ES_PASSWORD) {
        s->passwordChar = u'*';
    }
    // The name can be null or a resource number in place of a pointer; both give an empty text.
    s->text.SetText(cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : u"");
    Relayout(hwnd);
    UpdateScrollBar(hwnd);
    return 0;
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A read-only or disabled edit asks its parent for colours as a static control does, which is
    // why OnSetReadOnly and WM_ENABLE repaint.
    const bool grey = ReadOnly(hwnd) || !IsWindowEnabled(hwnd);
    HBRUSH brush = ControlBrush(hwnd, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, brush);
    HGDIOBJ old = SelectObject(dc, FontOr(S(hwnd)->font));
    // Read after ControlBrush, since the parent may have set another colour. It is needed again
    // for the plain pieces that follow a highlighted one.
    const COLORREF textColor = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    RECT area = TextArea(hwnd);
    // Keeps a scrolled line or a half-visible last one from drawing over the margins.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    const CEditText& t = S(hwnd)->text;
    const std::u16string shown = Shown(hwnd);
    const int height = LineHeightOf(hwnd);
    const bool showSel = S(hwnd)->focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    const auto& lines = t.Lines();
    for (int i = S(hwnd)->firstLine; i < static_cast<int>(lines.size()); ++i) {
        const auto& l = lines[static_cast<size_t>(i)];
        const POINT p = PosFromChar(hwnd, l.start);
        if (p.y > area.bottom) {
            break;
        }
        // The selection is cut to this line, which is then drawn as before, inside and after it.
        // For a line from 10 to 20 and a selection from 5 to 14, the first piece is empty, 10 to
        // 14 is highlighted and 14 to 20 is plain. With the selection hidden, both ends are the
        // line's start and the last piece draws it all.
        const int a = showSel ? std::clamp(t.SelStart(), l.start, l.start + l.length) : l.start;
        const int b = showSel ? std::clamp(t.SelEnd(), l.start, l.start + l.length) : l.start;
        const char16_t* base = shown.data();
        int x = p.x;
        auto piece = [&](int from, int to, bool selected) {
            if (to <= from) {
                return;
            }
            const int w = Width(dc, base + from, to - from);
            if (selected) {
                RECT sel{x, p.y, x + w, p.y + height};
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, textColor);
            }
            TextOutW(dc, x, p.y, base + from, to - from);
            // Each piece starts where the one before ended, so the three calls below must stay in
            // order.
            x += w;
        };
        piece(l.start, a, false);
        piece(a, b, true);
        piece(b, l.start + l.length, false);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd) {
    // Set first, because PlaceCaret does nothing without it. A new caret is hidden, so it is
    // placed before being shown and does not appear at the corner.
    S(hwnd)->focused = true;
    CreateCaret(hwnd, nullptr, std::max(1, Scaled(1)), LineHeightOf(hwnd));
    PlaceCaret(hwnd);
    ShowCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd) {
    S(hwnd)->focused = false;
    S(hwnd)->selecting = false;
    // The caret is shared by the thread, so it is given up for the window that gets the focus
    // next.
    DestroyCaret();
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_KILLFOCUS);
    return 0;
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
    if (!S(hwnd)->focused) {
        SetFocus(hwnd);
    }
    const int at = CharFromPoint(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    CEditText& t = S(hwnd)->text;
    // With Shift the end opposite the caret stays. For a selection from 3 to 8 with the caret at
    // 8, a tap at 12 selects 3 to 12; with the caret at 3 it selects 8 to 12. Without Shift the
    // selection becomes empty at the tapped place.
    t.Select(GetKeyState(VK_SHIFT) < 0 ? (t.Caret() == t.SelEnd() ? t.SelStart() : t.SelEnd()) : at, at);
    S(hwnd)->selecting = true;
    // The capture keeps the moves coming when the stylus leaves the control, which lets a drag
    // scroll the text.
    SetCapture(hwnd);
    Refresh(hwnd);
    return 0;
}

LRESULT OnLButtonDblClk(HWND hwnd, LPARAM lParam) {
    CEditText& t = S(hwnd)->text;
    const int at = CharFromPoint(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    int end = at;
    const std::u16string& s = t.Text();
    // Going forward, the CR of a line break comes first; the loop going back meets its LF first.
    // In "one two" a double tap at 5 selects 4 to 7. Starting on a space selects just the word
    // that ends there, if any.
    while (end < t.Length() && s[static_cast<size_t>(end)] != u' ' && s[static_cast<size_t>(end)] != u'\r') {
        ++end;
    }
    int start = at;
    while (start > 0 && s[static_cast<size_t>(start) - 1] != u' ' && s[static_cast<size_t>(start) - 1] != u'\n') {
        --start;
    }
    t.Select(start, end);
    Refresh(hwnd);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (S(hwnd)->selecting) {
        CEditText& t = S(hwnd)->text;
        // The fixed end is not stored: it is the end of the selection where the caret is not,
        // worked out afresh at each move.
        const int anchor = t.Caret() == t.SelEnd() ? t.SelStart() : t.SelEnd();
        t.Select(anchor, CharFromPoint(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        Refresh(hwnd);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd) {
    if (S(hwnd)->selecting) {
        S(hwnd)->selecting = false;
        ReleaseCapture();
    }
    return 0;
}

// Moves the caret; with `extend` the selection's far end stays.
void Move(HWND hwnd, int to, bool extend) {
    CEditText& t = S(hwnd)->text;
    const int anchor = t.Caret() == t.SelEnd() ? t.SelStart() : t.SelEnd();
    // The second argument is where the caret goes, so the anchor has to come first.
    t.Select(extend ? anchor : to, to);
    Refresh(hwnd);
}

int VerticalTarget(HWND hwnd, int lines) {
    CEditText& t = S(hwnd)->text;
    const POINT p = PosFromChar(hwnd, t.Caret());
    // Aims at the middle of the wanted line, so that rounding cannot pick a neighbour: with lines
    // of 16, one down is 24 below the caret's top and one up is 8 above it. The caret's horizontal
    // position is kept in pixels, not as a count of characters.
    return CharFromPoint(hwnd, p.x, p.y + lines * LineHeightOf(hwnd) + LineHeightOf(hwnd) / 2);
}

void DeleteForward(HWND hwnd) {
    CEditText& t = S(hwnd)->text;
    if (ReadOnly(hwnd)) {
        MessageBeep(0);
        return;
    }
    if (!t.HasSelection()) {
        // Selecting the next step first lets the same replacement serve both cases. At the end of
        // the text Step returns the same place, the selection stays empty and nothing is changed
        // or notified.
        t.Select(t.Caret(), Step(hwnd, t.Caret(), 1));
    }
    if (t.HasSelection()) {
        t.Replace(u"", true);
        TextChanged(hwnd, true);
    }
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk) {
    CEditText& t = S(hwnd)->text;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // A reference into the layout, which the next Relayout rebuilds. Home and End use it before
    // anything changes the text.
    const auto& line = t.Lines()[static_cast<size_t>(t.LineOf(t.Caret()))];
    switch (vk) {
        case VK_LEFT:
            // An arrow without Shift first collapses a selection to its edge on that side, without
            // moving further.
            if (!shift && t.HasSelection()) {
                Move(hwnd, t.SelStart(), false);
            } else {
                Move(hwnd, ctrl ? t.WordLeft(t.Caret()) : Step(hwnd, t.Caret(), -1), shift);
            }
            break;
        case VK_RIGHT:
            if (!shift && t.HasSelection()) {
                Move(hwnd, t.SelEnd(), false);
            } else {
                Move(hwnd, ctrl ? t.WordRight(t.Caret()) : Step(hwnd, t.Caret(), 1), shift);
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (Multi(hwnd)) {
                Move(hwnd, VerticalTarget(hwnd, vk == VK_UP ? -1 : 1), shift);
            }
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (Multi(hwnd)) {
                const int page = VisibleLines(hwnd);
                Move(hwnd, VerticalTarget(hwnd, vk == VK_PRIOR ? -page : page), shift);
            }
            break;
        // Home and End go to the ends of the line as shown, which for wrapped text is not the
        // whole paragraph; with Ctrl they go to the ends of the text.
        case VK_HOME: Move(hwnd, ctrl ? 0 : line.start, shift); break;
        case VK_END: Move(hwnd, ctrl ? t.Length() : line.start + line.length, shift); break;
        case VK_DELETE:
            if (shift) {
                // Sent as messages, so that the key takes the same path, with the same checks, as
                // a request from outside.
                SendMessageW(hwnd, WM_CUT, 0, 0);
            } else {
                DeleteForward(hwnd);
            }
            break;
        case VK_INSERT:
            if (shift) {
                SendMessageW(hwnd, WM_PASTE, 0, 0);
            } else if (ctrl) {
                SendMessageW(hwnd, WM_COPY, 0, 0);
            }
            break;
        default: break;
    }
    return 0;
}

LRESULT OnChar(HWND hwnd, WPARAM ch) {
    CEditText& t = S(hwnd)->text;
    switch (ch) {
        case 1: t.Select(0, t.Length()); Refresh(hwnd); return 0;        // Ctrl+A
        case 3: SendMessageW(hwnd, WM_COPY, 0, 0); return 0;              // Ctrl+C
        case 22: SendMessageW(hwnd, WM_PASTE, 0, 0); return 0;            // Ctrl+V
        case 24: SendMessageW(hwnd, WM_CUT, 0, 0); return 0;              // Ctrl+X
        case 26: SendMessageW(hwnd, WM_UNDO, 0, 0); return 0;             // Ctrl+Z
        case VK_BACK:
            if (ReadOnly(hwnd)) {
                MessageBeep(0);
                return 0;
            }
            if (!t.HasSelection()) {
                // At the start of the text Step returns 0, the selection stays empty and nothing
                // happens. A CR LF before the caret is removed whole.
                t.Select(t.Caret(), Step(hwnd, t.Caret(), -1));
            }
            if (t.HasSelection()) {
                t.Replace(u"", true);
                TextChanged(hwnd, true);
            }
            return 0;
        case u'\r':
        case u'\n':
            // A single-line edit ignores Return, while a multi-line one inserts a whole pair for
            // either character.
            if (Multi(hwnd)) {
                UserReplace(hwnd, u"\r\n");
            }
            return 0;
        case VK_ESCAPE:
        case VK_TAB:
            return 0;
        default:
            // Leaves out the remaining control characters and 0x7F, which would otherwise enter
            // the text as invisible characters.
            if (ch >= 0x20 && ch != 0x7F) {
                UserReplace(hwnd, std::u16string(1, static_cast<char16_t>(ch)));
            }
            return 0;
    }
}

LRESULT OnGetDlgCode(HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // The dialog manager passes the key message it is about to handle; the pointer is null when it
    // asks in general.
    if (msg && msg->message == WM_KEYDOWN) {
        if (!Multi(hwnd) && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
            code &= ~DLGC_WANTARROWS;  // up and down leave a one-line field
        }
        // Without this the dialog would take Return for its default button. It applies just to
        // Return, so that Tab and Escape still reach the dialog.
        if (Multi(hwnd) && msg->wParam == VK_RETURN && (StyleOf(hwnd) & ES_WANTRETURN)) {
            code |= DLGC_WANTALLKEYS;
        }
    }
    return code;
}

LRESULT OnSetText(HWND hwnd, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    std::u16string value = text ? text : u"";
    if (!Multi(hwnd)) {
        const size_t brk = value.find_first_of(u"\r\n");
        if (brk != std::u16string::npos) {
            value.resize(brk);
        }
    }
    S(hwnd)->text.SetText(value);
    // Scrolling starts over with the new text; this has to precede TextChanged, which works out
    // the view and the caret from it.
    S(hwnd)->firstLine = 0;
    S(hwnd)->scrollX = 0;
    TextChanged(hwnd, true);
    return TRUE;
}

LRESULT OnGetSel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const CEditText& t = S(hwnd)->text;
    if (wParam) {
        *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(t.SelStart());
    }
    if (lParam) {
        *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(t.SelEnd());
    }
    // The packed result has 16 bits for each end, so larger values are capped: 70000 is returned
    // as 65535. The pointers receive the full values.
    return MAKELRESULT(std::min(t.SelStart(), 0xFFFF), std::min(t.SelEnd(), 0xFFFF));
}

LRESULT OnSetSel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    CEditText& t = S(hwnd)->text;
    const auto start = static_cast<int>(static_cast<INT_PTR>(wParam));
    const auto end = static_cast<int>(lParam);
    // A start of -1 drops the selection and leaves the caret in place.
    if (start == -1) {
        t.Select(t.Caret(), t.Caret());
    } else {
        // A negative end means the end of the text, so 0 and -1 select everything, as the combo
        // box does after a choice.
        t.Select(start, end < 0 ? t.Length() : end);
    }
    Refresh(hwnd);
    return 0;
}

LRESULT OnReplaceSel(HWND hwnd, WPARAM canUndo, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    std::u16string value = text ? text : u"";
    Filter(hwnd, value);
    // There is no read-only check as in UserReplace, so a program can still change a read-only
    // field. The caller decides whether the change can be undone.
    const bool fits = S(hwnd)->text.Replace(value, canUndo != 0);
    TextChanged(hwnd, true);
    if (!fits) {
        NotifyParent(hwnd, EN_MAXTEXT);
    }
    return 0;
}

// A negative line number stands for the line with the caret.
int LineArg(HWND hwnd, WPARAM wParam) {
    const auto line = static_cast<int>(static_cast<INT_PTR>(wParam));
    return line < 0 ? S(hwnd)->text.LineOf(S(hwnd)->text.Caret()) : line;
}

LRESULT OnLineIndex(HWND hwnd, WPARAM wParam) {
    const int line = LineArg(hwnd, wParam);
    const auto& lines = S(hwnd)->text.Lines();
    return line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].start : -1;
}

LRESULT OnLineLength(HWND hwnd, WPARAM wParam) {
    const CEditText& t = S(hwnd)->text;
    // The argument is a character index, not a line number: the result is the length of the line
    // that contains it.
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (index < 0) {
        // Characters of the selected lines that are not selected.
        const auto& a = t.Lines()[static_cast<size_t>(t.LineOf(t.SelStart()))];
        const auto& b = t.Lines()[static_cast<size_t>(t.LineOf(t.SelEnd()))];
        // For a line from 0 to 10 and a selection from 3 to 5 this gives 3 + 5 = 8.
        return (t.SelStart() - a.start) + (b.start + b.length - t.SelEnd());
    }
    if (index > t.Length()) {
        return 0;
    }
    return t.Lines()[static_cast<size_t>(t.LineOf(index))].length;
}

LRESULT OnGetLine(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    const auto line = static_cast<int>(wParam);
    const CEditText& t = S(hwnd)->text;
    if (!buffer || line < 0 || line >= static_cast<int>(t.Lines().size())) {
        return 0;
    }
    WORD max;
    // The caller puts the buffer's size in characters into its first word, which must be read
    // before the text overwrites it. No ending zero is written, so the caller has to use the
    // returned count.
    std::memcpy(&max, buffer, sizeof max);
    const auto& l = t.Lines()[static_cast<size_t>(line)];
    const int n = std::min<int>(max, l.length);
    std::memcpy(buffer, t.Text().data() + l.start, static_cast<size_t>(n) * sizeof(WCHAR));
    return n;
}

LRESULT OnLineFromChar(HWND hwnd, WPARAM wParam) {
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const CEditText& t = S(hwnd)->text;
    // An index past the end is taken as the end of the text and gives the last line.
    return t.LineOf(index < 0 ? t.Caret() : std::min(index, t.Length()));
}

LRESULT OnCharFromPos(HWND hwnd, LPARAM lParam) {
    const int index = CharFromPoint(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return MAKELRESULT(index, S(hwnd)->text.LineOf(index));
}

LRESULT OnPosFromChar(HWND hwnd, WPARAM wParam) {
    const POINT p = PosFromChar(hwnd, static_cast<int>(wParam));
    return MAKELRESULT(p.x, p.y);
}

LRESULT OnSetPasswordChar(HWND hwnd, WPARAM ch) {
    S(hwnd)->passwordChar = static_cast<WCHAR>(ch);
    DWORD style = StyleOf(hwnd);
    // The style bit follows the character, so that both tell the same. The layout is redone
    // because the bullets have other widths than the text.
    style = ch ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD));
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    Relayout(hwnd);
    Refresh(hwnd);
    return 0;
}

LRESULT OnSetReadOnly(HWND hwnd, WPARAM readOnly) {
    DWORD style = StyleOf(hwnd);
    style = readOnly ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnCut(HWND hwnd) {
    // The password test matters here too: CopyToClipboard would copy nothing, and the text would
    // then be deleted without a copy.
    if (S(hwnd)->passwordChar || ReadOnly(hwnd) || !S(hwnd)->text.HasSelection()) {
        return 0;
    }
    CopyToClipboard(hwnd);
    S(hwnd)->text.Replace(u"", true);
    TextChanged(hwnd, true);
    return 0;
}

LRESULT OnClear(HWND hwnd) {
    if (!ReadOnly(hwnd) && S(hwnd)->text.HasSelection()) {
        S(hwnd)->text.Replace(u"", true);
        TextChanged(hwnd, true);
    }
    return 0;
}

LRESULT OnUndo(HWND hwnd) {
    if (ReadOnly(hwnd) || !S(hwnd)->text.Undo()) {
        return FALSE;
    }
    // Undo changes the text like any edit, so the layout, window text and parent have to follow.
    TextChanged(hwnd, true);
    return TRUE;
}

LRESULT OnVScroll(HWND hwnd, WPARAM wParam) {
    EditState* s = S(hwnd);
    const int visible = VisibleLines(hwnd);
    int first = s->firstLine;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: --first; break;
        case SB_LINEDOWN: ++first; break;
        case SB_PAGEUP: first -= visible; break;
        case SB_PAGEDOWN: first += visible; break;
        case SB_THUMBTRACK:
        // The thumb position is looked up through the scroll bar and not taken from the message
        // alone.
        case SB_THUMBPOSITION: first = jux::ThumbPosition(hwnd, SB_VERT, wParam); break;
        case SB_TOP: first = 0; break;
        case SB_BOTTOM: first = static_cast<int>(s->text.Lines().size()); break;
        default: return 0;
    }
    // The cases above may overshoot; the limit is applied here once. With 20 lines and 6 visible,
    // SB_BOTTOM asks for 20 and gets 14.
    s->firstLine = std::clamp(first, 0, std::max(0, static_cast<int>(s->text.Lines().size()) - visible));
    UpdateScrollBar(hwnd);
    // Moves the caret with the text but does not call Refresh, whose ScrollToCaret would pull the
    // view straight back to the caret's line.
    PlaceCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// A multi-line edit scrolls three lines a notch; a single line leaves the
// wheel to its parent.
LRESULT OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (!Multi(hwnd)) {
        return DefWindowProcW(hwnd, WM_MOUSEWHEEL, wParam, lParam);
    }
    // One notch forward is 120 and gives 3, which scrolls up; two notches back give -6, which
    // scrolls down. Each line goes through OnVScroll and its limits.
    const int lines = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
    for (int i = 0; i < std::abs(lines); ++i) {
        OnVScroll(hwnd, lines > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    return 0;
}

LRESULT OnSize(HWND hwnd) {
    // A new width can move the line breaks, so the layout precedes the scrolling, which counts
    // lines.
    Relayout(hwnd);
    Refresh(hwnd);
    UpdateScrollBar(hwnd);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM font, LPARAM redraw) {
    S(hwnd)->font = reinterpret_cast<HFONT>(font);
    Relayout(hwnd);
    if (S(hwnd)->focused) {
        // The caret's height is fixed when it is made, so a new font needs a new caret. It starts
        // at 0, 0, and the Refresh below puts it in place.
        CreateCaret(hwnd, nullptr, std::max(1, Scaled(1)), LineHeightOf(hwnd));
        ShowCaret(hwnd);
    }
    Refresh(hwnd);
    (void)redraw;
    return 0;
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
        case WM_PAINT: return OnPaint(hwnd);
        // OnPaint fills the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: return OnSetFocus(hwnd);
        case WM_KILLFOCUS: return OnKillFocus(hwnd);
        case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
        case WM_LBUTTONDBLCLK: return OnLButtonDblClk(hwnd, lParam);
        case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONUP: return OnLButtonUp(hwnd);
        case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
        case WM_CHAR: return OnChar(hwnd, wParam);
        case WM_GETDLGCODE: return OnGetDlgCode(hwnd, lParam);
        case WM_SETTEXT: return OnSetText(hwnd, lParam);
        case WM_SIZE: return OnSize(hwnd);
        case WM_VSCROLL: return OnVScroll(hwnd, wParam);
        case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, wParam, lParam);
        case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
        case WM_GETFONT: return reinterpret_cast<LRESULT>(S(hwnd)->font);
        case WM_CUT: return OnCut(hwnd);
        case WM_COPY: CopyToClipboard(hwnd); return 0;
        // Pasted text takes the same path as typed text and so meets the same read-only check,
        // filter and limit.
        case WM_PASTE: UserReplace(hwnd, ClipboardText(hwnd)); return 0;
        case WM_CLEAR: return OnClear(hwnd);
        case WM_UNDO:
        case EM_UNDO: return OnUndo(hwnd);
        case EM_CANUNDO: return S(hwnd)->text.CanUndo();
        case EM_EMPTYUNDOBUFFER: S(hwnd)->text.EmptyUndo(); return 0;
        case EM_GETSEL: return OnGetSel(hwnd, wParam, lParam);
        case EM_SETSEL: return OnSetSel(hwnd, wParam, lParam);
        case EM_REPLACESEL: return OnReplaceSel(hwnd, wParam, lParam);
        case EM_GETLINECOUNT: return static_cast<LRESULT>(S(hwnd)->text.Lines().size());
        case EM_GETRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = TextArea(hwnd);
            return 0;
        case EM_LINEINDEX: return OnLineIndex(hwnd, wParam);
        case EM_LINELENGTH: return OnLineLength(hwnd, wParam);
        case EM_GETLINE: return OnGetLine(hwnd, wParam, lParam);
        case EM_LINEFROMCHAR: return OnLineFromChar(hwnd, wParam);
        case EM_CHARFROMPOS: return OnCharFromPos(hwnd, lParam);
        case EM_POSFROMCHAR: return OnPosFromChar(hwnd, wParam);
        case EM_SCROLLCARET: Refresh(hwnd); return TRUE;
        case EM_GETFIRSTVISIBLELINE: return S(hwnd)->firstLine;
        case EM_SETPASSWORDCHAR: return OnSetPasswordChar(hwnd, wParam);
        case EM_GETPASSWORDCHAR: return S(hwnd)->passwordChar;
        case EM_SETREADONLY: return OnSetReadOnly(hwnd, wParam);
        case EM_LIMITTEXT: S(hwnd)->text.SetLimit(static_cast<int>(wParam)); return 0;
        case EM_GETLIMITTEXT: return S(hwnd)->text.Limit();
        case EM_GETMODIFY: return S(hwnd)->text.Modified();
        case EM_SETMODIFY: S(hwnd)->text.SetModified(wParam != 0); return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() { RegisterControlClass(u"EDIT", ControlProc<EditState, EditProc>); }

}  // namespace jux::controls
