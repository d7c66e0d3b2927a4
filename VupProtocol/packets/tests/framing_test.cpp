/*
 * Checks the framing shared by the packet classes: the six-byte FLAP header and the ten-byte SNAC
 * header behind it. Frames are packed and compared as hex, or unpacked and judged by the return
 * value, which is the offset just past the headers, or 0 for a refused frame.
 */
#include "CFlapPacket.h"
#include "CSnacPacket.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

TEST(Framing, SequenceCounterWrapsAfter0x8000)
{
    EXPECT_EQ(CFlapPacket::NextSequence(0x7FFF), 0x8000);
    // 0x8000 is itself a valid sequence number; the step after it returns to 0.
    EXPECT_EQ(CFlapPacket::NextSequence(0x8000), 0);
    EXPECT_EQ(CFlapPacket::NextSequence(0), 1);
}

TEST(Framing, FlapHeaderRoundTrip)
{
    CFlapPacket out(5, 0x1234, 0);
    Bytes frame = PackBytes(out);
    EXPECT_EQ(ToHex(frame), "2A 05 12 34 00 00");

    CFlapPacket in;
    EXPECT_EQ(in.Unpack(frame.data(), static_cast<int>(frame.size())), 6);
    EXPECT_EQ(in.GetChannel(), 5);
    EXPECT_EQ(in.GetSequence(), 0x1234);
    EXPECT_EQ(in.GetDataLength(), 0);
}

TEST(Framing, FlapRejectsShortOrUnmarkedFrames)
{
    // Five bytes are one short of the header; the second frame is complete but starts with 2B
    // instead of 2A.
    const struct {
        const char* hex;
    } cases[] = {{"2A 02 00 01 00"}, {"2B 02 00 01 00 00"}, {""}};
    for (const auto& c : cases) {
        Bytes b = Hex(c.hex);
        CFlapPacket p;
        EXPECT_EQ(p.Unpack(b.data(), static_cast<int>(b.size())), 0) << c.hex;
    }
}

TEST(Framing, BareSnacPacksSixteenBytes)
{
    CSnacPacket p(7, 10, 0x0013, 0x0004, 0, 0xA1B2C3D4);
    Bytes frame = PackBytes(p);
    EXPECT_EQ(ToHex(frame), "2A 02 00 07 00 0A 00 13 00 04 00 00 A1 B2 C3 D4");
}

TEST(Framing, SnacHeaderOffsets)
{
    // Flag 0x8000 announces an extra block with its own two-byte length. Four bytes of it give 6 +
    // 10 + 2 + 4 = 22, the offset where command data would start.
    const struct {
        const char* name;
        Bytes frame;
        int expected;
    } cases[] = {
        {"plain", Snac(1, 3, Hex("00 01")), 16},
        {"extra header skipped", Cat({Hex("2A 02 00 05 00 10"), Hex("00 01 00 03 80 00 00 00 00 00"), Hex("00 04 AA BB CC DD")}), 22},
        {"extra header cut", Cat({Hex("2A 02 00 05 00 10"), Hex("00 01 00 03 80 00 00 00 00 00"), Hex("00 04 AA BB CC")}), 0},
        {"extra length missing", Cat({Hex("2A 02 00 05 00 0B"), Hex("00 01 00 03 80 00 00 00 00 00"), Hex("00")}), 0},
        {"snac header cut", Hex("2A 02 00 05 00 04 00 01 00 03"), 0},
    };
    for (const auto& c : cases) {
        CSnacPacket p;
        EXPECT_EQ(p.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), c.expected) << c.name;
    }
}

TEST(Framing, SnacFieldsAreRead)
{
    Bytes frame = Snac(0x0017, 0x0007, {}, 0x0001, 0xDEADBEEF, 0x0102);
    CSnacPacket p;
    ASSERT_EQ(p.Unpack(frame.data(), static_cast<int>(frame.size())), 16);
    EXPECT_EQ(p.GetChannel(), 2);
    EXPECT_EQ(p.GetSequence(), 0x0102);
    EXPECT_EQ(p.GetFamily(), 0x0017);
    EXPECT_EQ(p.GetSubtype(), 0x0007);
    EXPECT_EQ(p.GetFlags(), 1);
    EXPECT_EQ(p.GetRequestId(), 0xDEADBEEFu);
}
