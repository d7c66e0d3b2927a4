// Sizes given for 96 dpi, scaled to the screen, and the text helpers shared
// by the layout elements.
#pragma once

#include <windows.h>

#include "HIDPI.h"

namespace Layout {

inline int ScaleX(int size) { return (g_HIDPI_LogPixelsX * size + 48) / 96; }
inline int ScaleY(int size) { return (g_HIDPI_LogPixelsY * size + 48) / 96; }
// A 16-pixel picture scaled to the screen.
inline int IconSize() { return (g_HIDPI_LogPixelsX + 3) * 16 / 96; }
// Pen width of link underlines and their distance from the bottom.
inline int LinePixels() { return (g_HIDPI_LogPixelsY + 48) / 96; }

inline bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Units of the character that starts at text[i] (2 for a surrogate pair).
inline int UnitsAt(const WCHAR* text, int i, int end)
{
    return i + 1 < end && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// Index of the first unit of the character that ends at text[i].
inline int CharStart(const WCHAR* text, int i, int begin)
{
    return i > begin && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1]) ? i - 1 : i;
}

// Orders two selection points: the upper one has the smaller y (equal y:
// the first given).
inline void OrderPoints(const POINT& from, const POINT& to, POINT& upper, POINT& lower)
{
    if (to.y < from.y) {
        upper = to;
        lower = from;
    } else {
        upper = from;
        lower = to;
    }
}

}  // namespace Layout
