/*
 * Pins down the string class: building it from UTF-16 and from bytes in several code pages,
 * comparing, searching, editing, lower-casing and Base64. Text goes in through a constructor and
 * is read back as UTF-16 units together with the length, so embedded zeros and a wrong length both
 * show. Bad input is expected to give an empty string, a null buffer or replacement characters,
 * depending on the operation. The terminator is checked separately, through the pointer
 * conversions and the unit just past the length.
 */
#include "CJuxString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// Copies by length rather than up to a terminator, so units after an embedded 0 are compared too.
// An empty string never has its pointer read.
std::u16string Units(const CJuxString& s)
{
    return s.GetLength() ? std::u16string(s.GetUnits(), static_cast<size_t>(s.GetLength())) : std::u16string();
}

// 65001 is the code page number of UTF-8.
CJuxString Utf8(const char* text)
{
    return CJuxString(text, 65001);
}

}  // namespace

TEST(CJuxString, ConstructsFromUtf16AndBytes)
{
    EXPECT_EQ(CJuxString().GetLength(), 0);
    // The cast picks the UTF-16 constructor; a bare nullptr would also fit the byte one.
    EXPECT_EQ(CJuxString(static_cast<const WCHAR*>(nullptr)).GetLength(), 0);
    EXPECT_EQ(Units(CJuxString(u"hello")), u"hello");
    EXPECT_EQ(Utf8("abc").GetLength(), 3);
    EXPECT_EQ(Utf8("").GetLength(), 0);
    EXPECT_EQ(CJuxString(static_cast<const char*>(nullptr), 65001).GetLength(), 0);

    // Counted form keeps 0 bytes.
    const unsigned char bytes[] = {'a', 0, 'b', 0};
    CJuxString counted(bytes, 4, 65001);
    // The explicit 4 is needed on the expected side as well, because the literal alone would end
    // at its first 0.
    EXPECT_EQ(Units(counted), std::u16string(u"a\0b\0", 4));
    EXPECT_EQ(CJuxString(bytes, 0, 65001).GetLength(), 0);
    EXPECT_EQ(CJuxString(static_cast<const unsigned char*>(nullptr), 5, 65001).GetLength(), 0);
}

TEST(CJuxString, CodePageRoundTrips)
{
    struct Case {
        int codePage;
        std::string bytes;
        std::u16string units;
    };
    // One row per kind of code page: UTF-8 with sequences of one to four bytes, 1251 with one byte
    // per Cyrillic letter, and 0, the ANSI code page, where byte 80 is expected to be the euro
    // sign.
    const Case cases[] = {
        {65001, "Latin \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xF0\x9F\x98\x80",
         u"Latin \u041F\u0440\u0438\u0432\u0435\u0442 \u20AC \U0001F600"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u0401\u0451"},
        {0, "caf\xE9 \x80 \xDF", u"caf\u00E9 \u20AC \u00DF"},
    };
    for (const Case& c : cases) {
        CJuxString s(c.bytes.c_str(), c.codePage);
        EXPECT_EQ(Units(s), c.units) << c.codePage;
        unsigned char* back = s.GetBuffer(c.codePage);
        ASSERT_NE(back, nullptr);
        // Building the std::string stops at the first 0, so this also relies on GetBuffer having
        // terminated its bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), c.bytes) << c.codePage;
        s.FreeBuffer(back);
    }
}

TEST(CJuxString, UnknownCodePageFailsCleanly)
{
    // An unsupported code page gives an empty string on the way in and a null buffer on the way
    // out.
    EXPECT_EQ(CJuxString("abc", 437).GetLength(), 0);
    EXPECT_EQ(CJuxString(u"abc").GetBuffer(437), nullptr);
}

TEST(CJuxString, InvalidUtf8BecomesReplacementCharacter)
{
    // A stray continuation byte, a truncated sequence and an overlong form.
    EXPECT_EQ(Units(Utf8("a\x80z")), u"a\uFFFDz");
    EXPECT_EQ(Units(Utf8("\xD0")), u"\uFFFD");
    // C0 can never start a sequence and AF is then a stray continuation byte, so each gives its
    // own U+FFFD and the valid character after them survives.
    EXPECT_EQ(Units(Utf8("\xC0\xAF!")), u"\uFFFD\uFFFD!");
    // Fast and slow parts mixed: ASCII, 2-byte, then 3-byte past 8-byte blocks.
    EXPECT_EQ(Units(Utf8("abcdefghij\xD1\x8F\xE2\x82\xAC")), u"abcdefghij\u044F\u20AC");
}

// The block is sized from a count that holds for well-formed UTF-8; text
// that gives more units than that count, fewer, or as many, long and short,
// still converts to exactly what the decoder gives.
TEST(CJuxString, Utf8ConvertsWhateverItsEstimate)
{
    // Six two-byte letters and a blank: 13 bytes that become 7 units.
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
    const std::string cases[] = {
        "\x80",                                         // nothing counted, one unit
        "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",  // eleven units where none are counted
        "a\xBF\xBF\xBF\xBF\xBF\xBF\xBF\xBF\xBF\xBFz",         // more units than counted
        "\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD",                 // fewer: leads that are no leads
        "abc\xF0\x9F\x98",                             // a cut 4-byte sequence
        std::string(1000, 'x') + cyrillic + "\xF0\x9F\x98\x80" + std::string(37, 'y'),
        [&] {
            std::string text;
            // Every 97th piece is a three-byte sequence without its last byte, so 52 broken spots
            // are spread through a long, otherwise valid text.
            for (int i = 0; i < 5000; ++i)
                text += i % 97 == 0 ? std::string("\xE2\x82") : cyrillic;
            return text;
        }(),
    };
    for (const std::string& bytes : cases) {
        const int length = static_cast<int>(bytes.size());
        // The platform's decoder serves as the reference. The first call, with no output buffer,
        // only returns the number of units; the second fills a buffer of that size. As the length
        // is given, no terminator is counted.
        const int expected = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
        std::u16string units(static_cast<size_t>(expected), u'\0');
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, units.data(), expected), expected);
        CJuxString s(bytes.data(), length, 65001);
        EXPECT_EQ(Units(s), units) << length;
        // The terminator must sit right after the real length, even where the estimate was larger
        // or smaller.
        EXPECT_EQ(s.GetUnits()[s.GetLength()], 0) << length;
    }
}

