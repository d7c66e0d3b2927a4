/*
 * Checks the contact-list packets: edits and authorization messages that the client packs, and
 * list, acknowledgement, authorization and presence packets that it unpacks. Item and UserInfo
 * build server bodies, and some tests make the counts and lengths disagree with the bytes present.
 * Unpack returns 0 for a refused packet, which must then leave no partial result behind. Several
 * tests reuse one object across frames, so a value left over from an earlier Unpack shows up as a
 * failure.
 */
#include "CSnacAuthReply.h"
#include "CSnacAuthRequest.h"
#include "CSnacIncomingAuthReply.h"
#include "CSnacIncomingAuthRequest.h"
#include "CSnacListAdd.h"
#include "CSnacListDelete.h"
#include "CSnacListEditAck.h"
#include "CSnacListReply.h"
#include "CSnacListUpdate.h"
#include "CSnacUserOnline.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The name has a two-byte length here, unlike the one-byte length in UserInfo. Both lengths come
// from the arguments, so damaged items have to be written out by hand.
Bytes Item(const std::string& name, WORD group, WORD item, WORD type, const Bytes& data)
{
    return Cat({U16(static_cast<WORD>(name.size())), Ascii(name), U16(group), U16(item), U16(type),
                U16(static_cast<WORD>(data.size())), data});
}

// The count is written as given rather than derived from tlvs, which lets a test announce more or
// fewer TLVs than it sends.
Bytes UserInfo(const std::string& name, WORD count, const Bytes& tlvs)
{
    return Snac(3, 0x0B, Cat({Bytes{static_cast<BYTE>(name.size())}, Ascii(name), U16(0), U16(count), tlvs}));
}

}  // namespace

TEST(List, EditLayouts)
{
    CSnacListAdd add(1, 0x55, Str(u"Friends"), 0x1234, 0, 1, CTLVCol());
    Bytes frame = PackBytes(add);
    // 16 header bytes, 2 + 7 for the name, 6 for group, item and type and 2 for the empty data
    // length make 33. The FLAP length leaves out its own six bytes, hence 27.
    EXPECT_EQ(frame.size(), 33u);
    EXPECT_EQ(add.GetDataLength(), 27);
    EXPECT_EQ(ToHex(frame), "2A 02 00 01 00 1B 00 13 00 08 00 00 00 00 00 55 00 07 46 72 69 65 6E 64 73 12 34 00 00 00 01 00 00");

    CTLVCol data;
    data.push_back(CTLV(0x0131, static_cast<WORD>(2), reinterpret_cast<const unsigned char*>("Jo")));
    // A TLV without a value still takes its four header bytes, so the data length is (4 + 2) + (4
    // + 0) = 10, or 0x0A.
    data.push_back(CTLV(0x0066, static_cast<WORD>(0), nullptr));
    CSnacListUpdate update(1, 2, Str(u"42"), 3, 4, 0, data);
    EXPECT_EQ(ToHex(CommandOf(PackBytes(update))), "00 02 34 32 00 03 00 04 00 00 00 0A 01 31 00 02 4A 6F 00 66 00 00");
    CSnacListDelete del(1, 2, Str(u"42"), 3, 4, 0, data);
    Bytes deleted = PackBytes(del);
    // Byte 9 is the low byte of the subtype, after 6 FLAP bytes, 2 family bytes and the subtype's
    // high byte. Delete differs from update there, while the command body is the same.
    EXPECT_EQ(deleted[9], 0x0A);
    EXPECT_EQ(CommandOf(deleted), CommandOf(PackBytes(update)));
}

