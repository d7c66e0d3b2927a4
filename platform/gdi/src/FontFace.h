// A font realised at one pixel size: FreeType face, metrics and the glyph
// cache. Faces are made by FontEngine and shared by every font handle that
// asks for the same face and size. The glyph cache is bounded (least
// recently used out), so a glyph reference holds only until the next miss.
// Used only under GdiLock().
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace jux::gdi {

struct Glyph {
    int advance = 0;   // pixels
    int left = 0;      // bitmap offset from the pen position
    int top = 0;       // bitmap top above the baseline
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width * height, 0..255
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlinePos = 1;  // below the baseline
    int lineThickness = 1;
    int strikePos = 0;  // above the baseline
};

class FontFace {
public:
    FontFace(FT_Face face, int ppem, bool emboldenSynth, bool italicSynth, std::string family);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return m_metrics; }
    const std::string& Family() const { return m_family; }
    bool FixedPitch() const;
    static constexpr size_t kMaxGlyphs = 1024;
    static constexpr size_t kMaxGlyphBytes = 1 << 20;  // coverage bytes

    // The glyph of a code point, rendered and cached on first use.
    const Glyph& GetGlyph(uint32_t codePoint);
    // The advance alone, kept apart from the glyph cache for the common
    // scripts: measuring a text asks it for every character.
    int Advance(uint32_t codePoint)
    {
        if (codePoint >= kAdvanceCached)
            return GetGlyph(codePoint).advance;
        if (m_advances.empty())
            m_advances.assign(kAdvanceCached, -1);
        int& advance = m_advances[codePoint];
        if (advance < 0)
            advance = GetGlyph(codePoint).advance;
        return advance;
    }

private:
    bool Load(FT_Face face, uint32_t codePoint, bool embolden, bool italic, Glyph& out);
    void Render(uint32_t codePoint, Glyph& glyph);
    void DrawMissing(Glyph& glyph) const;
    void Trim();

    struct CachedGlyph {
        uint32_t codePoint;
        Glyph glyph;
    };

    FT_Face m_face;
    int m_ppem;
    bool m_embolden;
    bool m_italic;
    std::string m_family;
    FontMetrics m_metrics;
    std::list<CachedGlyph> m_glyphs;  // most recently used first
    std::unordered_map<uint32_t, std::list<CachedGlyph>::iterator> m_index;
    size_t m_glyphBytes = 0;
    static constexpr uint32_t kAdvanceCached = 0x530;  // Latin, Greek, Cyrillic
    std::vector<int> m_advances;                        // -1: not known yet
};

}  // namespace jux::gdi
