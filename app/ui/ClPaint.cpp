/*
 * Draws vertical gradients, outlines, horizontal lines and text into a device context that the
 * caller owns, and measures text and tests rectangles for overlap. The functions keep no state and
 * do not call one another. Pens made here are deselected before they are deleted, because a pen
 * still in use by a context must not be deleted.
 */
#include "ClPaint.h"

namespace ClPaint {

bool Intersects(const RECT& a, const RECT& b)
{
    // Edges are exclusive: rectangles spanning 0 to 10 and 10 to 20 only touch and do not
    // intersect.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Gradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2] = {};
    v[0].x = rect.left;
    v[0].y = rect.top;
    // Vertex colours have 16 bits a channel, so 0xFF becomes 0xFF00.
    v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
    v[1].x = rect.right;
    v[1].y = rect.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
    GRADIENT_RECT mesh = {0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void Frame(HDC dc, const RECT& rect, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush leaves the inside of the rectangle unpainted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void Line(HDC dc, int x0, int y, int x1, COLORREF color)
{
    // LineTo leaves out its end point: from 2 to 5, pixels 2, 3 and 4 are drawn.
    if (x1 <= x0)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

int TextWidth(HDC dc, const WCHAR* text)
{
    SIZE size = {};
    int length = 0;
    while (text && text[length])
        ++length;
    if (!GetTextExtentPoint32W(dc, text ? text : u"", length, &size))
        return -1;
    return size.cx;
}

void Text(HDC dc, const WCHAR* text, RECT rect, COLORREF color, UINT flags)
{
    SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, color);
    DrawTextW(dc, text ? text : u"", -1, &rect, flags);
    SetTextColor(dc, old);
}

}  // namespace ClPaint
