#include <gtest/gtest.h>

#include <string>

#include "TextSearch.h"

using Layout::FindText;

namespace {

int Find(const std::u16string& hay, const std::u16string& needle, int wholeWord, int matchCase, int from = 0)
{
    FindOptions options{wholeWord, matchCase};
    return FindText(reinterpret_cast<const WCHAR*>(hay.c_str()), static_cast<int>(hay.size()), from,
                    reinterpret_cast<const WCHAR*>(needle.c_str()), static_cast<int>(needle.size()), options);
}

}  // namespace

TEST(TextSearch, Cases)
{
    struct Case {
        const char16_t* hay;
        const char16_t* needle;
        int wholeWord, matchCase, from, expected;
    } cases[] = {
        {u"cat", u"cat", 1, 0, 0, 0},                // whole text
        {u"a cat", u"cat", 1, 0, 0, 2},              // at the very end
        {u"cats cat", u"cat", 1, 0, 0, 5},           // letter after: the next one
        {u"scat", u"cat", 1, 0, 0, -1},              // letter before
        {u"cat2", u"cat", 1, 0, 0, -1},              // digit after
        {u"(cat)", u"cat", 1, 0, 0, 1},              // punctuation around
        {u"«cat»", u"cat", 1, 0, 0, 1},              // Latin-1 punctuation
        {u"Cat", u"cat", 0, 1, 0, -1},               // match case
        {u"xCAT", u"cat", 0, 0, 0, 1},               // case-insensitive
        {u"Кто ПРИВЕТ", u"привет", 1, 0, 0, 4},      // Cyrillic folding, Cyrillic letters are letters
        {u"приветствие", u"привет", 1, 0, 0, -1},
        {u"ŽLUŤOUČKÝ kůň", u"žluťoučký", 1, 0, 0, 0},  // Czech
        {u"aaa", u"aa", 0, 0, 1, 1},                 // from
        {u"aaa", u"aa", 1, 0, 1, -1},                // from keeps the letter before in view
        {u"abc", u"", 0, 0, 0, -1},                  // empty needle
        {u"ab", u"abc", 0, 0, 0, -1},                // longer needle
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.hay, c.needle, c.wholeWord, c.matchCase, c.from), c.expected)
            << std::string(c.hay, c.hay + std::char_traits<char16_t>::length(c.hay)).size() << " " << c.expected;
}
