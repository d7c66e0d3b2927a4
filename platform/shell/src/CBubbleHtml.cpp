/*
 * Turns a small subset of HTML into a flat list of words, spaces, breaks and images, then places
 * and paints them. The constructor parses once, and each item carries a copy of the style in force
 * where it was found. Layout fills in the positions, so it must run before Draw and LinkAt give
 * useful results, while Text and ImageCount need only the parsed lists. Links and pictures are
 * kept in lists of their own and referred to by index. Fonts are made on demand and shared between
 * Layout and Draw.
 */
#include "CBubbleHtml.h"

#include <algorithm>
#include <cwctype>

#include "IconCopy.h"
#include "winnls.h"

namespace jux::shell {

namespace {

constexpr size_t kMaxHtml = 64 * 1024;
constexpr int kMaxImages = 32;

// Folds ASCII letters only, so tag and attribute names compare the same way in every locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string LowerOf(std::u16string s) {
    for (auto& c : s) c = Lower(c);
    return s;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    c = Lower(c);
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Accepts a known name or six hex digits with an optional '#'. "#FF8000" gives red 255, green 128
// and blue 0. Anything else returns the fallback, which leaves the surrounding colour in force.
COLORREF ParseColour(const std::u16string& v, COLORREF fallback) {
    std::u16string s = LowerOf(v);
    static const struct { const char16_t* name; COLORREF c; } kNamed[] = {
        {u"black", RGB(0, 0, 0)},     {u"white", RGB(255, 255, 255)}, {u"red", RGB(255, 0, 0)},
        {u"green", RGB(0, 128, 0)},   {u"blue", RGB(0, 0, 255)},      {u"gray", RGB(128, 128, 128)},
        {u"navy", RGB(0, 0, 128)},    {u"maroon", RGB(128, 0, 0)},    {u"yellow", RGB(255, 255, 0)}};
    for (const auto& n : kNamed) {
        if (s == n.name) return n.c;
    }
    if (!s.empty() && s[0] == u'#') s.erase(0, 1);
    if (s.size() != 6) return fallback;
    int v6[6];
    for (int i = 0; i < 6; ++i) {
        v6[i] = HexDigit(s[static_cast<size_t>(i)]);
        if (v6[i] < 0) return fallback;
    }
    return RGB(v6[0] * 16 + v6[1], v6[2] * 16 + v6[3], v6[4] * 16 + v6[5]);
}

// Decodes entities in `s`.
std::u16string Decode(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(u';', i);
        // At most 9 characters may stand between '&' and ';'. Past that the '&' is taken as
        // ordinary text, so a stray one does not swallow a sentence up to some later semicolon.
        if (semi == std::u16string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::u16string name = LowerOf(s.substr(i + 1, semi - i - 1));
        char32_t c = 0;
        if (name == u"amp") c = u'&';
        else if (name == u"lt") c = u'<';
        else if (name == u"gt") c = u'>';
        else if (name == u"quot") c = u'"';
        else if (name == u"apos") c = u'\'';
        else if (name == u"nbsp") c = 0xA0;
        else if (name.size() > 1 && name[0] == u'#') {
            bool hex = name[1] == u'x';
            for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
                int d = hex ? HexDigit(name[k]) : (name[k] >= u'0' && name[k] <= u'9' ? name[k] - u'0' : -1);
                // The range is tested before each multiplication, so c stays far below the 32-bit
                // limit however many digits follow.
                if (d < 0 || c > 0x10FFFF) { c = 0; break; }
                c = c * (hex ? 16 : 10) + static_cast<char32_t>(d);
            }
        }
        // Unknown names, zero, surrogate values and numbers beyond Unicode leave the '&' as it
        // stands; the following passes then copy the rest of the entity as plain text.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += s[i];
            continue;
        }
        // Characters above 0xFFFF need two UTF-16 units. For 0x1F600 the remainder is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        // Moves to the semicolon; the loop's own increment then steps past it.
        i = semi;
    }
    return out;
}

