// Finds fonts through fontconfig and realises them with FreeType. Device
// face names ("Tahoma", "MS Shell Dlg", "Courier New", ...) map to the
// DejaVu families. Used only under GdiLock().
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <wingdi.h>

#include "FontFace.h"

namespace jux::gdi {

class FontEngine {
public:
    static FontEngine& Instance();

    // Faces kept for reuse, least recently used out; a font handle keeps
    // its own face alive.
    static constexpr size_t kMaxCachedFaces = 16;

    // The face for a font description whose height is in device pixels.
    std::shared_ptr<FontFace> Realize(const LOGFONTW& font);
    // A face of about the same size that has the code point, or null; valid
    // until the next face is realised.
    FontFace* Fallback(uint32_t codePoint, int ppem, bool bold, bool italic);
    // Installed families plus the device faces, sorted, without repeats.
    std::vector<std::u16string> Families();

private:
    FontEngine();
    struct Match {
        std::string file;
        int index = 0;
        std::string family;
        bool bold = false;
        bool italic = false;
    };
    bool MatchPattern(void* pattern, Match& out);
    std::shared_ptr<FontFace> Open(const Match& match, int ppem, bool wantBold, bool wantItalic, LONG cellHeight);
    std::shared_ptr<FontFace> Find(const Match& match, int ppem, bool embolden, bool italic);

    void* m_library = nullptr;  // FT_Library
    struct Entry;
    std::list<Entry> m_faces;  // most recently used first
};

std::string ToUtf8(const char16_t* text, size_t n);
std::u16string FromUtf8(const std::string& text);

}  // namespace jux::gdi
