// Entities, ids and JIDs.
#include <gtest/gtest.h>

#include "XmlText.h"

namespace {

// Runs the text helpers over tables of input and expected output: entities, conversion between
// UTF-8 and UTF-16, iq ids, JID parts and line ends. Malformed input does not make them fail: an
// entity that cannot be decoded stays as typed, a bad byte or lone surrogate becomes U+FFFD, and
// an id of another form gives -1.
TEST(XmlText, DecodesPredefinedAndNumericEntitiesOnly)
{
    // Decoding is a single pass: "&amp;amp;" becomes "&amp;" and is not decoded again.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;b&gt; &amp;amp; &#38;", "<b> &amp; &"},
        {"&apos;&quot;", "'\""},
        {"&#x41;&#66;&#x1F600;", "AB\xF0\x9F\x98\x80"},
        {"&nbsp; & &#0; &#xD800; &#x110000; &#;", "&nbsp; & &#0; &#xD800; &#x110000; &#;"},
        {"trailing &", "trailing &"},
    };
    for (const Case& c : cases) {
        std::string out;
        XmlText::DecodeEntities(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(XmlText, Utf8RoundTripAndInvalidBytes)
{
    struct Case {
        const char* in;
        const char16_t* out;
    } cases[] = {
        {"a\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"a\x042F\x20AC\xD83D\xDE00\xDBFF\xDFFF"},
        // Bytes that start no sequence.
        {"\xF5\x80\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"\xFF\xBF\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"\xF8\x88\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"\x80x\xBF", u"\xFFFDx\xFFFD"},
        // Overlong forms.
        {"\xC0\x80", u"\xFFFD\xFFFD"},
        {"\xC1\xBF", u"\xFFFD\xFFFD"},
        {"\xE0\x9F\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        // Surrogates, and past U+10FFFF.
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"\xED\xBF\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        // Cut sequences: one U+FFFD each.
        {"\xE2\x82x", u"\xFFFDx"},
        {"\xF0\x9F\x98", u"\xFFFD"},
        {"\xD0", u"\xFFFD"},
        {"\xF0\x9F\xE2\x82\xAC", u"\xFFFD\x20AC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlText::Utf8ToUtf16(c.in), std::u16string(c.out)) << testing::PrintToString(std::string(c.in));
    // Appended behind what the output held.
    std::u16string out = u"ab";
    // The literal is split because 'c' is a hex digit and would otherwise become part of the \xFF
    // escape.
    XmlText::Utf8ToUtf16("\xFF" "c", out);
    EXPECT_EQ(out, u"ab\xFFFD" u"c");
    // The surrogate pair becomes one four-byte sequence; the lone \xD800 at the end becomes
    // U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(XmlText::Utf16ToUtf8(u"a\x042F\xD83D\xDE00\xD800"), "a\xD0\xAF\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(XmlText, IqIdsAndJids)
{
    EXPECT_EQ(XmlText::ParseIqId(u"jux_17"), 17);
    // Whatever follows a second underscore is ignored.
    EXPECT_EQ(XmlText::ParseIqId(u"jux_17_a9f3"), 17);
    // Another prefix, no digits, a letter right after the digits, and a number too large for an
    // int.
    for (const char16_t* other : {u"ab_17", u"jux_", u"jux_x", u"jux_17x", u"jux_99999999999", u""})
        EXPECT_EQ(XmlText::ParseIqId(other), -1);
    EXPECT_EQ(XmlText::ParseIqId(nullptr), -1);

    EXPECT_EQ(XmlText::JidUserPart(u"ann@example.org/home"), u"ann");
    // Without an '@' the part before the '/' is returned.
    EXPECT_EQ(XmlText::JidUserPart(u"example.org/home"), u"example.org");
    EXPECT_EQ(XmlText::JidUserPart(u"example.org"), u"example.org");
    EXPECT_EQ(XmlText::BareJid(u"ann@example.org/home/x"), u"ann@example.org");

    // Room for five characters and the terminating zero, so "abcdefgh" is cut to "abcde".
    char16_t buffer[6];
    XmlText::CopyBareJid(u"ab@c/d", buffer, 6);
    EXPECT_EQ(std::u16string(buffer), u"ab@c");
    XmlText::CopyBareJid(u"abcdefgh", buffer, 6);
    EXPECT_EQ(std::u16string(buffer), u"abcde");
    // A null JID still leaves a terminated, empty string.
    XmlText::CopyBareJid(nullptr, buffer, 6);
    EXPECT_EQ(std::u16string(buffer), u"");
    EXPECT_EQ(XmlText::ToCrLf(u"a\nb\n"), u"a\r\nb\r\n");
    // CR LF becomes LF, the tab stays, and the control character turns into a space.
    EXPECT_EQ(XmlText::CleanMessageText(u"a\r\nb\tc\x01"), u"a\nb\tc ");
}

}  // namespace