// name -> value of a tag's attributes (names lower-case).
std::vector<std::pair<std::u16string, std::u16string>> Attributes(const std::u16string& tag, size_t from) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    size_t i = from;
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == u'/')) ++i;
        size_t start = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != u'=' && tag[i] != u'/') ++i;
        std::u16string name = LowerOf(tag.substr(start, i - start));
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        std::u16string value;
        if (i < tag.size() && tag[i] == u'=') {
            ++i;
            while (i < tag.size() && IsSpace(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
                char16_t q = tag[i++];
                size_t end = tag.find(q, i);
                // A missing closing quote makes the value run to the end of the tag. The index
                // then ends up one past the end, which the loop conditions allow for.
                if (end == std::u16string::npos) end = tag.size();
                value = tag.substr(i, end - i);
                i = end + 1;
            } else {
                // An unquoted value ends at white space and not at a slash, so paths survive
                // whole.
                size_t vs = i;
                while (i < tag.size() && !IsSpace(tag[i])) ++i;
                value = tag.substr(vs, i - vs);
            }
        }
        if (!name.empty()) out.emplace_back(name, Decode(value));
        if (i == start) ++i;
    }
    return out;
}

}  // namespace

CBubbleHtml::CBubbleHtml(const std::u16string& html) {
    // Input beyond 65536 UTF-16 units is dropped, which bounds the work and the number of items.
    Parse(html.size() > kMaxHtml ? html.substr(0, kMaxHtml) : html);
}

// Bitmaps and cached fonts belong to this object, which is why copying is disabled in the class.
// Layout and Draw put the previous font back, so no cached font is still selected in their device
// context here.
CBubbleHtml::~CBubbleHtml() {
    for (Picture& p : m_pictures) {
        if (p.bitmap) DeleteObject(p.bitmap);
    }
    for (auto& f : m_fonts) DeleteObject(f.second);
}

// Returns an absolute UTF-8 path, or an empty string when the source is not a "file:" one or
// cannot be converted. Any run of leading separators becomes a single slash: "file:\\Pics\a.png"
// gives "/Pics/a.png".
std::string CBubbleHtml::PathOfSource(const std::u16string& src) {
    std::u16string s = src;
    if (LowerOf(s.substr(0, 5)) != u"file:") {
        return {};
    }
    s.erase(0, 5);
    size_t lead = 0;
    while (lead < s.size() && (s[lead] == u'\\' || s[lead] == u'/')) ++lead;
    std::u16string path(1, u'/');
    path.append(s, lead, std::u16string::npos);
    s = std::move(path);
    for (char16_t& c : s) {
        if (c == u'\\') c = u'/';
        // The conversion below stops at the first null, so an embedded one would silently cut the
        // path short; such a source is refused.
        if (c == 0) return {};
    }
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator and the path holds at least its slash, so a result of 1 or
    // less means the conversion failed, for example on an unpaired surrogate.
    if (n <= 1) {
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.c_str(), -1, out.data(), n, nullptr, nullptr);
    // Drops the terminator that the conversion wrote into the string.
    out.pop_back();
    return out;
}

void CBubbleHtml::AddText(const std::u16string& raw, const Style& style) {
    // Entities are decoded before the text is split. A no-break space is not white space to
    // IsSpace, so it stays inside its word and the line cannot wrap there.
    std::u16string text = Decode(raw);
    size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            while (i < text.size() && IsSpace(text[i])) ++i;
            // Looks at the last item whatever call added it, so white space also collapses across
            // tags: "a <b> b</b>" yields one space.
            if (m_items.empty() || (m_items.back().kind != Item::Space && m_items.back().kind != Item::Break)) {
                m_items.push_back(Item{Item::Space, u" ", style});
            }
            continue;
        }
        size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        m_items.push_back(Item{Item::Word, text.substr(start, i - start), style});
    }
}

