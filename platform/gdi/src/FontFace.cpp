/*
 * Holds one FreeType face at a fixed pixel size, works out its metrics in the constructor and
 * renders glyphs on demand. GetGlyph() answers from the cache or calls Render(), which tries this
 * face, then a fallback face from FontEngine, then a hollow box. The list owns the glyphs and the
 * map points into it, so list, map and byte count must change together. The object owns the
 * FT_Face and closes it when destroyed.
 */
#include "FontFace.h"

#include <algorithm>

#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "FontEngine.h"

namespace jux::gdi {

namespace {
// FreeType's 26.6 values have 64 units per pixel: 650, about 10.16 pixels, gives 11 here and 10
// from Round26().
int Ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
}  // namespace

FontFace::FontFace(FT_Face face, int ppem, bool embolden, bool italic, std::string family)
    : m_face(face), m_ppem(ppem), m_embolden(embolden), m_italic(italic), m_family(std::move(family)) {
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(ppem));
    const FT_Size_Metrics& sm = m_face->size->metrics;
    m_metrics.ascent = Ceil26(sm.ascender);
    m_metrics.descent = Ceil26(-sm.descender);
    // A face that asks for its typographic line still gets the device's cell:
    // its Windows ascent and descent.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // Version 0xFFFF marks a missing OS/2 table, and bit 7 asks for typographic metrics.
    // usWinDescent is positive downwards, so unlike `sm.descender` it needs no sign change.
    if (FT_IS_SCALABLE(m_face) && os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7)) &&
        os2->usWinAscent > 0) {
        m_metrics.ascent = Round26(FT_MulFix(os2->usWinAscent, sm.y_scale));
        m_metrics.descent = Round26(FT_MulFix(os2->usWinDescent, sm.y_scale));
    }
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internalLeading = std::max(0, m_metrics.height - ppem);
    m_metrics.maxCharWidth = Ceil26(sm.max_advance);
    if (FT_IS_SCALABLE(m_face)) {
        FT_Fixed scale = sm.y_scale;
        int thickness = Round26(FT_MulFix(m_face->underline_thickness, scale));
        m_metrics.lineThickness = std::max(1, thickness);
        m_metrics.underlinePos = std::max(1, Round26(-FT_MulFix(m_face->underline_position, scale)));
        // Keeps the underline inside the cell where possible: with descent 3, position 2 and
        // thickness 2 the sum is 4, so the position becomes 1.
        if (m_metrics.underlinePos + m_metrics.lineThickness > m_metrics.descent)
            m_metrics.underlinePos = std::max(1, m_metrics.descent - m_metrics.lineThickness);
    }
    // Must follow the ascent and line thickness, which DrawMissing() may read. The average width
    // is still 0 at this point, so a box drawn now gets the minimum advance of 4.
    int xHeight = GetGlyph('x').height;
    m_metrics.strikePos = xHeight > 0 ? (xHeight + 1) / 2 : m_metrics.ascent / 3;
    // Average width as the device reports it: weighted towards lower case.
    int ave = GetGlyph('x').advance;
    m_metrics.aveCharWidth = ave > 0 ? ave : std::max(1, ppem / 2);
}

FontFace::~FontFace() { FT_Done_Face(m_face); }

bool FontFace::FixedPitch() const { return FT_IS_FIXED_WIDTH(m_face); }

// False means the glyph could not be loaded and the caller should look elsewhere; a failed
// rendering still returns true. Slanting and thickening work on the outline, so they precede
// rendering, and the advance is read after them because thickening can widen it.
bool FontFace::Load(FT_Face face, uint32_t codePoint, bool embolden, bool italic, Glyph& out) {
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (italic) FT_GlyphSlot_Oblique(slot);
    if (embolden) FT_GlyphSlot_Embolden(slot);
    out.advance = Round26(slot->advance.x);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return true;  // keeps the advance
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // FreeType's rows may be padded, so `pitch` steps the source while the copy is packed at
        // `width` bytes per row.
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

const Glyph& FontFace::GetGlyph(uint32_t codePoint) {
    // Values beyond Unicode share the cache entry of the replacement character.
    if (codePoint >= 0x110000) codePoint = 0xFFFD;
    auto found = m_index.find(codePoint);
    if (found != m_index.end()) {
        // Splicing keeps list iterators valid, so the map needs no update.
        m_glyphs.splice(m_glyphs.begin(), m_glyphs, found->second);
        return found->second->glyph;
    }
    Glyph glyph;
    Render(codePoint, glyph);
    // Counted before the move below empties `glyph`.
    m_glyphBytes += glyph.coverage.size();
    m_glyphs.push_front(CachedGlyph{codePoint, std::move(glyph)});
    m_index[codePoint] = m_glyphs.begin();
    Trim();
    return m_glyphs.front().glyph;
}

void FontFace::Render(uint32_t codePoint, Glyph& glyph) {
    // Control and zero-width characters keep the default glyph, with no advance and no pixels,
    // instead of becoming a box.
    bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x200B ||
                   codePoint == 0xFEFF;
    if (control || Load(m_face, codePoint, m_embolden, m_italic, glyph)) return;
    FontFace* other = FontEngine::Instance().Fallback(codePoint, m_ppem, m_embolden, m_italic);
    // Calling Load() rather than GetGlyph() on the other face prevents a chain of further
    // fallbacks. The result is stored in this face's cache, so `other` is not needed afterwards.
    if (other && other != this && other->Load(other->m_face, codePoint, other->m_embolden, other->m_italic, glyph))
        return;
    DrawMissing(glyph);
}

// No installed face has the character: a hollow box, never blank space.
void FontFace::DrawMissing(Glyph& glyph) const {
    glyph = Glyph{};
    // An average width of 7 and an ascent of 12 give a box 5 wide and 9 high, with one empty
    // column on each side.
    const int advance = std::max(4, m_metrics.aveCharWidth);
    const int thickness = std::max(1, m_metrics.lineThickness);
    glyph.advance = advance;
    glyph.left = 1;
    glyph.width = advance - 2;
    glyph.height = std::max(4, m_metrics.ascent * 3 / 4);
    glyph.top = glyph.height;
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            bool edge = x < thickness || y < thickness || x >= glyph.width - thickness ||
                        y >= glyph.height - thickness;
            if (edge) glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = 255;
        }
    }
}

// Least recently used glyphs out; the newest always stays.
void FontFace::Trim() {
    while (m_glyphs.size() > 1 && (m_glyphs.size() > kMaxGlyphs || m_glyphBytes > kMaxGlyphBytes)) {
        CachedGlyph& last = m_glyphs.back();
        // Size and code point must be read before pop_back() destroys the node `last` refers to.
        m_glyphBytes -= last.glyph.coverage.size();
        m_index.erase(last.codePoint);
        m_glyphs.pop_back();
    }
}

}  // namespace jux::gdi
