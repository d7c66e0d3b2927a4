// Pixel work on a DC's target. Rectangles and points here are in target
// coordinates; every write obeys the DC's clip (and `extraClip` when given).
// Used only under GdiLock().
#pragma once

#include "DeviceContext.h"
#include "FontFace.h"

namespace jux::gdi {

// Calls f(row pointer, y, x0, x1) for each clipped span of `r`.
template <class F>
void ForSpans(DeviceContext& dc, const RECT& r, F&& f) {
    const Target& t = dc.GetTarget();
    if (!t.width) return;
    for (const RECT& c : dc.Clip().Rects()) {
        RECT i = RectAnd(c, r);
        if (RectEmpty(i)) continue;
        for (int y = i.top; y < i.bottom; ++y) f(t.Row(y), y, i.left, i.right);
    }
}

// The brush's colour at a target pixel (pattern brushes follow the DC's
// brush origin, which is in device coordinates).
class BrushSampler {
public:
    BrushSampler(DeviceContext& dc, const Brush& brush);
    bool Null() const { return m_brush.style == BS_NULL; }
    uint32_t At(int x, int y) const;

private:
    const Brush& m_brush;
    int m_orgX = 0;
    int m_orgY = 0;
};

void FillWithBrush(DeviceContext& dc, const RECT& r, const Brush& brush);
void FillSolid(DeviceContext& dc, const RECT& r, uint32_t pixel);
void InvertArea(DeviceContext& dc, const RECT& r);
bool IsVisible(DeviceContext& dc, int x, int y);
void PutPixel(DeviceContext& dc, int x, int y, uint32_t pixel);
// A line without its last point, as LineTo draws it.
void DrawLine(DeviceContext& dc, int x0, int y0, int x1, int y1, const Pen& pen);
void DrawGlyph(DeviceContext& dc, const Glyph& glyph, int x, int baseline, uint32_t pixel, const RECT* extraClip);

}  // namespace jux::gdi
