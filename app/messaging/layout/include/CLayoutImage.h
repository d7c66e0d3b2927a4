// An inline smiley: the run stands for the smiley's code in the text and
// places the smiley window (owned by the message body) one pixel inside its
// top-left corner. It draws only its selection; the window paints the picture.
#pragma once

#include "CLayoutBox.h"

class CAnimatedImageWnd;

class CLayoutImage : public CLayoutBox {
public:
    CLayoutImage(const RECT& rect, ILayoutHost* host, const WCHAR* text, int start, int len, CAnimatedImageWnd* window);

    int GetType() const override { return 6; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override { m_selected = 0; }
    void AppendSelectedText(std::u16string& buffer) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override { m_cursor = -1; }
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    bool SelectRange(int first, int last, HDC& dc) override;

    // Puts the window at its place in view coordinates.
    void MoveWindowTo(int scroll);
    CAnimatedImageWnd* GetWindow() const { return m_window; }
    void SetWindow(CAnimatedImageWnd* window) { m_window = window; }
    bool IsSelected() const { return m_selected != 0; }
    int GetCursor() const { return m_cursor; }

private:
    int Mid() const { return (m_rect.left + m_rect.right) / 2; }
    // Top of the caret: the bottom less the text font's height.
    int CaretTop();
    void PlaceWindow(int x, int y);

    CAnimatedImageWnd* m_window;
    int m_selected = 0;
    int m_cursor = -1;
};
