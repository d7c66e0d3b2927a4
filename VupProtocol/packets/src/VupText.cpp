/*
 * Converts between CJuxString and byte or UTF-16 strings, and handles the small amount of XML the
 * packets need. Decode and Encode go through a code page that the caller chooses; Units and
 * FromUnits keep the UTF-16 units as they are. EscapeXml and UnescapeXml undo each other, and
 * Between cuts out the text between two markers without parsing XML.
 */
#include "VupText.h"

#include <cstdlib>

#include "jux/Utf8.h"

namespace VupText {

CJuxString Decode(const BYTE* data, int length, int codePage)
{
    if (!data || length <= 0)
        return CJuxString();
    return CJuxString(data, length, codePage);
}

std::string Encode(const CJuxString& text, int codePage)
{
    if (text.GetLength() == 0)
        return std::string();
    unsigned char* buffer = text.GetBuffer(codePage);
    if (!buffer)
        return std::string();
    // Copies up to the first zero byte, because the buffer is read as a terminated string. The
    // copy has to come before FreeBuffer.
    std::string out(reinterpret_cast<const char*>(buffer));
    text.FreeBuffer(buffer);
    return out;
}

std::u16string Units(const CJuxString& text)
{
    if (!text.GetUnits() || text.GetLength() <= 0)
        return std::u16string();
    return std::u16string(text.GetUnits(), static_cast<size_t>(text.GetLength()));
}

CJuxString FromUnits(const std::u16string& units)
{
    // Runs between zero units go through the terminated constructor; each
    // zero unit is appended on its own so embedded zeros survive.
    static const BYTE zero = 0;
    CJuxString out;
    size_t start = 0;
    // The <= matters for text that ends in a zero unit. For 'a', 0 the first round appends both
    // and sets start to 2, the size; the second finds no run and leaves through the break.
    while (start <= units.size()) {
        size_t end = units.find(u'\0', start);
        if (end == std::u16string::npos)
            end = units.size();
        if (end > start) {
            std::u16string run = units.substr(start, end - start);
            out += CJuxString(run.c_str());
        }
        if (end == units.size())
            break;
        // Decode takes an explicit length, so a single zero byte can become a character here.
        out += Decode(&zero, 1, CodePageUtf8);
        start = end + 1;
    }
    return out;
}

CJuxString FromAscii(const char* text)
{
    std::string s(text ? text : "");
    return Decode(reinterpret_cast<const BYTE*>(s.data()), static_cast<int>(s.size()), CodePageUtf8);
}

CJuxString NormalizeScreenName(const CJuxString& name)
{
    CJuxString out(name);
    out.Remove(CJuxString(u" "));
    out.ToLower();
    return out;
}

std::string EscapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Each input character is replaced once, and the '&' of an inserted entity is not looked at
    // again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeXml(const std::string& text)
{
    static const struct {
        const char* name;
        char c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t semi = text.find(';', i + 1);
        // A semicolon more than 10 characters on is not taken as the end of an entity, so a stray
        // '&' stays as text. The longest code point, "&#x10FFFF;", has its semicolon at distance
        // 9.
        if (semi == std::string::npos || semi - i > 10) {
            out += text[i++];
            continue;
        }
        std::string entity = text.substr(i + 1, semi - i - 1);
        bool done = false;
        for (const auto& n : named) {
            if (entity == n.name) {
                out += n.c;
                done = true;
                break;
            }
        }
        if (!done && entity.size() > 1 && entity[0] == '#') {
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::string digits = entity.substr(hex ? 2 : 1);
            char* end = nullptr;
            unsigned long c = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // Refuses trailing junk, zero, surrogates and values above 0x10FFFF; the reference
            // then stays in the output as written.
            if (!digits.empty() && end && *end == 0 && c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000)) {
                jux::AppendUtf8(static_cast<char32_t>(c), out);
                done = true;
            }
        }
        if (done) {
            // Continues after the semicolon, so decoded text is not decoded again: "&amp;lt;"
            // gives "&lt;". UnescapeTwice depends on this single level per call.
            i = semi + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool Between(const std::string& text, const std::string& open, const std::string& close, std::string& out)
{
    size_t start = text.find(open);
    if (start == std::string::npos)
        return false;
    start += open.size();
    // The closing marker counts only after the opening one. If either is missing, out keeps its
    // old value.
    size_t end = text.find(close, start);
    if (end == std::string::npos)
        return false;
    out = text.substr(start, end - start);
    return true;
}

}  // namespace VupText
