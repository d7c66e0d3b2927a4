/*
 * Pins down the byte form of property items and bags, the typed access to values, the order of
 * names and the handling of faulty input. Most checks build a bag with ByteItem, turn it into
 * bytes with Serialize and compare those bytes or parse them again. Each test makes its own bags,
 * so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPropertyBag.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The buffer has exactly the size the bag reports, so a wrong GetSerializedSize shows up here in
// each test that uses this.
Bytes Serialize(const CPropertyBag& bag)
{
    Bytes out(bag.GetSerializedSize());
    EXPECT_EQ(bag.Serialize(out.data(), static_cast<unsigned>(out.size())), out.size());
    return out;
}

CPropertyItem ByteItem(const char16_t* name, BYTE value)
{
    CPropertyItem item(name, nullptr, 0);
    item.SetByte(value);
    return item;
}

}  // namespace

TEST(PropertyItem, WorkedExampleIsSixteenBytes)
{
    CPropertyBag bag;
    ASSERT_TRUE(bag.Insert(ByteItem(u"Proxy type", 3)));
    // One byte of name length (10), ten name bytes, a four-byte little-endian value length (1) and
    // the value: 1 + 10 + 4 + 1 = 16.
    Bytes expected = {0x0A, 'P', 'r', 'o', 'x', 'y', ' ', 't', 'y', 'p', 'e', 0x01, 0x00, 0x00, 0x00, 0x03};
    EXPECT_EQ(Serialize(bag), expected);

    // One byte too few must give 0, not a partial write.
    Bytes small(15);
    EXPECT_EQ(bag.Serialize(small.data(), 15), 0u);
    EXPECT_EQ(bag.GetAt(0)->Serialize(small.data(), 15), 0u);
    EXPECT_EQ(CPropertyBag().GetSerializedSize(), 0u);
}

// A name read from bytes that are not UTF-8 is written back as it was read.
TEST(PropertyItem, ANameIsWrittenAsItWasRead)
{
    // In the second name 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue, so
    // converting to UTF-16 and back would not restore the bytes.
    for (const Bytes& bytes : {Bytes{0x02, 'i', 'd', 0x01, 0, 0, 0, 0x07}, Bytes{0x02, 0xC3, 0x28, 0x00, 0, 0, 0}}) {
        CPropertyItem item;
        ASSERT_EQ(item.Parse(bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
        Bytes out(item.GetSerializedSize());
        ASSERT_EQ(item.Serialize(out.data(), static_cast<unsigned>(out.size())), bytes.size());
        EXPECT_EQ(out, bytes);
    }
}

TEST(PropertyItem, TypedValues)
{
    CPropertyItem item(u"k", nullptr, 0);
    EXPECT_EQ(item.GetLength(), 0u);
    EXPECT_EQ(item.GetData(), nullptr);
    EXPECT_EQ(item.GetByte(), 0);
    EXPECT_EQ(item.GetDword(), 0u);

    item.SetDword(0x11223344);
    EXPECT_EQ(item.GetLength(), 4u);
    // Values are stored low byte first, so a narrower read of a longer value gives its low part.
    EXPECT_EQ(item.GetByte(), 0x44);
    EXPECT_EQ(item.GetWord(), 0x3344);
    EXPECT_EQ(item.GetDword(), 0x11223344u);
    item.SetByte(7);
    EXPECT_EQ(item.GetLength(), 1u);
    EXPECT_EQ(item.GetWord(), 0);  // too short
    EXPECT_EQ(item.GetDword(), 0u);
    item.SetWord(0xBEEF);
    EXPECT_EQ(item.GetDword(), 0u);
    EXPECT_EQ(item.GetWord(), 0xBEEF);

    item.SetString(u"Привет");
    // Six Cyrillic letters take two bytes each.
    EXPECT_EQ(item.GetLength(), 12u);  // UTF-8, no terminator
    EXPECT_TRUE(item.GetString() == u"Привет");
    item.SetString(CJuxString());
    EXPECT_EQ(item.GetLength(), 0u);
    EXPECT_EQ(item.GetString().GetLength(), 0);

    const unsigned char raw[] = {0, 1, 0, 2};
    CPropertyItem copy(u"raw", raw, 4);
    CPropertyItem other = copy;
    // The two items must not share bytes: shortening one to a single byte leaves the other with
    // its four. The zeros in raw also show that the length, not a terminator, bounds a value.
    copy.SetByte(9);
    EXPECT_EQ(other.GetLength(), 4u);
    EXPECT_EQ(other.GetData()[3], 2);
}

TEST(PropertyBag, OrderIsCodeUnitOrderAndNamesAreUnique)
{
    CPropertyBag bag;
    for (const char16_t* name : {u"B", u"a", u"A", u"Ab", u""})
        EXPECT_TRUE(bag.Insert(ByteItem(name, 1)));
    // A second insert under a taken name is refused and does not overwrite the first value.
    EXPECT_FALSE(bag.Insert(ByteItem(u"a", 2)));
    EXPECT_EQ(bag.Find(u"a")->GetByte(), 1);
    // Capitals (0x41, 0x42) sort before 'a' (0x61), a prefix before the longer name, and the empty
    // name first.
    const char16_t* order[] = {u"", u"A", u"Ab", u"B", u"a"};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(bag.GetAt(i)->GetName() == order[i]) << i;
    EXPECT_EQ(bag.GetAt(5), nullptr);
    EXPECT_EQ(bag.Find(u"b"), nullptr);

    // A name whose UTF-8 form exceeds 255 bytes cannot be stored.
    std::u16string longName(128, u'я');
    // 128 letters of two bytes make 256, one more than the single length byte can express.
    EXPECT_FALSE(bag.Insert(ByteItem(longName.c_str(), 1)));
}

TEST(PropertyBag, ParseRoundTripAndFaults)
{
    CPropertyBag bag;
    bag.Insert(ByteItem(u"one", 1));
    CPropertyItem text(u"text", nullptr, 0);
    text.SetString(u"žluťoučký");
    bag.Insert(text);
    bag.Insert(CPropertyItem(u"empty", nullptr, 0));
    Bytes data = Serialize(bag);

    CPropertyBag parsed;
    EXPECT_EQ(parsed.Parse(data.data(), static_cast<unsigned>(data.size())), data.size());
    EXPECT_EQ(Serialize(parsed), data);
    EXPECT_TRUE(parsed.Find(u"text")->GetString() == u"žluťoučký");

    // Parsing adds to what is there; a repeated name keeps the first value.
    CPropertyBag dup;
    dup.Insert(ByteItem(u"one", 9));
    EXPECT_EQ(dup.Parse(data.data(), static_cast<unsigned>(data.size())), data.size());
    EXPECT_EQ(dup.Find(u"one")->GetByte(), 9);
    // "one" was there already, so only "text" and "empty" are added.
    EXPECT_EQ(dup.GetCount(), 3u);

    // Last item declaring one byte more than there is: the whole bag empties.
    Bytes bad = {1, 'a', 1, 0, 0, 0, 5, 1, 'b', 2, 0, 0, 0, 7};
    CPropertyBag broken;
    // Neither this earlier item nor the whole item "a" in the input survives the fault in "b",
    // which declares two bytes and has one.
    broken.Insert(ByteItem(u"kept before", 1));
    EXPECT_EQ(broken.Parse(bad.data(), static_cast<unsigned>(bad.size())), 0u);
    EXPECT_EQ(broken.GetCount(), 0u);

    // Size 0 leaves the bag as it was.
    CPropertyBag same;
    same.Insert(ByteItem(u"x", 1));
    EXPECT_EQ(same.Parse(data.data(), 0), 0u);
    EXPECT_EQ(same.GetCount(), 1u);
}

// Every cut of a serialised bag either parses whole or leaves the bag empty.
TEST(PropertyBag, EveryTruncationIsRefused)
{
    CPropertyBag bag;
    bag.Insert(ByteItem(u"a", 1));
    bag.Insert(ByteItem(u"bb", 2));
    Bytes data = Serialize(bag);
    for (size_t cut = 1; cut < data.size(); ++cut) {
        CPropertyBag parsed;
        unsigned used = parsed.Parse(data.data(), static_cast<unsigned>(cut));
        // The first item is 1 + 1 + 4 + 1 = 7 bytes, and a cut right behind it cannot be told from
        // a shorter bag.
        if (cut == 7) {  // exactly the first item
            EXPECT_EQ(used, 7u);
            EXPECT_EQ(parsed.GetCount(), 1u);
        } else {
            EXPECT_EQ(used, 0u) << cut;
            EXPECT_EQ(parsed.GetCount(), 0u) << cut;
        }
    }
}
