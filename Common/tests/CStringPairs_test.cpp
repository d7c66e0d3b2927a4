/*
 * Feeds name=value text to CStringPairs and looks values up by name, where an unknown name yields
 * an empty string rather than null. The parser is given a writable, terminated buffer, so the
 * tests go through Parsed, which keeps that buffer beside the pairs. They move from well-formed
 * text through blanks, escapes and broken endings to the pair limit and copies.
 */
#include "CStringPairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns a writable copy of the text for the parser.
struct Parsed {
    // The comma expression adds the terminator before data() is taken; the other way round,
    // push_back could move the block and leave the pointer dangling.
    explicit Parsed(const std::string& text) : buffer(text.begin(), text.end()), pairs((buffer.push_back(0), buffer.data())) {}
    // Must stay declared before pairs, because members are initialised in declaration order.
    std::vector<char> buffer;
    CStringPairs pairs;
};

}  // namespace

TEST(CStringPairs, ReadsQuotedAndBareValues)
{
    Parsed p("realm=\"example.org\", nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\" ,charset=utf-8,algorithm=md5-sess");
    EXPECT_EQ(p.pairs.Count(), 5);
    EXPECT_STREQ(p.pairs["realm"], "example.org");
    EXPECT_STREQ(p.pairs["nonce"], "OA6MG9tEQGm2hh");
    EXPECT_STREQ(p.pairs["qop"], "auth");
    EXPECT_STREQ(p.pairs["charset"], "utf-8");
    EXPECT_STREQ(p.pairs["algorithm"], "md5-sess");
    // Names are matched by case, and a null name is treated like an unknown one.
    EXPECT_STREQ(p.pairs["Realm"], "");
    EXPECT_STREQ(p.pairs["missing"], "");
    EXPECT_STREQ(p.pairs[nullptr], "");
}

TEST(CStringPairs, BlanksQuotesAndDuplicates)
{
    // The first key wins, yet both count towards the 4 pairs. Inside quotes, leading blanks stay
    // and trailing ones are cut.
    Parsed p("  key  =\"  leading kept  \"\r\n token = bare next=\"a \\\"b\\\" c\" key=\"second\"");
    EXPECT_STREQ(p.pairs["key"], "  leading kept");
    EXPECT_STREQ(p.pairs["token"], "bare");
    EXPECT_STREQ(p.pairs["next"], "a \"b\" c");
    EXPECT_EQ(p.pairs.Count(), 4);
}

TEST(CStringPairs, MalformedTextKeepsWhatWasRead)
{
    Parsed empty("");
    EXPECT_EQ(empty.pairs.Count(), 0);
    EXPECT_STREQ(empty.pairs["a"], "");

    Parsed unterminated("a=\"1\", b=\"never closed");
    EXPECT_EQ(unterminated.pairs.Count(), 1);
    EXPECT_STREQ(unterminated.pairs["a"], "1");
    EXPECT_STREQ(unterminated.pairs["b"], "");

    Parsed noEquals("just words");
    EXPECT_EQ(noEquals.pairs.Count(), 0);

    // Repeated commas add no pairs, but b= counts as one with an empty value.
    Parsed trailing("a=1,,, b=");
    EXPECT_STREQ(trailing.pairs["a"], "1");
    EXPECT_STREQ(trailing.pairs["b"], "");
    EXPECT_EQ(trailing.pairs.Count(), 2);
}

TEST(CStringPairs, KeepsAtMostOneHundredPairs)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "k" + std::to_string(i) + "=\"" + std::to_string(i) + "\",";
    Parsed p(text);
    EXPECT_EQ(p.pairs.Count(), CStringPairs::MaxPairs);
    // Numbering starts at 0, so k99 is the hundredth pair and k100 the first one dropped.
    EXPECT_STREQ(p.pairs["k99"], "99");
    EXPECT_STREQ(p.pairs["k100"], "");
}

TEST(CStringPairs, CopiesShareTheText)
{
    Parsed p("a=\"1\" b=\"2\"");
    CStringPairs copy(p.pairs);
    Parsed other("c=3");
    other.pairs = copy;
    other.pairs = other.pairs;
    EXPECT_STREQ(other.pairs["b"], "2");
    EXPECT_STREQ(copy["a"], "1");
}
