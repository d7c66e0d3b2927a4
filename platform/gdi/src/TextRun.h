// Measuring and drawing one line of UTF-16 text in a face. Used only under
// GdiLock().
#pragma once

#include <vector>

#include "DeviceContext.h"

namespace jux::gdi {

// Advance of every UTF-16 unit (a surrogate pair's second unit gets 0).
void TextAdvances(FontFace& face, const WCHAR* text, int n, int* out);
int TextWidth(FontFace& face, const WCHAR* text, int n);

struct RunStyle {
    const int* advances = nullptr;  // per unit; measured from the face when null
    const RECT* clip = nullptr;     // logical; glyphs and background stay inside
    const RECT* opaqueRect = nullptr;  // logical; filled with the background colour first
    bool opaque = false;            // fill the text's own box with the background colour
    int mark = -1;                  // unit underlined as a keyboard prefix
};

// Draws with the DC's font and text colour, the line's top-left at (x, top)
// in logical coordinates. Returns the run's width.
int DrawTextRun(DeviceContext& dc, int x, int top, const WCHAR* text, int n, const RunStyle& style);

}  // namespace jux::gdi
