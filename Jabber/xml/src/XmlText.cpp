/*
 * Helpers that convert, decode and escape text on its way into and out of XML, and take apart ids
 * and addresses. Those with an out parameter add to what the string already holds, and the
 * overloads that return a string are built on them. They share no state, so they can be called in
 * any order.
 */
#include "XmlText.h"

#include <cstring>

#include "jux/Utf8.h"

namespace XmlText {

namespace {

// Value of a numeric reference body ("#65", "#x41"), 0 when not one.
char32_t NumericReference(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#')
        return 0;
    bool hex = body[1] == 'x';
    size_t i = hex ? 2 : 1;
    // Eight digits at most, so the value cannot overflow: eight hex digits just fill 32 bits.
    // "#x41" gives 4 * 16 + 1 = 65.
    if (i >= body.size() || body.size() - i > 8)
        return 0;
    char32_t value = 0;
    for (; i < body.size(); ++i) {
        char c = body[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // Only characters XML may carry.
    bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                   (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
    return allowed ? value : 0;
}

}  // namespace

void DecodeEntities(std::string_view in, std::string& out)
{
    size_t pos = 0;
    while (pos < in.size()) {
        size_t amp = in.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(in.substr(pos));
            return;
        }
        out.append(in.substr(pos, amp - pos));
        size_t semi = in.find(';', amp + 1);
        // A body may have up to 11 characters, enough for "#x" and eight digits. A ';' further
        // away is taken as unrelated to this '&'.
        std::string_view body = semi == std::string_view::npos || semi - amp > 12
                                    ? std::string_view()
                                    : in.substr(amp + 1, semi - amp - 1);
        char simple = 0;
        if (body == "amp")
            simple = '&';
        else if (body == "apos")
            simple = '\'';
        else if (body == "gt")
            simple = '>';
        else if (body == "lt")
            simple = '<';
        else if (body == "quot")
            simple = '"';
        if (simple) {
            out += simple;
            // Going on behind the ';' keeps text from being decoded twice: "&amp;lt;" becomes
            // "&lt;" and not "<".
            pos = semi + 1;
        } else if (char32_t c = NumericReference(body)) {
            jux::AppendUtf8(c, out);
            pos = semi + 1;
        } else {
            // An unknown reference keeps its '&', and reading resumes right behind it, so a real
            // one further on is still found: "a & b &lt;" becomes "a & b <".
            out += '&';
            pos = amp + 1;
        }
    }
}

void Utf8ToUtf16(std::string_view in, std::u16string& out)
{
    // The limit keeps the length within the int that the Windows call takes. Longer input adds
    // nothing.
    if (in.empty() || in.size() > 0x3FFFFFFF)
        return;
    // Never more units than bytes: one pass into room for that many.
    const size_t at = out.size();
    out.resize(at + in.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, in.data(), static_cast<int>(in.size()), out.data() + at,
                                    static_cast<int>(in.size()));
    // Cuts the string to what was written; when the conversion fails it returns to its old length.
    out.resize(at + static_cast<size_t>(units > 0 ? units : 0));
}

std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    Utf8ToUtf16(in, out);
    return out;
}

void Utf16ToUtf8(std::u16string_view in, std::string& out)
{
    out.reserve(out.size() + in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
            // half without its partner becomes U+FFFD below.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        jux::AppendUtf8(c, out);
    }
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    std::string out;
    Utf16ToUtf8(in, out);
    return out;
}

void AppendEscaped(std::u16string_view text, std::string& out)
{
    size_t start = 0;
    // Unchanged characters are converted in runs. A run ends only at a replaced character, which
    // is never a surrogate, so no pair is split.
    auto flush = [&](size_t end) {
        if (end > start)
            Utf16ToUtf8(text.substr(start, end - start), out);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case u'&': entity = "&amp;"; break;
        case u'<': entity = "&lt;"; break;
        case u'>': entity = "&gt;"; break;
        case u'"': entity = "&quot;"; break;
        case u'\'': entity = "&apos;"; break;
        // These control characters are legal in XML and pass unchanged; the others below 0x20 are
        // not and become a space.
        case u'\t': case u'\n': case u'\r': break;
        case u'\xFFFE': case u'\xFFFF': entity = " "; break;
        default:
            if (text[i] < 0x20)
                entity = " ";
        }
        if (entity) {
            flush(i);
            out += entity;
            start = i + 1;
        }
    }
    flush(text.size());
}

// Drops CR, so CR LF becomes a plain LF, and turns other control characters except tab and LF into
// spaces.
std::u16string CleanMessageText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\r')
            continue;
        out += c < 0x20 && c != u'\t' && c != u'\n' ? u' ' : c;
    }
    return out;
}

// Reads the number from ids such as "jux_12_ab", which gives 12. The result is -1 for null,
// another prefix, no digits, a number above 0x7FFFFFFF or a tail that does not start with '_'.
int ParseIqId(const char16_t* id)
{
    // The tests stop at the first mismatch, so a short id is not read past its terminator.
    if (!id || id[0] != u'j' || id[1] != u'u' || id[2] != u'x' || id[3] != u'_')
        return -1;
    const char16_t* p = id + 4;
    if (*p < u'0' || *p > u'9')
        return -1;
    long long n = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        n = n * 10 + (*p - u'0');
        if (n > 0x7FFFFFFF)
            return -1;
    }
    // The number may be followed by a random part after '_'.
    if (*p != 0 && *p != u'_')
        return -1;
    return static_cast<int>(n);
}

std::u16string JidUserPart(std::u16string_view jid)
{
    size_t at = jid.find(u'@');
    if (at != std::u16string_view::npos)
        return std::u16string(jid.substr(0, at));
    size_t slash = jid.find(u'/');
    // Without '@' the part before '/' is used; with neither, slash is npos and the whole text is
    // returned.
    return std::u16string(jid.substr(0, slash));
}

std::u16string BareJid(std::u16string_view jid)
{
    return std::u16string(jid.substr(0, jid.find(u'/')));
}

// Writes at most size - 1 characters and a terminator, so a long address is cut short. A null jid
// gives an empty string.
void CopyBareJid(const char16_t* jid, char16_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    int i = 0;
    if (jid) {
        for (; i < size - 1 && jid[i] && jid[i] != u'/'; ++i)
            buffer[i] = jid[i];
    }
    buffer[i] = 0;
}

// Expects bare LF line ends, as CleanMessageText leaves them: a CR already there is kept, and CR
// LF would become CR CR LF.
std::u16string ToCrLf(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (char16_t c : text) {
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}

}  // namespace XmlText
