/*
 * Measures and draws one line of UTF-16 text by walking it one code point at a time and adding up
 * the face's advances. Measuring and drawing share one decoder, so both split surrogate pairs
 * alike and a width measured beforehand matches the run drawn later. Drawing works from back to
 * front: background fills, glyphs, then underline, strikeout and prefix mark. The origin is
 * translated to target coordinates once, and advances are added to it there unscaled.
 */
#include "TextRun.h"

#include "Pixel.h"
#include "Raster.h"

namespace jux::gdi {

namespace {
bool High(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }
bool Low(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

// Code point at i and the number of units it takes.
uint32_t CodePoint(const WCHAR* text, int n, int i, int& units) {
    units = 1;
    WCHAR c = text[i];
    // Both halves must lie inside n, so a run cut through a pair yields U+FFFD for the stray half
    // and does not read past the end.
    if (High(c) && i + 1 < n && Low(text[i + 1])) {
        units = 2;
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((uint32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    if (High(c) || Low(c)) return 0xFFFD;
    return c;
}
}  // namespace

void TextAdvances(FontFace& face, const WCHAR* text, int n, int* out) {
    for (int i = 0; i < n;) {
        int units;
        uint32_t cp = CodePoint(text, n, i, units);
        out[i] = face.Advance(cp);
        // The zero keeps a plain sum over units equal to the width.
        if (units == 2) out[i + 1] = 0;
        i += units;
    }
}

int TextWidth(FontFace& face, const WCHAR* text, int n) {
    int width = 0;
    for (int i = 0; i < n;) {
        int units;
        width += face.Advance(CodePoint(text, n, i, units));
        i += units;
    }
    return width;
}

int DrawTextRun(DeviceContext& dc, int x, int top, const WCHAR* text, int n, const RunStyle& style) {
    x = DeviceContext::Saturate(x);
    top = DeviceContext::Saturate(top);
    FontFace* face = dc.Face();
    // Without a face nothing is painted, not even the background.
    if (!face) return 0;
    const FontMetrics& m = face->Metrics();
    std::vector<int> measured;
    const int* adv = style.advances;
    if (!adv) {
        measured.resize(n);
        TextAdvances(*face, text, n, measured.data());
        adv = measured.data();
    }
    int width = 0;
    for (int i = 0; i < n; ++i) width += adv[i];

    RECT clip{};
    const RECT* clipTarget = nullptr;
    if (style.clip) {
        clip = dc.ToTarget(*style.clip);
        clipTarget = &clip;
    }
    uint32_t bk = ToPixel(dc.State().bkColor);
    auto fill = [&](RECT logical) {
        RECT t = dc.ToTarget(logical);
        // Both rectangles are in target coordinates by now, so they can be intersected directly.
        if (clipTarget) t = RectAnd(t, *clipTarget);
        FillSolid(dc, t, bk);
    };
    if (style.opaqueRect) fill(*style.opaqueRect);
    if (style.opaque) fill({x, top, x + width, top + m.height});

    uint32_t color = ToPixel(dc.State().textColor);
    int baseline = dc.Ty(top + m.ascent);
    int pen = dc.Tx(x);
    for (int i = 0; i < n;) {
        int units;
        uint32_t cp = CodePoint(text, n, i, units);
        DrawGlyph(dc, face->GetGlyph(cp), pen, baseline, color, clipTarget);
        // Advances passed in may give the second unit a width of its own; adding both keeps the
        // pen in step with the summed width.
        pen += adv[i] + (units == 2 ? adv[i + 1] : 0);
        i += units;
    }
    auto line = [&](int x0, int x1, int y) {
        RECT t{x0, y, x1, y + m.lineThickness};
        if (clipTarget) t = RectAnd(t, *clipTarget);
        FillSolid(dc, t, color);
    };
    const LOGFONTW* lf = nullptr;
    if (dc.State().font) lf = &dc.State().font->Description();
    int x0 = dc.Tx(x);
    if (lf && lf->lfUnderline) line(x0, x0 + width, baseline + m.underlinePos);
    if (lf && lf->lfStrikeOut) line(x0, x0 + width, baseline - m.strikePos);
    if (style.mark >= 0 && style.mark < n) {
        int start = x0;
        for (int i = 0; i < style.mark; ++i) start += adv[i];
        line(start, start + adv[style.mark], baseline + m.underlinePos);
    }
    return width;
}

}  // namespace jux::gdi
