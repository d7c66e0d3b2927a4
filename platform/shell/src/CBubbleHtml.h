// The HTML that notification bubbles show: <b>, <i>, <u>, <font color>,
// <br>, <p>, <center>, <a href> and <img src="file:..."> (PNG or GIF);
// other tags are skipped and entities decoded. Laid out for one width.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ImageFile.h"

namespace jux::shell {

class CBubbleHtml {
public:
    explicit CBubbleHtml(const std::u16string& html);
    ~CBubbleHtml();
    CBubbleHtml(const CBubbleHtml&) = delete;
    CBubbleHtml& operator=(const CBubbleHtml&) = delete;

    // Lays the text out `width` pixels wide; the height it takes.
    int Layout(HDC dc, int width, HFONT base);
    void Draw(HDC dc, int x, int y);
    // The link under a point relative to the text's origin; empty for none.
    std::u16string LinkAt(POINT pt) const;
    // Plain text of the body, for tests and the task bar's tip.
    std::u16string Text() const;
    int ImageCount() const;

    // File path of an <img> source ("file:" and leading separators dropped, '\' to '/').
    static std::string PathOfSource(const std::u16string& src);

private:
    struct Style {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        COLORREF color = 0;
        bool center = false;
        int link = -1;  // index into m_links
    };
    struct Item {
        enum Kind { Word, Space, Break, Image } kind;
        std::u16string text;
        Style style;
        int image = -1;  // index into m_pictures
        // Layout
        int x = 0, y = 0, w = 0, h = 0;
    };

    void Parse(const std::u16string& html);
    void AddText(const std::u16string& text, const Style& style);
    HFONT FontFor(const Style& s, HFONT base);

    std::vector<Item> m_items;
    std::vector<Picture> m_pictures;
    std::vector<std::u16string> m_links;
    std::vector<std::pair<int, HFONT>> m_fonts;  // style key, font
};

}  // namespace jux::shell
