// Builds a dialog template in memory, in the layout DialogBoxIndirectParam reads.
#pragma once

#include <string>
#include <vector>

#include "windlg.h"

namespace jux::dialogs {

class CTemplateWriter {
public:
    CTemplateWriter(DWORD style, short x, short y, short cx, short cy, const std::u16string& title,
                    WORD pointSize = 0, const std::u16string& face = u"");
    void AddItem(const std::u16string& className, const std::u16string& text, WORD id, DWORD style, short x,
                 short y, short cx, short cy);
    // The template; valid until the writer changes or goes.
    LPCDLGTEMPLATE Data();

private:
    void Word(WORD w);
    void DWord(DWORD d);
    void String(const std::u16string& s);
    void Align(size_t n);

    std::vector<BYTE> m_bytes;
    std::vector<uint32_t> m_aligned;
    WORD m_count = 0;
};

}  // namespace jux::dialogs