// Walks the text from tag to tag with a stack of styles whose top applies to the next text. The
// bottom entry is the default style and stays in place, so stack.back() is valid throughout.
void CBubbleHtml::Parse(const std::u16string& html) {
    std::vector<Style> stack{Style{}};
    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find(u'<', i);
        if (lt == std::u16string::npos) lt = html.size();
        if (lt > i) AddText(html.substr(i, lt - i), stack.back());
        if (lt >= html.size()) break;
        size_t gt = html.find(u'>', lt);
        // A '<' without a matching '>' is shown as text together with what follows it.
        if (gt == std::u16string::npos) {
            AddText(html.substr(lt), stack.back());
            break;
        }
        std::u16string tag = html.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        bool closing = !tag.empty() && tag[0] == u'/';
        size_t n = closing ? 1 : 0;
        size_t nameEnd = n;
        while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != u'/') ++nameEnd;
        std::u16string name = LowerOf(tag.substr(n, nameEnd - n));
        if (name == u"br" || name == u"p" || name == u"div") {
            // Opening and closing forms are treated alike. A paragraph or div at the very start
            // adds no blank line, whereas a <br> there does.
            if (name == u"br" || !m_items.empty()) m_items.push_back(Item{Item::Break, u"", stack.back()});
            continue;
        }
        if (name == u"img" && !closing) {
            // The cap counts pictures that were loaded; a source that fails to load adds neither a
            // picture nor an item.
            if (static_cast<int>(m_pictures.size()) >= kMaxImages) continue;
            for (auto& [key, value] : Attributes(tag, nameEnd)) {
                if (key != u"src") continue;
                Picture pic;
                std::string path = PathOfSource(value);
                if (!path.empty() && LoadPicture(path, pic)) {
                    m_pictures.push_back(pic);
                    Item it{Item::Image, u"", stack.back()};
                    it.image = static_cast<int>(m_pictures.size()) - 1;
                    m_items.push_back(it);
                }
            }
            continue;
        }
        bool known = name == u"b" || name == u"strong" || name == u"i" || name == u"em" || name == u"u" ||
                     name == u"font" || name == u"center" || name == u"a";
        // Opening and closing forms of other tags are both ignored, so they cannot push or pop a
        // style and unbalance the stack.
        if (!known) continue;
        if (closing) {
            // A closing tag ends the innermost open style without comparing names. Extra closing
            // tags are harmless because the default style is not popped.
            if (stack.size() > 1) stack.pop_back();
            // A closing </center> starts a new line, as a block does.
            if (name == u"center" && !m_items.empty() && m_items.back().kind != Item::Break) {
                m_items.push_back(Item{Item::Break, u"", stack.back()});
            }
            continue;
        }
        // The new style starts as a copy of the enclosing one, so nested tags add to each other.
        Style s = stack.back();
        if (name == u"b" || name == u"strong") s.bold = true;
        if (name == u"i" || name == u"em") s.italic = true;
        if (name == u"u") s.underline = true;
        if (name == u"center") {
            if (!m_items.empty() && m_items.back().kind != Item::Break) {
                m_items.push_back(Item{Item::Break, u"", stack.back()});
            }
            s.center = true;
        }
        for (auto& [key, value] : Attributes(tag, nameEnd)) {
            if (name == u"font" && key == u"color") s.color = ParseColour(value, s.color);
            if (name == u"a" && key == u"href") {
                m_links.push_back(value);
                s.link = static_cast<int>(m_links.size()) - 1;
                s.underline = true;
                s.color = RGB(0, 0, 200);
            }
        }
        stack.push_back(s);
        // Keeps the default style and the 63 innermost ones. The oldest nested style is dropped,
        // so deep nesting cannot grow the stack without limit.
        if (stack.size() > 64) stack.erase(stack.begin() + 1);
    }
}

// The key packs the three flags, so bold with underline is 1 + 4 = 5 and at most eight fonts
// exist. Face and size come from the base font passed when a key is first needed; later calls with
// that key return the same font. Colour is not part of the key because Draw sets it separately.
HFONT CBubbleHtml::FontFor(const Style& s, HFONT base) {
    int key = (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0);
    for (auto& f : m_fonts) {
        if (f.first == key) return f.second;
    }
    LOGFONTW lf{};
    GetObjectW(base, sizeof lf, &lf);
    lf.lfWeight = s.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = s.italic;
    lf.lfUnderline = s.underline;
    HFONT font = CreateFontIndirectW(&lf);
    m_fonts.emplace_back(key, font);
    return font;
}