TEST(CJuxString, GetBufferOfEmptyStringIsTerminator)
{
    CJuxString empty;
    unsigned char* buffer = empty.GetBuffer(65001);
    // An empty string still hands out a real buffer holding just the terminator, unlike the null
    // of an unknown code page.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    empty.FreeBuffer(buffer);
    empty.FreeBuffer(nullptr);
}

TEST(CJuxString, ComparesByUnitsThenLength)
{
    const CJuxString abc(u"abc"), abd(u"abd"), ab(u"ab"), abC(u"abC");
    EXPECT_TRUE(abc < abd);
    // With an equal prefix the shorter string sorts first.
    EXPECT_TRUE(ab < abc);
    EXPECT_TRUE(abc == CJuxString(u"abc"));
    EXPECT_TRUE(abc != abC);
    EXPECT_TRUE(CJuxString() == CJuxString());
    EXPECT_TRUE(abd > abc && abd >= abc && abc <= abc && !(abc < abc));
    // Units compare unsigned: U+E000 sorts after 'z'.
    EXPECT_TRUE(CJuxString(u"z") < CJuxString(u"\uE000"));
    // Units after an embedded 0 still count.
    const unsigned char x[] = {'a', 0, 'b'}, y[] = {'a', 0, 'c'};
    EXPECT_TRUE(CJuxString(x, 3, 65001) != CJuxString(y, 3, 65001));
    // Literal comparisons.
    EXPECT_TRUE(abc == u"abc");
    EXPECT_TRUE(u"abd" != abc);
}

TEST(CJuxString, IndexSubstringFindRemove)
{
    const CJuxString hello(u"hello");
    EXPECT_EQ(Units(hello[1]), u"e");
    // An index at the length or below 0 gives an empty string, and so does an index that hits a 0
    // unit.
    EXPECT_EQ(hello[5].GetLength(), 0);
    EXPECT_EQ(hello[-1].GetLength(), 0);
    const unsigned char zero[] = {'a', 0};
    EXPECT_EQ(CJuxString(zero, 2, 65001)[1].GetLength(), 0);

    // The count is cut to what is left: from index 1, 100 becomes 4. A start at or past the end
    // gives an empty string.
    EXPECT_EQ(Units(hello.Substring(1, 100)), u"ello");
    EXPECT_EQ(hello.Substring(5, 1).GetLength(), 0);
    EXPECT_EQ(hello.Substring(2, 0).GetLength(), 0);
    EXPECT_EQ(hello.Substring(9, 2).GetLength(), 0);

    // A negative start counts as 0. The search includes the start position itself, so starting at
    // 3 finds the second l at 3.
    EXPECT_EQ(hello.Find(-3, u"l"), 2);
    EXPECT_EQ(hello.Find(3, u"l"), 3);
    EXPECT_EQ(hello.Find(0, u"z"), -1);
    // An empty pattern matches at the start position, but a start past the end finds nothing.
    EXPECT_EQ(hello.Find(2, CJuxString()), 2);
    EXPECT_EQ(hello.Find(6, u"h"), -1);
    EXPECT_EQ(hello.Find(0, u"hello!"), -1);

    CJuxString s(u"xabyabz");
    s.Remove(u"ab");
    EXPECT_EQ(Units(s), u"xyz");
    // Removing an empty pattern must end and change nothing, although Find matches it at any valid
    // position.
    s.Remove(CJuxString());
    EXPECT_EQ(Units(s), u"xyz");
    CJuxString nested(u"aabb");
    nested.Remove(u"ab");
    // Removal is a single pass: taking the middle ab out of aabb joins a new ab, which stays.
    EXPECT_EQ(Units(nested), u"ab");
}

