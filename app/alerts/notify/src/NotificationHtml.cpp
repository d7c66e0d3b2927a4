/*
 * Turns message text and contact status into the HTML of notification bubbles, escaping the text
 * and replacing smiley codes with pictures. A message is first searched for codes in its raw form,
 * which gives sorted ranges that don't overlap. It is then walked once, writing a picture, a line
 * break or an escaped character at each step. Status bubbles skip the search and put escaped
 * strings into fixed markup.
 */
#include "NotificationHtml.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CSmileySet.h"

namespace {

// Works unit by unit in one pass, so the ampersand that starts an added entity is not escaped
// again.
void AppendEscaped(std::u16string& out, const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        switch (units[i]) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += units[i]; break;
        }
    }
}

std::u16string Units(const CJuxString& text)
{
    return std::u16string(text.GetUnits() ? text.GetUnits() : u"", static_cast<size_t>(text.GetLength()));
}

struct Candidate {
    int smiley;
    std::u16string code;
};

// A half-open range in the raw text: end is the first unit after the code.
struct Match {
    size_t start;
    size_t end;
    int smiley;
};

// The code occurrences that become pictures, ordered by position.
std::vector<Match> ChooseSmileys(const std::u16string& text, CSmileySet* set)
{
    std::vector<Match> chosen;
    if (!set)
        return chosen;
    std::vector<Candidate> candidates;
    for (int i = 0; i < set->Count(); ++i) {
        for (const CJuxString& code : set->At(i)->codes) {
            // An empty code would match without moving on and use up the picture limit.
            if (code.GetLength() > 0)
                candidates.push_back(Candidate{i, Units(code)});
        }
    }
    // Longest first, so a short code can't claim the start of a longer one. Equal lengths keep the
    // set's order, so the earlier smiley wins a shared code.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.code.size() > b.code.size(); });

    for (const Candidate& c : candidates) {
        size_t from = 0;
        // The limit counts the pictures of all codes together, so longer codes use it up first,
        // wherever they stand in the text.
        while (static_cast<int>(chosen.size()) < kMaxBubbleSmileys) {
            const size_t at = text.find(c.code, from);
            if (at == std::u16string::npos)
                break;
            const size_t end = at + c.code.size();
            // Never inside a picture already placed: go on after it. Codes hold no
            // line ends, so a line break is never cut either.
            auto overlap = std::find_if(chosen.begin(), chosen.end(),
                                        [&](const Match& m) { return at < m.end && m.start < end; });
            if (overlap != chosen.end()) {
                // In "ha:-)) :-)" the code ":-))" already holds 2 to 6, so ":-)" found at 2
                // resumes at 6 and matches at 7.
                from = overlap->end;
                continue;
            }
            chosen.push_back(Match{at, end, c.smiley});
            from = end;
        }
    }
    // Matches were gathered code by code, but BuildMessageHtml takes them with one forward index
    // and needs text order.
    std::sort(chosen.begin(), chosen.end(), [](const Match& a, const Match& b) { return a.start < b.start; });
    return chosen;
}

}  // namespace

CJuxString EscapeHtml(const CJuxString& text)
{
    const std::u16string units = Units(text);
    std::u16string out;
    AppendEscaped(out, units.data(), units.size());
    return CJuxString(out.c_str());
}

CJuxString BuildMessageHtml(const CJuxString& text, CSmileySet* set)
{
    const std::u16string units = Units(text);
    const std::vector<Match> smileys = ChooseSmileys(units, set);
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < units.size();) {
        if (next < smileys.size() && smileys[next].start == i) {
            const std::u16string path = Units(set->At(smileys[next].smiley)->path);
            out += u"<img src=\"file:\\\\";
            AppendEscaped(out, path.data(), path.size());
            out += u"\" style=\"vertical-align:middle\" border=\"0\" />";
            i = smileys[next].end;
            ++next;
        } else if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
            // Only the pair CR LF becomes a break; a lone CR or LF is copied through.
            out += u"<br>";
            i += 2;
        } else {
            AppendEscaped(out, &units[i], 1);
            ++i;
        }
    }
    return CJuxString(out.c_str());
}

// All four strings are escaped. The colour follows the online flag alone, whatever statusWord
// says.
CJuxString BuildStatusHtml(const CJuxString& alias, bool online, const CJuxString& statusWord,
                           const CJuxString& protocol, const CJuxString& account)
{
    std::u16string out = u"<center><B>[ ";
    const std::u16string name = Units(alias);
    AppendEscaped(out, name.data(), name.size());
    out += u" ]</B></center><center><font color=\"";
    out += online ? u"#000088" : u"#880000";
    out += u"\"><B>";
    const std::u16string word = Units(statusWord);
    AppendEscaped(out, word.data(), word.size());
    out += u"</B></font></center><br><center>";
    const std::u16string proto = Units(protocol);
    AppendEscaped(out, proto.data(), proto.size());
    out += u" ";
    const std::u16string acc = Units(account);
    AppendEscaped(out, acc.data(), acc.size());
    out += u"</center>";
    return CJuxString(out.c_str());
}