// Fills lines from left to right and wraps between items. An item's height is known only after
// measuring and a line's height only when the line is complete, so vertical positions are set by
// finishLine. The return value is the sum of the line heights.
int CBubbleHtml::Layout(HDC dc, int width, HFONT base) {
    width = std::max(width, 1);
    int x = 0, y = 0, lineH = 0;
    size_t lineStart = 0;
    // Closes the line made of items lineStart up to but not including end, then resets the state
    // for the next one.
    auto finishLine = [&](size_t end) {
        int used = 0;
        for (size_t k = lineStart; k < end; ++k) {
            if (m_items[k].kind != Item::Break) used = std::max(used, m_items[k].x + m_items[k].w);
        }
        // Trailing space does not count; centred lines share the rest.
        if (end > lineStart && m_items[end - 1].kind == Item::Space) used = m_items[end - 1].x;
        // The first item decides whether the line is centred. With a width of 200 and 120 used,
        // the items move right by 40.
        int shift = (lineStart < end && m_items[lineStart].style.center) ? std::max(0, (width - used) / 2) : 0;
        for (size_t k = lineStart; k < end; ++k) {
            m_items[k].x += shift;
            m_items[k].y = y + (lineH - m_items[k].h) / 2;
        }
        y += lineH;
        x = 0;
        lineH = 0;
        lineStart = end;
    };
    TEXTMETRICW tm{};
    HGDIOBJ old = SelectObject(dc, base);
    GetTextMetricsW(dc, &tm);
    for (size_t k = 0; k < m_items.size(); ++k) {
        Item& it = m_items[k];
        if (it.kind == Item::Break) {
            // A break takes the base font's height, so two in a row leave a blank line rather than
            // one of zero height.
            it.h = tm.tmHeight;
            lineH = std::max(lineH, it.h);
            finishLine(k + 1);
            continue;
        }
        if (it.kind == Item::Image) {
            const Picture& p = m_pictures[static_cast<size_t>(it.image)];
            it.w = std::min(p.width, width);
            // A picture wider than the bubble is scaled down in proportion: 400 by 100 in a width
            // of 200 becomes 200 by 50.
            it.h = p.height * it.w / std::max(p.width, 1);
        } else {
            SelectObject(dc, FontFor(it.style, base));
            SIZE sz{};
            GetTextExtentPoint32W(dc, it.text.c_str(), static_cast<int>(it.text.size()), &sz);
            it.w = sz.cx;
            it.h = sz.cy;
            if (it.kind == Item::Space && x == 0) {
                it.w = 0;  // no space at the start of a line
            }
        }
        // An item too wide for any line stays at the start of its own, since x is 0 there. A space
        // does not wrap; the word after it does.
        if (x > 0 && x + it.w > width && it.kind != Item::Space) {
            finishLine(k);
        }
        // After a wrap x is 0 again, so the item that did not fit opens the new line.
        it.x = x;
        x += it.w;
        lineH = std::max(lineH, it.h);
    }
    if (lineStart < m_items.size()) finishLine(m_items.size());
    SelectObject(dc, old);
    return y;
}

// Paints at the positions Layout stored, shifted by the given origin. The fonts Layout made are
// reused; the font selected on entry serves as the base only for a style not yet cached, and it is
// selected again at the end.
void CBubbleHtml::Draw(HDC dc, int ox, int oy) {
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    HFONT base = static_cast<HFONT>(oldFont);
    for (Item& it : m_items) {
        if (it.kind == Item::Word || it.kind == Item::Space) {
            SelectObject(dc, FontFor(it.style, base));
            SetTextColor(dc, it.style.color);
            TextOutW(dc, ox + it.x, oy + it.y, it.text.c_str(), static_cast<int>(it.text.size()));
        } else if (it.kind == Item::Image) {
            const Picture& p = m_pictures[static_cast<size_t>(it.image)];
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, p.bitmap);
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            // Stretches the whole picture to the size Layout chose, using the bitmap's own alpha
            // for each pixel.
            AlphaBlend(dc, ox + it.x, oy + it.y, it.w, it.h, mem, 0, 0, p.width, p.height, blend);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    SelectObject(dc, oldFont);
}

// Right and bottom edges are excluded, so a point on the border of two items belongs to one of
// them. Spaces inside a link count as part of it.
std::u16string CBubbleHtml::LinkAt(POINT pt) const {
    for (const Item& it : m_items) {
        if (it.style.link >= 0 && it.kind != Item::Break && pt.x >= it.x && pt.x < it.x + it.w && pt.y >= it.y &&
            pt.y < it.y + it.h) {
            return m_links[static_cast<size_t>(it.style.link)];
        }
    }
    return {};
}

std::u16string CBubbleHtml::Text() const {
    std::u16string out;
    for (const Item& it : m_items) {
        if (it.kind == Item::Break) out += u'\n';
        else out += it.text;
    }
    return out;
}

int CBubbleHtml::ImageCount() const {
    return static_cast<int>(m_pictures.size());
}

}  // namespace jux::shell
