// The body of a message entry: the text split into smiley, link and plain
// tokens, a smiley window for every smiley shown, and the lines that word
// wrap makes of the tokens. The first line may continue beside the header.
//
// Every line break of the stored text is CR LF; trailing breaks are removed.
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CLayoutBlock.h"
#include "CLayoutLine.h"

class CAnimatedImageWnd;
class CLayoutHeader;

struct LayoutToken {
    enum Kind : int { Smiley = 6, Text = 7, Link = 8 };

    int first;
    int length;
    int kind;
    // Smileys: the index in the smiley set while splitting, then the index of
    // the token's window in the body's window list.
    int window;
};

class CLayoutMessageText : public CLayoutBlock {
public:
    CLayoutMessageText(const WCHAR* text, CLayoutHeader* header, ILayoutHost* host, bool noSmileys);
    ~CLayoutMessageText() override;

    int GetType() const override { return 4; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    bool OnTap(const POINT& pt) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override;
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    RECT& Layout(RECT& rect) override;
    int Find(const WCHAR* needle, const FindOptions& options, HDC& dc) override;
    void ResetFind() override { m_findPos = -1; }
    void ShiftY(int dy) override;
    void AppendText(std::u16string& buffer) override;

    // Lowers the number of smileys shown as pictures; true when pictures
    // turned into text (the first ones of the text go first).
    bool SetMaxSmileys(int allowance);
    void ConvertExcessSmileys();
    // Lets go of the lines and the width array (not with smiley windows: they
    // need their runs); the next Layout makes them again.
    void ReleaseLayout();
    void MoveImageWindows(int scroll);
    void StartAnimations();
    void StopAnimations();
    void BlankImages();
    // Where the first line starts, from the entry's left edge.
    int GetFirstLineIndent();

    // Removes trailing line breaks and makes every break CR LF.
    static void NormalizeLineBreaks(std::u16string& text);

    const std::u16string& GetText() const { return m_text; }
    const std::vector<LayoutToken>& GetTokens() const { return m_tokens; }
    const std::vector<std::unique_ptr<CLayoutLine>>& GetLines() const { return m_lines; }
    int GetSmileyCount() const { return static_cast<int>(m_windows.size()); }
    int GetAllowance() const { return m_allowance; }
    bool IsLaidOut() const { return m_laidOut != 0; }
    bool HasFindPosition() const { return m_findPos >= 0; }
    bool IsBesideHeader() const { return m_beside; }

private:
    struct Item;
    void Tokenize();
    void FindSmileys(CSmileySet* set);
    void FindLinks();
    void FillTextTokens();
    bool Overlaps(int first, int length) const;
    void BuildItems(std::vector<Item>& items);
    // Makes the line of items [from, to) at (x, top).
    CLayoutLine* MakeLine(const std::vector<Item>& items, int from, int to, int x, int top);
    // Centres the first line on the header's last line.
    void CentreOnHeader(CLayoutLine* line, int t, int b);
    void GiveUpCursor();
    // Makes the missing smiley windows and hands them to their picture runs.
    void MakeWindows();
    HFONT TextFont();

    std::u16string m_text;
    CLayoutHeader* m_header;
    std::vector<LayoutToken> m_tokens;
    // One slot per smiley shown as a picture, in text order; its window is
    // made when the body is first moved into place (a flood of messages
    // converted before they are ever painted makes none).
    std::vector<std::unique_ptr<CAnimatedImageWnd>> m_windows;
    std::vector<int> m_smileyIndex;  // the slot's smiley in the set
    std::vector<std::unique_ptr<CLayoutLine>> m_lines;
    std::vector<int> m_widths;
    int m_lineHeight = 0;
    int m_allowance = 0;
    int m_laidOut = 0;
    int m_cursorLine = -1;
    int m_findPos = -1;
    bool m_beside = false;
};
