// Small drawing helpers of the program's own painting: gradients, frames,
// lines, text.
#pragma once

#include <windows.h>

namespace ClPaint {

bool Intersects(const RECT& a, const RECT& b);
void Gradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
void Frame(HDC dc, const RECT& rect, COLORREF color);
void Line(HDC dc, int x0, int y, int x1, COLORREF color);
// Width of the text in dc, or -1 when it cannot be measured.
int TextWidth(HDC dc, const WCHAR* text);
void Text(HDC dc, const WCHAR* text, RECT rect, COLORREF color, UINT flags);

}  // namespace ClPaint