TEST(CJuxString, ConcatenationAndAssignment)
{
    CJuxString a(u"foo");
    const CJuxString b(u"bar");
    EXPECT_EQ(Units(a + b), u"foobar");
    a += b;
    a += CJuxString();
    EXPECT_EQ(Units(a), u"foobar");
    // Source and target are the same object, so the assignment must not drop the units before it
    // has copied them.
    a = std::as_const(a);  // self-assignment
    EXPECT_EQ(Units(a), u"foobar");
    CJuxString c;
    c = b;
    EXPECT_EQ(Units(c), u"bar");
    c = CJuxString();
    EXPECT_EQ(c.GetLength(), 0);
}

TEST(CJuxString, TerminatedView)
{
    CJuxString empty;
    WCHAR* view = empty;
    // The view of an empty string is a pointer to a terminator, never null, and asking for it
    // leaves the length at 0.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(empty.GetLength(), 0);

    CJuxString s(u"ab");
    WCHAR* p = s;
    EXPECT_EQ(std::u16string(p), u"ab");
    CJuxString copy(s);
    // Taking the view must not make the terminator count as a unit, neither in the string nor in
    // its copy.
    EXPECT_EQ(copy.GetLength(), 2);
    EXPECT_EQ(Units(copy), u"ab");

    const CJuxString constant(u"xaby");
    const WCHAR* view2 = constant;
    EXPECT_EQ(std::u16string(view2), u"xaby");
    const CJuxString constEmpty;
    const WCHAR* emptyView = constEmpty;
    EXPECT_EQ(emptyView[0], 0);
    CJuxString shrunk(u"xaby");
    shrunk.Remove(u"ab");
    // After the removal the terminator has to move down to index 2; otherwise the old tail would
    // show in the view.
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(shrunk)), u"xy");
    CJuxString converted("d\xC3\xA9j\xC3\xA0", 65001);
    EXPECT_EQ(std::u16string(static_cast<WCHAR*>(converted)), u"d\u00E9j\u00E0");
}

TEST(CJuxString, ToLowerCoversLatinAndCyrillic)
{
    // The letters need different offsets: U+0160 and U+0139 go up by one although one is even and
    // the other odd, U+0178 drops to U+00FF, U+0401 moves by 0x50 and U+0416 by 0x20. U+00D7, the
    // multiplication sign, lies among capitals but has no lower case.
    CJuxString s(u"ABC xyz \u00C9\u00D7 \u0160\u0178\u0139 \u0401\u0416\u042F\u0462");
    s.ToLower();
    EXPECT_EQ(Units(s), u"abc xyz \u00E9\u00D7 \u0161\u00FF\u013A \u0451\u0436\u044F\u0463");
}

TEST(CJuxString, Base64EncodesRfc4648Vectors)
{
    // Lengths 0 to 6 meet each remainder of 3 twice, and with it two, one or no padding
    // characters.
    const std::pair<const char*, const char16_t*> vectors[] = {
        {"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},          {"foo", u"Zm9v"},
        {"foob", u"Zm9vYg=="}, {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        const int n = static_cast<int>(std::strlen(plain));
        EXPECT_EQ(Units(CJuxString::GetBase64EncodedString(reinterpret_cast<const unsigned char*>(plain), n)),
                  encoded);
        EXPECT_EQ(Units(CJuxString(plain, 65001).GetBase64EncodedString()), encoded);
        EXPECT_EQ(Units(CJuxString(encoded).GetBase64DecodedString()), Units(CJuxString(plain, 65001)));
    }
    const unsigned char high[] = {0xFF, 0xFE, 0x80};
    // The 24 bits split into 63, 63, 58 and 0, which are the characters /, /, 6 and A.
    EXPECT_EQ(Units(CJuxString::GetBase64EncodedString(high, 3)), u"//6A");
    EXPECT_EQ(CJuxString::GetBase64EncodedString(nullptr, 3).GetLength(), 0);
    // The member form takes each unit's low byte.
    EXPECT_EQ(Units(CJuxString(u"\u00FF").GetBase64EncodedString()), u"/w==");
}

TEST(CJuxString, Base64DecodingIsStrict)
{
    struct Case {
        const char16_t* text;
        const char16_t* decoded;
    };
    // An error empties the whole result: the Zm9v in front of a bad character would decode to foo,
    // but nothing of it is kept.
    const Case cases[] = {
        {u"Zm9v\r\nYmFy\r\n", u"foobar"},  // CR and LF anywhere
        {u"Zm\r9v", u"foo"},
        {u"Zm8=garbage!", u"fo"},          // ignored after padding
        {u"Zg==Zg==", u"f"},
        {u"Zm9", u""},                     // ends inside a quantum
        {u"Zm 9v", u""},                   // blank
        {u"Zm9v!", u""},                   // invalid character
        {u"Zm9v\u0141AAA", u""},           // unit above 255 (low byte 'A')
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Units(CJuxString(c.text).GetBase64DecodedString()), c.decoded) << Units(CJuxString(c.text)).size();
    // Bytes decode through the ANSI code page.
    EXPECT_EQ(Units(CJuxString(u"6YA=").GetBase64DecodedString()), u"\u00E9\u20AC");
}
