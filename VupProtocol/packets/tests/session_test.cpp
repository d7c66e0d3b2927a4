/*
 * Checks the session setup packets: family versions, rate limits, message parameters, status,
 * capabilities and own info. Server frames are built by hand with Snac and unpacked, while client
 * packets are packed and compared byte for byte. Numbers here are big-endian, unlike in the meta
 * block. Expected sizes rest on a 6-byte FLAP header and a 10-byte SNAC header, of which
 * GetDataLength counts the latter. The rate acknowledgement is built from an unpacked rate reply,
 * so that reply must be read first.
 */
#include "CapabilityMap.h"
#include "CapabilityTable.h"
#include "CSnacClientReady.h"
#include "CSnacFamilyVersions.h"
#include "CSnacHostVersions.h"
#include "CSnacIcbmParams.h"
#include "CSnacLocationInfo.h"
#include "CSnacOwnInfo.h"
#include "CSnacRateAck.h"
#include "CSnacRateInfo.h"
#include "CSnacRateRequest.h"
#include "CSnacServerFamilies.h"
#include "CSnacSetStatus.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

namespace {

Bytes Guid(const char* id)
{
    BYTE g[16] = {};
    // A fatal assertion can't be used in a function that returns a value, so an unknown id is
    // recorded as a failure and the test goes on.
    EXPECT_TRUE(CapabilityTable::Guid(id, g)) << id;
    return Bytes(g, g + 16);
}

// A record is 35 bytes: the id, eight numbers and a state byte of 3. The numbers derive from the
// id, 101 to 108 for class 1, so a field read from the wrong place shows up.
Bytes RateRecord(WORD id)
{
    Bytes r = U16(id);
    for (int i = 1; i <= 8; ++i) {
        Bytes v = U32(static_cast<DWORD>(id * 100 + i));
        r.insert(r.end(), v.begin(), v.end());
    }
    r.push_back(3);
    return r;
}

}  // namespace

TEST(Session, FamilyVersionsAndClientReady)
{
    CSnacFamilyVersions versions(1, 2);
    versions.AddFamily(0x0001, 4);
    versions.AddFamily(0x0013, 4);
    EXPECT_EQ(versions.GetDataLength(), 18);
    EXPECT_EQ(ToHex(CommandOf(PackBytes(versions))), "00 01 00 04 00 13 00 04");

    CSnacClientReady ready(1, 2);
    Bytes frame = PackBytes(ready);
    // 16 header bytes plus ten entries of 8 bytes: family, version and the same four closing
    // bytes.
    ASSERT_EQ(frame.size(), 96u);
    EXPECT_EQ(ToHex(Bytes(frame.begin() + 16, frame.begin() + 32)),
              "00 01 00 04 01 10 08 E4 00 13 00 04 01 10 08 E4");
    EXPECT_EQ(ToHex(Bytes(frame.end() - 8, frame.end())), "00 0B 00 01 01 10 08 E4");
}

TEST(Session, ServerFamiliesAndHostVersions)
{
    // Five bytes hold two whole families and a stray half. The reader stops after the last whole
    // one and returns 16 + 4.
    Bytes families = Snac(1, 3, Hex("00 01 00 13 00"));
    CSnacServerFamilies f;
    EXPECT_EQ(f.Unpack(families.data(), static_cast<int>(families.size())), 20);
    EXPECT_EQ(f.GetFamilies(), (std::vector<WORD>{1, 0x13}));

    // The trailing 00 02 is a family without its version and is left unread, giving 16 + 8.
    Bytes versions = Snac(1, 0x18, Hex("00 01 00 04 00 13 00 04 00 02"));
    CSnacHostVersions v;
    EXPECT_EQ(v.Unpack(versions.data(), static_cast<int>(versions.size())), 24);
    ASSERT_EQ(v.GetVersions().size(), 2u);
    EXPECT_EQ(v.GetVersions()[1].family, 0x13);

    EXPECT_EQ(f.Unpack(versions.data(), static_cast<int>(versions.size())), 0);
}

