// A piece of the chat log's laid-out document: a rectangle in document
// pixels that draws itself, takes its part of a selection, hands out its
// selected text, answers taps, and holds and moves the keyboard cursor.
//
// Type ids: 0 document, 1 separator, 2 message, 3 header, 4 message body,
// 5 line, 6 picture run, 7 text run, 8 link run, 9 info line.
//
// Cursor moves: 0 current, 1 right, 2 left, 3 up, 4 down, 5 home, 6 end,
// 7 entry start (or the previous entry's), 8 next entry. An element that
// cannot move inside itself gives the cursor up and answers x = -1 (out
// backwards) or y = -1 (out forwards); without the cursor it answers (-1, -1).
//
// Copied text is appended to one growing buffer. GUI thread only.
#pragma once

#include <string>

#include <windows.h>

#include "ILayoutHost.h"

namespace LayoutMove {
enum : int { Current = 0, Right, Left, Up, Down, Home, End, ItemStart, NextItem };
}

class CLayoutElement {
public:
    explicit CLayoutElement(ILayoutHost* host) : m_host(host) {}
    CLayoutElement(const CLayoutElement&) = delete;
    CLayoutElement& operator=(const CLayoutElement&) = delete;

    virtual int GetType() const { return -1; }
    virtual ~CLayoutElement() = default;
    // Paints with the rectangle moved up by the scroll position.
    virtual void Draw(HDC& dc, int scroll) = 0;
    virtual void SetSelection(const POINT& from, const POINT& to, HDC& dc) = 0;
    virtual void ClearSelection() = 0;
    virtual void AppendSelectedText(std::u16string& buffer) = 0;
    virtual bool OnTap(const POINT& pt) { return false; }
    virtual POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) = 0;
    virtual void ResetCursor() = 0;
    virtual POINT& MoveCursor(POINT& result, int move, HDC& dc) = 0;

    const RECT& GetRect() const { return m_rect; }
    ILayoutHost* GetHost() const { return m_host; }

protected:
    static POINT& Answer(POINT& result, int x, int y)
    {
        result.x = x;
        result.y = y;
        return result;
    }

    RECT m_rect{0, 0, 0, 0};
    ILayoutHost* m_host;
};