TEST(List, AuthorizationLayouts)
{
    CSnacAuthReply reply(1, 2, Str(u"12345"), 1);
    Bytes frame = PackBytes(reply);
    EXPECT_EQ(frame.size(), 25u);
    EXPECT_EQ(reply.GetDataLength(), 19);
    EXPECT_EQ(ToHex(CommandOf(frame)), "05 31 32 33 34 35 01 00 00");

    CSnacAuthRequest request(1, 24, Str(u"42"), CJuxString());
    EXPECT_EQ(ToHex(CommandOf(PackBytes(request))), "02 34 32 00 00 00 00");
    // The text length counts UTF-8 bytes, so one character gives 00 02.
    CSnacAuthRequest withText(1, 24, Str(u"42"), Str(u"\u00e9"));
    EXPECT_EQ(ToHex(CommandOf(PackBytes(withText))), "02 34 32 00 02 C3 A9 00 00");

    // The name length is a single byte, so 256 cannot be written, and packing yields nothing
    // instead of a truncated name.
    CSnacAuthReply longName(1, 2, CJuxString(std::u16string(256, u'a').c_str()), 0);
    EXPECT_EQ(PackBytes(longName).size(), 0u);
    CSnacAuthRequest longRequest(1, 2, CJuxString(std::u16string(128, u'\u00e9').c_str()), CJuxString());
    EXPECT_EQ(PackBytes(longRequest).size(), 0u);  // 256 bytes in UTF-8
}

TEST(List, ListReply)
{
    Bytes items = Cat({Hex("00"), U16(2), Item("Grp", 5, 0, 1, {}), Item("42", 5, 9, 0, Tlv(0x0131, Ascii("Jo")))});
    Bytes last = Snac(0x13, 6, Cat({items, U32(0x5F5E1000)}));
    CSnacListReply reply;
    EXPECT_EQ(reply.Unpack(last.data(), static_cast<int>(last.size())), static_cast<int>(last.size()));
    ASSERT_EQ(reply.GetItems().size(), 2u);
    EXPECT_EQ(Utf8(reply.GetItems()[0].name), "Grp");
    EXPECT_EQ(reply.GetItems()[0].data.size(), 0u);
    EXPECT_EQ(reply.GetItems()[1].itemId, 9);
    ASSERT_EQ(reply.GetItems()[1].data.size(), 1u);
    EXPECT_EQ(reply.GetItems()[1].data[0].GetType(), 0x0131);
    EXPECT_EQ(reply.GetLastChange(), 0x5F5E1000u);
    EXPECT_TRUE(reply.IsLastPacket());

    // Flag 0x0001 says that more packets follow, and such a packet has no closing time. The object
    // still holds the two items and the time from before, which must be gone after this Unpack.
    Bytes more = Snac(0x13, 6, Cat({Hex("00"), U16(0)}), 0x0001);
    EXPECT_GT(reply.Unpack(more.data(), static_cast<int>(more.size())), 0);
    EXPECT_TRUE(reply.GetItems().empty());
    EXPECT_EQ(reply.GetLastChange(), 0u);
    EXPECT_FALSE(reply.IsLastPacket());

    Bytes emptyLast = Snac(0x13, 6, Cat({Hex("00"), U16(0), U32(7)}));
    EXPECT_GT(reply.Unpack(emptyLast.data(), static_cast<int>(emptyLast.size())), 0);
    EXPECT_EQ(reply.GetLastChange(), 7u);
}

TEST(List, ListReplyCutShortIsRefusedWhole)
{
    const Bytes good = Item("42", 5, 9, 0, Tlv(0x0131, Ascii("Jo")));
    // The first three cases set flag 1, so the absent time cannot be what refuses them. In the
    // first, two sound items precede the shortage, and they must not survive either.
    const struct {
        const char* name;
        Bytes body;
        WORD flags;
    } cases[] = {
        {"count above the items", Cat({Hex("00"), U16(3), good, good}), 1},
        {"name past the end", Cat({Hex("00"), U16(1), U16(40), Ascii("42")}), 1},
        {"item data past the end", Cat({Hex("00"), U16(1), U16(2), Ascii("42"), U16(1), U16(2), U16(0), U16(50), Hex("00 01")}), 1},
        {"time missing", Cat({Hex("00"), U16(1), good, Hex("00 00")}), 0},
        {"count missing", Hex("00 00"), 0},
    };
    for (const auto& c : cases) {
        Bytes frame = Snac(0x13, 6, c.body, c.flags);
        CSnacListReply reply;
        EXPECT_EQ(reply.Unpack(frame.data(), static_cast<int>(frame.size())), 0) << c.name;
        EXPECT_TRUE(reply.GetItems().empty()) << c.name;
    }
}

