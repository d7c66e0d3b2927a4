/*
 * Turns a font description into a cached FreeType face. Realize() maps the requested name to a
 * family, lets fontconfig choose a file through MatchPattern(), and hands the result to Open(),
 * which settles the pixel size and the synthetic styles; Find() then reuses or creates the face.
 * Fallback() reaches the same Open() from a code point instead of a name. The face cache and the
 * FreeType library are shared by these steps without locking of their own, so callers must hold
 * GdiLock().
 */
#include "FontEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "GdiObject.h"
#include "jux/Utf8.h"

#include <fontconfig/fontconfig.h>

namespace jux::gdi {

std::string ToUtf8(const char16_t* text, size_t n) {
    return jux::ToUtf8(text, n);
}

std::u16string FromUtf8(const std::string& text) {
    return jux::FromUtf8(text);
}

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower() is undefined for negative values,
    // which UTF-8 bytes can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Face names the program may ask for, and the family that stands in for them.
// The device's sans faces go to a Tahoma-metric face when one is installed,
// else to the condensed DejaVu (Realize adds both as fallbacks): the plain
// one is wider than the device font, and labels would not fit.
const char* DeviceFamily(const std::string& face, BYTE pitch) {
    static const std::pair<const char*, const char*> kMap[] = {
        {"", "Tahoma"},
        {"tahoma", "Tahoma"},
        {"ms shell dlg", "Tahoma"},
        {"ms shell dlg 2", "Tahoma"},
        {"segoe ui", "Tahoma"},
        {"system", "Tahoma"},
        {"arial", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"ms sans serif", "Tahoma"},
        {"courier new", "DejaVu Sans Mono"},
        {"courier", "DejaVu Sans Mono"},
        {"lucida console", "DejaVu Sans Mono"},
        {"consolas", "DejaVu Sans Mono"},
        {"times new roman", "DejaVu Serif"},
        {"georgia", "DejaVu Serif"},
    };
    std::string lower = Lower(face);
    // Must come before the table, whose empty entry would give Tahoma even to a caller asking for
    // a fixed pitch. The low two bits hold the pitch; the rest is the font family.
    if (lower.empty() && (pitch & 3) == FIXED_PITCH) return "DejaVu Sans Mono";
    for (const auto& [from, to] : kMap)
        if (lower == from) return to;
    // Null tells Realize() to pass the requested name to fontconfig unchanged.
    return nullptr;
}

const char16_t* const kDeviceFaces[] = {u"Courier New", u"Tahoma"};

// Debian ships its Tahoma-metric face outside fontconfig's folders.
void AddTahomaFace() {
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
}

}  // namespace

// All fields but `face` form the cache key. `embolden` and `italic` mean styles synthesised on top
// of the file, not styles the file already has.
struct FontEngine::Entry {
    std::string file;
    int index;
    int ppem;
    bool embolden;
    bool italic;
    std::shared_ptr<FontFace> face;
};

FontEngine& FontEngine::Instance() {
    // Never deleted, so the FreeType library is still there for faces released during static
    // destruction.
    static FontEngine* engine = new FontEngine();
    return *engine;
}

FontEngine::FontEngine() {
    FcInit();
    AddTahomaFace();
    // fontconfig keeps its configuration through offsets the leak checker cannot
    // follow; giving it back at exit keeps leak reports clean.
    std::atexit([] {
        // Taking the lock keeps FcFini() from running while another thread uses fontconfig under
        // it.
        GdiGuard guard(GdiLock());
        FcFini();
    });
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    m_library = library;
}