TEST(Session, RateInfoAndAck)
{
    // After the class records come the groups: class id, command count, then commands with the
    // family in the high word. The group id 7 differs from the record's id 1 on purpose of telling
    // the two apart: groups pair with records by position.
    Bytes one = Snac(1, 7, Cat({U16(1), RateRecord(1), U16(7), U16(2), U32(0x00010002), U32(0x00130008)}), 0, 0x77);
    CSnacRateInfo info;
    ASSERT_EQ(info.Unpack(one.data(), static_cast<int>(one.size())), static_cast<int>(one.size()));
    ASSERT_EQ(info.GetClasses().size(), 1u);
    const RateClass& c = info.GetClasses()[0];
    EXPECT_EQ(c.classId, 1);
    EXPECT_EQ(c.windowSize, 101u);
    EXPECT_EQ(c.lastTime, 108u);
    EXPECT_EQ(c.currentState, 3);
    EXPECT_EQ(c.groupClassId, 7);
    EXPECT_EQ(c.commands, (std::vector<DWORD>{0x00010002, 0x00130008}));

    CSnacRateAck ack(info, 5);
    Bytes ackFrame = PackBytes(ack);
    EXPECT_EQ(ack.GetDataLength(), 12);
    // The acknowledgement repeats the reply's request id 0x77 and lists the group's class id 7,
    // not the record's 1.
    EXPECT_EQ(ToHex(ackFrame), "2A 02 00 05 00 0C 00 01 00 08 00 00 00 00 00 77 00 07");

    Bytes none = Snac(1, 7, U16(0));
    // A reply with no classes is valid and empties the list, so the next acknowledgement is just
    // the 16 header bytes.
    EXPECT_EQ(info.Unpack(none.data(), static_cast<int>(none.size())), 18);
    CSnacRateAck emptyAck(info, 6);
    EXPECT_EQ(PackBytes(emptyAck).size(), 16u);
    EXPECT_EQ(emptyAck.GetDataLength(), 10);
}

