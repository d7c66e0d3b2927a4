// What a message header and an info line share: a 16-pixel picture and two
// texts laid out as runs beside it, wrapping character by character, the
// first text in the name font and the second in the time font. Selection,
// copying, search (both texts as one stream) and cursor moves work over the
// runs of both texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CLayoutBlock.h"
#include "CLayoutTextRun.h"

class CLayoutLabel : public CLayoutBlock {
public:
    CLayoutLabel(int image, const WCHAR* first, const WCHAR* second, ILayoutHost* host);

    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override;
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    RECT& Layout(RECT& rect) override;
    int Find(const WCHAR* needle, const FindOptions& options, HDC& dc) override;
    void ResetFind() override { m_findPos = -1; }
    void ShiftY(int dy) override;

    void DeleteRuns();
    // Lets go of the runs and width arrays; the next Layout makes them again.
    void ReleaseLayout();
    void SetImage(int image) { m_image = image; }
    int GetImage() const { return m_image; }
    const std::u16string& GetFirst() const { return m_first; }
    const std::u16string& GetSecond() const { return m_second; }
    bool IsPictureSelected() const { return m_pictureSelected != 0; }
    const std::vector<std::unique_ptr<CLayoutTextRun>>& GetRuns() const { return m_runs; }
    int GetFirstRunCount() const { return m_firstRuns; }

protected:
    virtual bool ShowFirst() = 0;
    virtual bool ShowSecond() = 0;
    // Room between the two texts.
    virtual int Gap() = 0;
    virtual COLORREF TextColor() = 0;
    // The header's " :" after the texts.
    virtual void LayoutExtra() {}
    virtual void DrawExtra(HDC dc, int scroll) {}
    virtual void SelectExtra(const POINT& upper, const POINT& lower) {}
    virtual void AppendSelectedExtra(std::u16string& buffer) {}
    virtual int ExtraBottom() { return m_rect.top; }
    // The body continues the last line (header only).
    virtual bool BodyContinuesLastLine() { return false; }
    // Right edge of the texts on the last line.
    virtual int TextEnd();

    HFONT FontOf(size_t run);
    int X0() const;

    int m_image;
    std::u16string m_first;
    std::u16string m_second;
    std::vector<std::unique_ptr<CLayoutTextRun>> m_runs;
    int m_firstRuns = 0;
    int m_pictureSelected = 0;
    int m_firstHeight = 0;   // line height of the first text when laid out, else 0
    int m_secondHeight = 0;

private:
    // Places the text's characters as runs from (x, lineTop), wrapping at the
    // right edge; content tells whether the current line already shows text.
    void PlaceText(const std::u16string& text, const std::vector<int>& widths, int height, int& x, int& lineTop,
                   bool content, bool& firstLine);
    int LineOf(int run) const;
    // The run of a line nearest to x.
    int RunOfLine(int line, int x) const;
    POINT& HitRun(POINT& result, int run, const POINT& pt, HDC& dc);
    POINT& GiveUp(POINT& result, int x, int y);

    std::vector<int> m_firstWidths;
    std::vector<int> m_secondWidths;
    int m_findPos = -1;
    int m_cursorRun = -1;
};