TEST(List, ListReplySkipsAnItemWithBadDataAndKeepsTheRest)
{
    // Item 42 has a correct outer length of 5, but the TLV inside claims five value bytes and has
    // one. The outer length still leads to item 43, so the damage costs a single item and the
    // closing time is read.
    Bytes body = Cat({Hex("00"), U16(3), Item("Grp", 5, 0, 1, {}), Item("42", 5, 2, 0, Hex("01 31 00 05 4A")),
                      Item("43", 5, 3, 0, Tlv(0x0131, Ascii("Al"))), U32(9)});
    Bytes frame = Snac(0x13, 6, body);
    CSnacListReply reply;
    EXPECT_EQ(reply.Unpack(frame.data(), static_cast<int>(frame.size())), static_cast<int>(frame.size()));
    ASSERT_EQ(reply.GetItems().size(), 2u);
    EXPECT_EQ(Utf8(reply.GetItems()[0].name), "Grp");
    EXPECT_EQ(Utf8(reply.GetItems()[1].name), "43");
    EXPECT_EQ(reply.GetItems()[1].data.size(), 1u);
    EXPECT_EQ(reply.GetLastChange(), 9u);
}

TEST(List, CachedListBody)
{
    // UnpackItems takes the command body alone, without FLAP and SNAC headers, and still reads the
    // time at its end.
    Bytes body = Cat({Hex("00"), U16(1), Item("Grp", 5, 0, 1, {}), U32(99)});
    CSnacListReply cache;
    EXPECT_EQ(cache.UnpackItems(body.data(), static_cast<int>(body.size())), static_cast<int>(body.size()));
    EXPECT_EQ(cache.GetItems().size(), 1u);
    EXPECT_EQ(cache.GetLastChange(), 99u);
}

TEST(List, EditAck)
{
    Bytes frame = Snac(0x13, 0x0E, Hex("00 0E 00 00"), 0, 0xCAFE);
    CSnacListEditAck ack;
    // 16 header bytes plus one two-byte result; the two bytes after it are not counted.
    EXPECT_EQ(ack.Unpack(frame.data(), static_cast<int>(frame.size())), 18);
    EXPECT_EQ(ack.GetResult(), CSnacListEditAck::AuthorizationRequired);
    EXPECT_EQ(ack.GetRequestId(), 0xCAFEu);
    EXPECT_EQ(Utf8(ack.GetResultText()), "Contact is authorization required");

    const struct {
        WORD code;
        const char* text;
    } texts[] = {{0, ""}, {2, "Item not found"}, {3, "Item already exist"}, {10, "Error adding item"},
                 {12, "Can't add item (limit of this type of items exceeded)"}, {13, "Trying to add Vup contact to AIM list"}};
    for (const auto& t : texts) {
        Bytes f = Snac(0x13, 0x0E, U16(t.code));
        ASSERT_GT(ack.Unpack(f.data(), static_cast<int>(f.size())), 0);
        EXPECT_EQ(Utf8(ack.GetResultText()), t.text) << t.code;
    }
    Bytes empty = Snac(0x13, 0x0E, {});
    EXPECT_EQ(ack.Unpack(empty.data(), static_cast<int>(empty.size())), 0);
}

TEST(List, IncomingAuthorization)
{
    Bytes request = Snac(0x13, 0x19, Cat({Hex("02"), Ascii("42"), U16(3), Ascii("pls"), Hex("00 00")}));
    CSnacIncomingAuthRequest in;
    // The eight are 1 + 2 for the name and 2 + 3 for the text; the closing 00 00 is not counted.
    EXPECT_EQ(in.Unpack(request.data(), static_cast<int>(request.size())), 16 + 8);
    EXPECT_EQ(Utf8(in.GetScreenName()), "42");
    EXPECT_EQ(Utf8(in.GetText()), "pls");

    Bytes reply = Snac(0x13, 0x1B, Cat({Hex("02"), Ascii("42"), Hex("01"), U16(2), Ascii("ok")}));
    CSnacIncomingAuthReply out;
    EXPECT_GT(out.Unpack(reply.data(), static_cast<int>(reply.size())), 0);
    EXPECT_EQ(out.IsGranted(), 1);
    EXPECT_EQ(Utf8(out.GetText()), "ok");

    Bytes cutRequest = Snac(0x13, 0x19, Cat({Hex("02"), Ascii("42"), U16(30), Ascii("pls")}));
    EXPECT_EQ(in.Unpack(cutRequest.data(), static_cast<int>(cutRequest.size())), 0);
    // The object held "42" from the first request, so the refused packet has to clear it.
    EXPECT_EQ(in.GetScreenName().GetLength(), 0);
    Bytes cutReply = Snac(0x13, 0x1B, Cat({Hex("09"), Ascii("42")}));
    EXPECT_EQ(out.Unpack(cutReply.data(), static_cast<int>(cutReply.size())), 0);
}

