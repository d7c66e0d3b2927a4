// DrawText's layout: prefix characters, tabs, line breaks, word wrap,
// end ellipsis and alignment inside a rectangle. DT_VCENTER and DT_BOTTOM
// place the whole block of lines, also without DT_SINGLELINE.
#pragma once

#include <string>
#include <vector>

#include <wingdi.h>

#include "FontFace.h"

namespace jux::gdi {

class TextLayout {
public:
    struct Line {
        std::u16string text;
        std::vector<int> advances;
        int width = 0;
        int mark = -1;  // prefix-underlined unit
    };

    TextLayout(FontFace& face, UINT format) : m_face(face), m_format(format) {}
    // Lays the text out for a rectangle `width` pixels wide.
    void Build(const WCHAR* text, int n, int width);

    const std::vector<Line>& Lines() const { return m_lines; }
    int LineHeight() const { return m_face.Metrics().height; }
    int Height() const { return LineHeight() * static_cast<int>(m_lines.size()); }
    int MaxWidth() const;

private:
    void Prepare(const WCHAR* text, int n);
    void AddParagraph(size_t start, size_t end, int width);
    void AddLine(size_t start, size_t end);
    void Ellipsize(Line& line, int width);

    FontFace& m_face;
    UINT m_format;
    std::u16string m_text;
    std::vector<int> m_advances;
    int m_mark = -1;
    std::vector<Line> m_lines;
};

}  // namespace jux::gdi
