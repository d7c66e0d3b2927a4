/*
 * Checks the text form, parsing, equality and order of JUX_GUID, mostly against the value kSample.
 * It contrasts two ways of reading text: SetString fills the fields as far as the text goes, while
 * Parse takes only the complete form and otherwise leaves the value as it was.
 */
#include "CJuxString.h"
#include "JUX_GUID.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const JUX_GUID kSample = {0x12AB34CD, 0x5678, 0x9ABC, {0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};
}

TEST(JUX_GUID, TextForm)
{
    const JUX_GUID zero = {};
    EXPECT_TRUE(zero.GetString() == u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(kSample.GetString() == u"{12AB34CD-5678-9ABC-DEF0-0123456789AB}");

    JUX_GUID g = {};
    // Lowercase digits are read as well, though output is in capitals.
    g.SetString(u"{12ab34cd-5678-9abc-def0-0123456789ab}");
    EXPECT_TRUE(g == kSample);
    EXPECT_TRUE(g.GetString() == u"{12AB34CD-5678-9ABC-DEF0-0123456789AB}");
}

TEST(JUX_GUID, PartialTextSetsLeadingFieldsOnly)
{
    struct Holder {
        JUX_GUID guid;
        unsigned char guard[8];
    } h;
    // Every byte starts as 0xEE, so a field that still holds it was not written. The guard follows
    // guid and would show a write past its end.
    std::memset(&h, 0xEE, sizeof(h));
    h.guid.SetString(u"{12AB34CD-5678-zz");
    EXPECT_EQ(h.guid.Data1, 0x12AB34CDu);
    EXPECT_EQ(h.guid.Data2, 0x5678);
    EXPECT_EQ(h.guid.Data3, 0xEEEE);
    EXPECT_EQ(h.guid.Data4[7], 0xEE);
    for (unsigned char b : h.guard)
        EXPECT_EQ(b, 0xEE);

    // Strict parsing refuses anything but the complete form and keeps the value.
    JUX_GUID g = kSample;
    // One digit short, no braces, a character too many, and no text at all.
    for (const char16_t* bad : {u"{12AB34CD-5678-9ABC-DEF0-0123456789A}", u"12AB34CD-5678-9ABC-DEF0-0123456789AB",
                                u"{12AB34CD-5678-9ABC-DEF0-0123456789AB}x", u""}) {
        EXPECT_FALSE(g.Parse(bad));
        EXPECT_TRUE(g == kSample);
    }
    JUX_GUID parsed = {};
    EXPECT_TRUE(parsed.Parse(kSample.GetString()));
    EXPECT_TRUE(parsed == kSample);
}

TEST(JUX_GUID, EqualityAndOrder)
{
    JUX_GUID other = kSample;
    EXPECT_TRUE(other == kSample);
    // Flipping the lowest bit turns the last byte from 0xAB to 0xAA, so equality must look at the
    // end of Data4 too.
    other.Data4[7] ^= 1;
    EXPECT_TRUE(other != kSample);
    // Which of the two comes first does not matter, only that unequal values are ordered.
    EXPECT_TRUE(kSample < other || other < kSample);
    EXPECT_FALSE(kSample < kSample);
}