TEST(List, UserOnlineNamesAndStatuses)
{
    // Status is the low word of a four-byte TLV 6, so 10 00 00 11 gives 0x0011; a two-byte value
    // is stored but does not set the status. TLV 1 with 00 20 also means away. A TLV that does not
    // fit ends the reading, and those before it still count.
    const struct {
        const char* name;
        Bytes frame;
        const char* screenName;
        WORD status;
        size_t tlvs;
    } cases[] = {
        {"screen name normalised", UserInfo("John Doe", 0, {}), "johndoe", 0x0000, 0},
        {"number unchanged", UserInfo("12345", 0, {}), "12345", 0x0000, 0},
        {"status away", UserInfo("1", 1, Tlv(6, Hex("00 00 00 01"))), "1", 0x0001, 1},
        {"status online with flags", UserInfo("1", 1, Tlv(6, Hex("10 00 00 00"))), "1", 0x0000, 1},
        {"status occupied", UserInfo("1", 1, Tlv(6, Hex("10 00 00 11"))), "1", 0x0011, 1},
        {"class away", UserInfo("1", 1, Tlv(1, Hex("00 20"))), "1", 0x0001, 1},
        {"class online", UserInfo("1", 1, Tlv(1, Hex("00 10"))), "1", 0x0000, 1},
        {"short status word", UserInfo("1", 1, Tlv(6, Hex("00 01"))), "1", 0x0000, 1},
        {"count above present", UserInfo("1", 5, Cat({Tlv(1, Hex("00 20")), Tlv(0x0D, Bytes(16, 1))})), "1", 0x0001, 2},
        {"count below present", UserInfo("1", 1, Cat({Tlv(1, Hex("00 10")), Tlv(6, Hex("00 00 00 01"))})), "1", 0x0000, 1},
        {"empty TLV in the last 4 bytes", UserInfo("1", 2, Cat({Tlv(1, Hex("00 10")), Tlv(0x19, {})})), "1", 0x0000, 1},
        {"TLV value past the end", UserInfo("1", 2, Cat({Tlv(1, Hex("00 20")), U16(6), U16(4), Hex("00 00")})), "1",
         0x0001, 1},
        {"TLV header cut", UserInfo("1", 2, Cat({Tlv(1, Hex("00 20")), Hex("00 06 00")})), "1", 0x0001, 1},
        {"multi-byte name", UserInfo("\xC3\xA9va", 1, Tlv(6, Hex("00 00 00 02"))), "\xC3\xA9va", 0x0002, 1},
    };
    for (const auto& c : cases) {
        CSnacUserOnline u;
        EXPECT_GT(u.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(Utf8(u.GetScreenName()), c.screenName) << c.name;
        EXPECT_EQ(u.GetStatus(), c.status) << c.name;
        EXPECT_EQ(u.GetTLVs().size(), c.tlvs) << c.name;
    }
}

TEST(List, UserOnlineWithABadHeaderIsRefusedWhole)
{
    // Damage ahead of the TLVs refuses the packet, unlike damage among them. The second frame has
    // one byte left where warning level and count need four.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"name past the end", Snac(3, 0x0B, Cat({Hex("09"), Ascii("12")}))},
        {"header missing", Snac(3, 0x0B, Cat({Hex("02"), Ascii("12"), Hex("00")}))},
        {"SNAC header cut", Hex("2A 02 00 01 00 04 00 03 00 0B")},
    };
    for (const auto& c : cases) {
        CSnacUserOnline u;
        EXPECT_EQ(u.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(u.GetTLVs().size(), 0u) << c.name;
        EXPECT_EQ(u.GetScreenName().GetLength(), 0) << c.name;
    }
}
