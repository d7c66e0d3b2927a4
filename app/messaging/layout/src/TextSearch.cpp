/*
 * Finds a needle in UTF-16 text by trying each position from a given start, optionally ignoring
 * case or accepting whole words only. FindText compares lower-cased copies when case is ignored,
 * but judges word boundaries on the original text with the character tests above it.
 */
#include "TextSearch.h"

#include <string>

#include "CJuxString.h"

namespace Layout {

bool IsSpaceChar(WCHAR c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsSpaceOrPunct(WCHAR c)
{
    if (IsSpaceChar(c))
        return true;
    if (c < 0x80)
        return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    // The excluded codes are the ordinal indicators, micro sign and superscript digits, which
    // count as part of a word.
    if (c < 0xC0)  // Latin-1 signs: inverted marks, guillemets, currency, section...
        return c >= 0xA1 && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 && c != 0xBA;
    // The multiplication and division signs sit among the Latin-1 letters.
    if (c == 0xD7 || c == 0xF7)
        return true;
    if (c == 0x37E || c == 0x387 || (c >= 0x55A && c <= 0x55F) || c == 0x589)
        return true;
    // General punctuation (dashes, quotes, ellipsis...), CJK and full-width marks.
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003) ||
        (c >= 0x3008 && c <= 0x3011) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20))
        return true;
    return false;
}

namespace {

bool Matches(const WCHAR* at, const WCHAR* needle, int n)
{
    for (int i = 0; i < n; ++i)
        if (at[i] != needle[i])
            return false;
    return true;
}

// The text's ends count as boundaries: "cat" matches in "cat," but not in "cats".
bool WholeWordAt(const WCHAR* haystack, int n, int pos, int len)
{
    if (pos > 0 && !IsSpaceOrPunct(haystack[pos - 1]))
        return false;
    return pos + len >= n || IsSpaceOrPunct(haystack[pos + len]);
}

}  // namespace

int FindText(const WCHAR* haystack, int n, int from, const WCHAR* needle, int needleLength, const FindOptions& options)
{
    if (from < 0)
        from = 0;
    if (!haystack || !needle || needleLength <= 0 || n - from < needleLength)
        return -1;
    const WCHAR* hay = haystack;
    const WCHAR* pin = needle;
    // Declared outside the if because hay and pin point into them during the search.
    CJuxString foldedHay, foldedPin;
    if (!options.matchCase) {
        foldedHay = CJuxString(std::u16string(haystack, n).c_str());
        foldedHay.ToLower();
        foldedPin = CJuxString(std::u16string(needle, needleLength).c_str());
        foldedPin.ToLower();
        // A position in the folded text is returned as one in haystack, which holds only while
        // lengths agree; otherwise nothing is reported as found.
        if (foldedHay.GetLength() != n || foldedPin.GetLength() != needleLength)
            return -1;
        hay = foldedHay.GetUnits();
        pin = foldedPin.GetUnits();
    }
    for (int pos = from; pos + needleLength <= n; ++pos) {
        if (!Matches(hay + pos, pin, needleLength))
            continue;
        // A match inside a longer word is passed over and the search goes on one unit later.
        if (!options.wholeWord || WholeWordAt(haystack, n, pos, needleLength))
            return pos;
    }
    return -1;
}

}  // namespace Layout
