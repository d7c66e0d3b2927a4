/*
 * Checks the conversions between code pages and UTF-16 against tables, full round trips and error
 * cases. ToWide and ToBytes wrap the two calls: each asks for the length first, then converts into
 * a buffer of exactly that size and expects the same count again. The table tests and round trips
 * go through these helpers. The tests for terminated input, error codes and the default character
 * call the functions directly, because they depend on exact lengths, buffer sizes and pointers.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts with a length query first, then into a buffer of exactly that size.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // A return of 0 means failure. The marker text makes the caller's comparison fail visibly
    // instead of passing on an empty string; empty input would end here too.
    if (n == 0)
        return u"<fail>";
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(n, MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n));
    return out;
}

std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, DWORD flags = 0)
{
    // The length query passes no usedDefault pointer, so the flag a test sees comes from the real
    // conversion alone.
    const int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n == 0)
        return "<fail>";
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(n, WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                                     usedDefault));
    return out;
}

// One row of a table, used in both directions. The strings carry their own length, so a row can
// contain a zero byte.
struct Case {
    UINT cp;
    std::string bytes;
    std::u16string text;
};

}  // namespace

TEST(CodePage, DecodesTable)
{
    // Bytes without an assigned character, such as 0x98 in 1251 and 0x81 in 1252, are expected to
    // decode to the control code of the same value. The CP_ACP row expects the 1252 characters.
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {1251, "\xA8\xB8\xB9\x88\xA5\xB4", u"\u0401\u0451\u2116\u20AC\u0490\u0491"},
        {1251, "\x80\x98\xFF", u"\u0402\u0098\u044F"},
        {1252, "\x80\x8A\x9F\xE9", u"\u20AC\u0160\u0178\u00E9"},
        {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        {CP_ACP, "\x80\x85\x99", u"\u20AC\u2026\u2122"},
        {CP_UTF8, "A\xC3\xA9\xE2\x82\xAC", u"A\u00E9\u20AC"},
        {CP_UTF8, "\xF0\x9F\x98\x80!", u"\xD83D\xDE00!"},
        {CP_UTF8, "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        // Ill-formed input: one U+FFFD per maximal ill-formed subsequence.
        {CP_UTF8, "\xC3", u"\xFFFD"},
        {CP_UTF8, "\xC3" "A", u"\xFFFD" "A"},
        {CP_UTF8, "\xE2\x82x", u"\xFFFDx"},
        {CP_UTF8, "\xF0\x9F\x98", u"\xFFFD"},
        {CP_UTF8, "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
        {CP_UTF8, "\xC0\xAF", u"\xFFFD\xFFFD"},             // overlong
        {CP_UTF8, "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},   // overlong
        {CP_UTF8, "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {CP_UTF8, "\xFF\xFE\x80", u"\xFFFD\xFFFD\xFFFD"},
        // ASCII runs around the eight-byte fast path.
        {CP_UTF8, "abcdefg\xD0\x96hijklmnopqrstu\xFF", u"abcdefg\u0416hijklmnopqrstu\xFFFD"},
        {CP_UTF8, std::string("12345678\0abcdefgh", 17), std::u16string(u"12345678\0abcdefgh", 17)},
    };
    for (const Case& c : cases) {
        // Names the code page and bytes of the failing row, which the loop would otherwise hide.
        SCOPED_TRACE(testing::Message() << "cp " << c.cp << " bytes " << testing::PrintToString(c.bytes));
        EXPECT_EQ(c.text, ToWide(c.cp, c.bytes));
    }
}

TEST(CodePage, EncodesTable)
{
    // Characters the page lacks become "?", as U+00E9 does in 1251. In UTF-8 a lone surrogate
    // becomes EF BF BD, the encoding of U+FFFD.
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u2116"},
        {1251, "\x88?", u"\u20AC\u00E9"},
        {1252, "\x80\x9F\x81\xE9", u"\u20AC\u0178\u0081\u00E9"},
        {1252, "??", u"\u0416\xD83D\xDE00"},  // a pair is one character
        {CP_UTF8, "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {CP_UTF8, "\xEF\xBF\xBD" "a", u"\xD83D" "a"},  // lone high surrogate
        {CP_UTF8, "a\xEF\xBF\xBD", u"a\xDE00"},        // lone low surrogate
        {CP_UTF8, "\xD0\x96\xE2\x82\xAC", u"\u0416\u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cp " << c.cp << " bytes " << testing::PrintToString(c.bytes));
        EXPECT_EQ(c.bytes, ToBytes(c.cp, c.text));
    }
}

TEST(CodePage, SingleBytePagesRoundTripEveryByte)
{
    std::string all;
    // Covers the bytes 1 to 255, including those with no assigned character, so each must decode
    // to a distinct character that encodes back to it.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (UINT cp : {1251u, 1252u, static_cast<UINT>(CP_ACP)}) {
        // Starts as TRUE so that the check below proves the call itself cleared it.
        BOOL used = TRUE;
        EXPECT_EQ(all, ToBytes(cp, ToWide(cp, all), &used)) << cp;
        EXPECT_FALSE(used);
    }
}

TEST(CodePage, Utf8RoundTripsEveryScalarValue)
{
    std::u16string text;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are not scalar values, and alone they have no UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x10000) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            // Splits the value into a pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give
            // 0xD83D and whose low ten bits give 0xDE00.
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    // The strict flags make either call fail on ill-formed input, so a bad sequence cannot slip
    // through as U+FFFD.
    const std::string utf8 = ToBytes(CP_UTF8, text, nullptr, WC_ERR_INVALID_CHARS);
    EXPECT_EQ(text, ToWide(CP_UTF8, utf8, MB_ERR_INVALID_CHARS));
}

TEST(CodePage, TerminatedInputCountsTheZero)
{
    // With length -1 the terminator is converted and counted: the four bytes make three
    // characters, plus the zero.
    EXPECT_EQ(4, MultiByteToWideChar(CP_UTF8, 0, "a\xC3\xA9z", -1, nullptr, 0));
    WCHAR wide[4];
    ASSERT_EQ(4, MultiByteToWideChar(CP_UTF8, 0, "a\xC3\xA9z", -1, wide, 4));
    EXPECT_EQ(std::u16string(u"a\u00E9z"), std::u16string(wide));

    // In UTF-8 the count is 1 + 2 + 1 bytes plus the zero. In 1251 below, two letters take one
    // byte each, so the count is 3.
    EXPECT_EQ(5, WideCharToMultiByte(CP_UTF8, 0, u"a\u00E9z", -1, nullptr, 0, nullptr, nullptr));
    char bytes[5];
    ASSERT_EQ(5, WideCharToMultiByte(CP_UTF8, 0, u"a\u00E9z", -1, bytes, 5, nullptr, nullptr));
    EXPECT_STREQ("a\xC3\xA9z", bytes);
    EXPECT_EQ(3, WideCharToMultiByte(1251, 0, u"\u0416\u0436", -1, bytes, 5, nullptr, nullptr));
    EXPECT_STREQ("\xC6\xE6", bytes);
}

TEST(CodePage, ErrorsSetLastError)
{
    WCHAR wide[8];
    char bytes[8];
    // Clears the last error before each call, so a code left by an earlier call cannot satisfy the
    // check.
    const auto run = [](auto call) {
        SetLastError(0);
        const int r = call();
        return std::pair<int, DWORD>(r, GetLastError());
    };
    // The first row needs 5 units, three letters, one decoded character and the zero, but gets 4.
    // In the fourth, the euro sign takes three bytes, so 5 are needed and 4 given.
    const std::pair<int, DWORD> expectations[] = {
        // Output one unit short, for every code page.
        run([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc\xD0\x96", -1, wide, 4); }),
        run([&] { return MultiByteToWideChar(CP_UTF8, 0, "abcdefghij", 10, wide, 8); }),
        run([&] { return MultiByteToWideChar(1251, 0, "abc", -1, wide, 3); }),
        run([&] { return WideCharToMultiByte(CP_UTF8, 0, u"ab\u20AC", 3, bytes, 4, nullptr, nullptr); }),
        run([&] { return WideCharToMultiByte(1252, 0, u"abc", -1, bytes, 3, nullptr, nullptr); }),
    };
    for (const auto& [result, error] : expectations) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), error);
    }

    // Covers a zero length, a null source, a null output with a non-zero size, code pages that are
    // not supported here, and a negative length other than -1.
    const std::pair<int, DWORD> invalid[] = {
        run([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 8); }),
        run([&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 8); }),
        run([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 8); }),
        run([&] { return MultiByteToWideChar(932, 0, "abc", 3, wide, 8); }),
        run([&] { return WideCharToMultiByte(437, 0, u"abc", 3, bytes, 8, nullptr, nullptr); }),
        run([&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", -2, bytes, 8, nullptr, nullptr); }),
    };
    for (const auto& [result, error] : invalid) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), error);
    }

    // The second row is a length query: ill-formed input must be reported even when nothing is
    // written.
    const std::pair<int, DWORD> untranslatable[] = {
        run([&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, wide, 8); }),
        run([&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, nullptr, 0); }),
        run([&] {
            return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, bytes, 8, nullptr, nullptr);
        }),
    };
    for (const auto& [result, error] : untranslatable) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), error);
    }
}

TEST(CodePage, DefaultCharacterIsReported)
{
    char bytes[8] = {};
    BOOL used = FALSE;
    // U+00E9 is not in 1251, so the caller's "#" takes its place and used must change from FALSE
    // to TRUE.
    ASSERT_EQ(3, WideCharToMultiByte(1251, 0, u"a\u00E9b", 3, bytes, 8, "#", &used));
    // The input length is explicit, so no terminator is counted and the string is built from
    // exactly three bytes.
    EXPECT_EQ(std::string("a#b"), std::string(bytes, 3));
    EXPECT_TRUE(used);
}