// The caller keeps ownership of the pattern, which is modified here. Both substitutions have to
// run before FcFontMatch(), which expects a completed pattern. File and family are copied into
// `out` because fontconfig's strings die with `match`.
bool FontEngine::MatchPattern(void* p, Match& out) {
    FcPattern* pattern = static_cast<FcPattern*>(p);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        // A demibold file already counts as bold, so Open() does not thicken it further.
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

// A positive `cellHeight` replaces `ppem` with a size computed from the face; 0 leaves `ppem` as
// given. Styles are synthesised only where the matched file lacks them. The result is null when
// the file cannot be opened or is not scalable.
std::shared_ptr<FontFace> FontEngine::Open(const Match& match, int ppem, bool wantBold, bool wantItalic,
                                           LONG cellHeight) {
    bool embolden = wantBold && !match.bold;
    bool italic = wantItalic && !match.italic;
    FT_Library library = static_cast<FT_Library>(m_library);
    if (cellHeight > 0) {
        // Cell height: find the size whose ascent + descent fits it.
        FT_Face probe = nullptr;
        if (FT_New_Face(library, match.file.c_str(), match.index, &probe) != 0) return nullptr;
        // The descender is negative, so subtracting it adds its depth. With 2048 units per em,
        // ascender 1900 and descender -500, the span is 2400, and a cell of 16 gives 16 * 2048 /
        // 2400 = 13 ppem, rounded down.
        int span = probe->ascender - probe->descender;
        if (span > 0) ppem = std::max(1, static_cast<int>(int64_t{cellHeight} * probe->units_per_EM / span));
        FT_Done_Face(probe);
    }
    ppem = std::clamp(ppem, 1, 1000);
    std::shared_ptr<FontFace> face = Find(match, ppem, embolden, italic);
    // A cell height is an upper bound: rounding up the ascent and descent may overshoot it.
    while (cellHeight > 0 && face && face->Metrics().height > cellHeight && ppem > 1)
        face = Find(match, --ppem, embolden, italic);
    return face;
}

std::shared_ptr<FontFace> FontEngine::Find(const Match& match, int ppem, bool embolden, bool italic) {
    FT_Library library = static_cast<FT_Library>(m_library);
    for (auto it = m_faces.begin(); it != m_faces.end(); ++it)
        if (it->ppem == ppem && it->embolden == embolden && it->italic == italic && it->index == match.index &&
            it->file == match.file) {
            // Splicing moves the node to the front without invalidating `it`, so the entry can
            // still be read afterwards.
            m_faces.splice(m_faces.begin(), m_faces, it);
            return it->face;
        }
    FT_Face face = nullptr;
    if (FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    // The constructor asks for the glyph of 'x', which can come back into this cache through
    // Fallback(). The entry is therefore added only afterwards, and no iterator is held across the
    // call.
    auto made = std::make_shared<FontFace>(face, ppem, embolden, italic, match.family);
    m_faces.push_front(Entry{match.file, match.index, ppem, embolden, italic, made});
    // Eviction drops only the cache's reference: a face held by a Font lives on, while a raw
    // pointer from Fallback() may dangle.
    if (m_faces.size() > kMaxCachedFaces) m_faces.pop_back();
    return made;
}

std::shared_ptr<FontFace> FontEngine::Realize(const LOGFONTW& font) {
    // The name may fill the whole array without a terminator, so the count is bounded by
    // LF_FACESIZE.
    size_t n = 0;
    while (n < LF_FACESIZE && font.lfFaceName[n]) ++n;
    std::string face = ToUtf8(font.lfFaceName, n);
    const char* family = DeviceFamily(face, font.lfPitchAndFamily);
    bool bold = font.lfWeight >= FW_SEMIBOLD;
    bool italic = font.lfItalic != 0;

    FcPattern* pattern = FcPatternCreate();
    // Fontconfig prefers families in the order they are added, so the requested or mapped one must
    // come first.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family ? family : face.c_str()));
    if (family && std::string(family) == "Tahoma")
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Condensed"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Match match;
    bool found = MatchPattern(pattern, match);
    FcPatternDestroy(pattern);
    if (!found) return nullptr;

    LONG height = font.lfHeight;
    // A negative height gives the em size, a positive one the cell height, and zero falls back to
    // a 12-pixel em. So -16 passes ppem 16 and cell height 0, while 20 passes ppem 0, which Open()
    // recomputes from the cell.
    if (height == 0) height = -12;
    int ppem = height < 0 ? -height : 0;
    return Open(match, ppem, bold, italic, height > 0 ? height : 0);
}

// The best match for a character set need not hold the character: the
// sorted list is walked to the first outline face that does.
FontFace* FontEngine::Fallback(uint32_t codePoint, int ppem, bool bold, bool italic) {
    // Bold and italic are left out of the pattern; Open() synthesises whichever the chosen file
    // lacks.
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // The list comes ordered by closeness to the pattern, so the first usable entry is the best
    // one. FcTrue drops fonts that add no characters to those before them.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    Match match;
    bool found = false;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* chars = nullptr;
        FcBool scalable = FcFalse;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, codePoint) ||
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcChar8* family = nullptr;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
            match.family = reinterpret_cast<const char*>(family);
        match.file = reinterpret_cast<const char*>(file);
        match.index = index;
        match.bold = weight >= FC_WEIGHT_DEMIBOLD;
        match.italic = slant != FC_SLANT_ROMAN;
        found = true;
    }
    // `match` holds copies of the strings, so the list can be freed before Open() uses them.
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(set);
    if (!found) return nullptr;
    return Open(match, ppem, bold, italic, 0).get();  // the cache holds it
}

std::vector<std::u16string> FontEngine::Families() {
    // The set gives both the sorted order and the removal of repeats, such as the several style
    // files of one family.
    std::set<std::u16string> names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                names.insert(FromUtf8(reinterpret_cast<const char*>(family)));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Added even when not installed, since Realize() maps these names to a family of its own
    // choice.
    for (const char16_t* face : kDeviceFaces) names.insert(face);
    std::vector<std::u16string> out;
    // LF_FACESIZE counts the terminator, so a name of 31 units is kept and one of 32 is left out:
    // it would not fit a LOGFONTW.
    for (const auto& name : names)
        if (!name.empty() && name.size() < LF_FACESIZE) out.push_back(name);
    return out;
}

}  // namespace jux::gdi
