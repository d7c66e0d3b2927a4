/*
 * Assembles a dialog template in a growing byte vector. The constructor writes the header, each
 * AddItem appends one control and updates the count in the header, and Data hands out an aligned
 * copy. Numbers go in low byte first and strings end with a zero word, so the order of the writes
 * is the format itself.
 */
#include "CTemplateWriter.h"

#include <cstring>

namespace jux::dialogs {

CTemplateWriter::CTemplateWriter(DWORD style, short x, short y, short cx, short cy, const std::u16string& title,
                                 WORD pointSize, const std::u16string& face) {
    if (!face.empty()) {
        // The flag announces the size and face written after the title, so the two have to go
        // together.
        style |= DS_SETFONT;
    }
    DWord(style);
    DWord(0);
    Word(0);  // item count, set as items are added
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    String(title);
    if (style & DS_SETFONT) {
        Word(pointSize);
        String(face);
    }
}

void CTemplateWriter::AddItem(const std::u16string& className, const std::u16string& text, WORD id, DWORD style,
                              short x, short y, short cx, short cy) {
    // Items start on a 4-byte boundary, counted from the template's start.
    Align(4);
    DWord(style | WS_CHILD);
    DWord(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(id);
    String(className);
    String(text);
    // No creation data follows.
    Word(0);
    ++m_count;
    // The count sits at offset 8, behind the two DWORDs for style and extended style.
    std::memcpy(m_bytes.data() + 8, &m_count, sizeof m_count);
}

LPCDLGTEMPLATE CTemplateWriter::Data() {
    // Rounds up to whole 32-bit units, whose type gives the DWORD alignment: 30 bytes take (30 +
    // 3) / 4 = 8 units.
    m_aligned.assign((m_bytes.size() + 3) / 4, 0);
    std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
    return reinterpret_cast<LPCDLGTEMPLATE>(m_aligned.data());
}

void CTemplateWriter::Word(WORD w) {
    m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(w >> 8));
}

void CTemplateWriter::DWord(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
}

void CTemplateWriter::String(const std::u16string& s) {
    for (char16_t c : s) {
        Word(static_cast<WORD>(c));
    }
    Word(0);
}

void CTemplateWriter::Align(size_t n) {
    while (m_bytes.size() % n) {
        m_bytes.push_back(0);
    }
}

}  // namespace jux::dialogs