TEST(Session, RateInfoCutShort)
{
    // A class is kept once its group has been read in full. In the second case the first group,
    // with no commands, is complete, while the second promises three commands and has one: Unpack
    // returns 0 yet one class remains.
    const struct {
        const char* name;
        Bytes frame;
        size_t kept;
    } cases[] = {
        {"records missing", Snac(1, 7, Cat({U16(2), RateRecord(1)})), 0},
        {"second group cut", Snac(1, 7, Cat({U16(2), RateRecord(1), RateRecord(2), U16(1), U16(0), U16(2), U16(3), U32(1)})), 1},
        {"group header cut", Snac(1, 7, Cat({U16(1), RateRecord(1), U16(1)})), 0},
    };
    for (const auto& c : cases) {
        CSnacRateInfo info;
        EXPECT_EQ(info.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(info.GetClasses().size(), c.kept) << c.name;
    }
}

TEST(Session, IcbmParams)
{
    CSnacIcbmParams p(1, 2, 1, 0x0B, 8000, 999, 999, 0);
    // The flags 0x0B take four bytes, 8000 is 1F 40 and 999 is 03 E7, each in two. The 16 bytes
    // plus the SNAC header make 26.
    EXPECT_EQ(ToHex(CommandOf(PackBytes(p))), "00 01 00 00 00 0B 1F 40 03 E7 03 E7 00 00 00 00");
    EXPECT_EQ(p.GetDataLength(), 26);
}

TEST(Session, SetStatusWritesTheWireStatusWord)
{
    CSnacSetStatus away(1, 2, 0x1000, 0x0001);
    Bytes frame = PackBytes(away);
    EXPECT_EQ(frame.size(), 77u);
    EXPECT_EQ(away.GetDataLength(), 71);
    Bytes command = CommandOf(frame);
    // TLV 6 joins the two status words, 0x1000 high and 0x0001 low, into one four-byte value.
    EXPECT_EQ(ToHex(Bytes(command.begin(), command.begin() + 14)), "00 06 00 04 10 00 00 01 00 08 00 02 00 00");
    EXPECT_EQ(ToHex(Bytes(command.begin() + 14, command.begin() + 18)), "00 0C 00 25");
    EXPECT_EQ(ToHex(Bytes(command.end() - 6, command.end())), "00 1F 00 02 00 00");
    // 18 skips the first two TLVs and the header of TLV 0x0C, and 8 more reach the type byte 04
    // and version 11 inside its 37-byte value.
    EXPECT_EQ(ToHex(Bytes(command.begin() + 18 + 8, command.begin() + 18 + 11)), "04 00 0B");

    // Passing false leaves out TLV 0x0C, so TLV 0x1F follows TLV 8 directly.
    CSnacSetStatus dnd(1, 2, 0x1000, 0x0013, false);
    EXPECT_EQ(ToHex(CommandOf(PackBytes(dnd))), "00 06 00 04 10 00 00 13 00 08 00 02 00 00 00 1F 00 02 00 00");
}

TEST(Session, LocationInfoLists)
{
    CSnacLocationInfo longList(1, 2, 1);
    Bytes frame = PackBytes(longList);
    // 10 for the SNAC header, 4 for the TLV header and 12 GUIDs of 16 bytes, 0xC0 in all.
    EXPECT_EQ(longList.GetDataLength(), 206);
    EXPECT_EQ(ToHex(Bytes(frame.begin() + 16, frame.begin() + 20)), "00 05 00 C0");
    EXPECT_EQ(Bytes(frame.begin() + 20, frame.begin() + 36), Guid("caTyping"));
    EXPECT_EQ(Bytes(frame.end() - 16, frame.end()), Guid("caXtraz"));

    CSnacLocationInfo shortList(1, 2, 0);
    frame = PackBytes(shortList);
    EXPECT_EQ(shortList.GetDataLength(), 110);
    EXPECT_EQ(Bytes(frame.end() - 16, frame.end()), Guid("caJuxPDA"));

    const Capability* xs = CapabilityMap::Shared().FindById("capXS3pic");
    ASSERT_NE(xs, nullptr);
    CSnacLocationInfo withStatus(1, 2, *xs);
    frame = PackBytes(withStatus);
    // 0x70 is 112 bytes, seven GUIDs, one more than the short list's six. The status capability
    // comes last.
    EXPECT_EQ(withStatus.GetDataLength(), 126);
    EXPECT_EQ(ToHex(Bytes(frame.begin() + 16, frame.begin() + 20)), "00 05 00 70");
    EXPECT_EQ(Bytes(frame.begin() + 20, frame.begin() + 36), Guid("caShortSupport"));
    EXPECT_EQ(Bytes(frame.end() - 16, frame.end()), Guid("capXS3pic"));
}

TEST(Session, OwnInfo)
{
    Bytes frame = Snac(1, 0x0F, Cat({Hex("03"), Ascii("123"), U16(0), U16(1), Tlv(6, Hex("10 00 00 20"))}));
    CSnacOwnInfo info;
    // The 5 is the name's length byte and two words, the 3 is the name. The count stops where the
    // TLVs begin, although the status is read from TLV 6, taking the low word of 10 00 00 20.
    EXPECT_EQ(info.Unpack(frame.data(), static_cast<int>(frame.size())), 16 + 5 + 3);
    EXPECT_EQ(Utf8(info.GetScreenName()), "123");
    EXPECT_EQ(info.GetStatus(), 0x0020);

    Bytes cut = Snac(1, 0x0F, Cat({Hex("09"), Ascii("123")}));
    // The name claims 9 bytes and has 3, so the packet is refused and the name from the previous
    // one is cleared.
    EXPECT_EQ(info.Unpack(cut.data(), static_cast<int>(cut.size())), 0);
    EXPECT_EQ(info.GetScreenName().GetLength(), 0);
}
