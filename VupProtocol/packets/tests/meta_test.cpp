/*
 * Checks the meta packets in both directions against exact bytes. Replies are built by MetaReply
 * around a data block and handed to Unpack, whose return value is the number of bytes read or zero
 * for a refusal; the getters are compared after that. Requests are packed, reduced with CommandOf
 * to what follows the SNAC header, and compared as hex. The outer TLV 1 has a big-endian header,
 * while the numbers of the meta block inside it are little-endian, so both kinds of byte helper
 * appear. Several tests unpack into one object repeatedly, so a refused or failed reply must also
 * clear earlier results.
 */
#include "CMetaBasicInfo.h"
#include "CMetaFullInfoRequest.h"
#include "CMetaInfoReply.h"
#include "CMetaInterestsInfo.h"
#include "CMetaMoreInfo.h"
#include "CMetaNotesInfo.h"
#include "CMetaOfflineMessage.h"
#include "CMetaSaveInfo.h"
#include "CMetaSearchByEmail.h"
#include "CMetaSearchByUin.h"
#include "CMetaSearchResult.h"
#include "CMetaWhitePagesSearch.h"
#include "CMetaWorkInfo.h"
#include "CSnacMetaRequest.h"
#include "PacketTestUtil.h"
#include "SearchCriteria.h"

#include <gtest/gtest.h>

namespace {

// A 15/03 reply around a little-endian reply block.
Bytes MetaReply(WORD replyType, const Bytes& data, WORD metaSequence = 0x0102)
{
    // The length word counts what follows it: 4 bytes of owner number, 2 of reply type, 2 of
    // sequence and the data, hence the 8. The data starts 30 bytes into the frame (6 FLAP, 10
    // SNAC, 4 TLV header, 10 here), which the expected return values below rely on.
    Bytes inner = Cat({U16LE(static_cast<WORD>(data.size() + 8)), U32LE(1234), U16LE(replyType), U16LE(metaSequence), data});
    return Snac(0x15, 0x03, Tlv(1, inner));
}

// The length counts the closing zero too, so "nick" becomes 05 00, the four letters, then 00.
Bytes Str1251(const std::string& text)
{
    return Cat({U16LE(static_cast<WORD>(text.size() + 1)), Ascii(text), Hex("00")});
}

// Copies by length rather than up to the first zero, so a terminator kept in the string stays
// visible to the comparison. A null unit pointer gives an empty string.
std::u16string UnitsOf(const CJuxString& s)
{
    return s.GetUnits() ? std::u16string(s.GetUnits(), s.GetLength()) : std::u16string();
}

}  // namespace

TEST(Meta, RequestLayouts)
{
    CMetaSearchByUin uin(1, 2, 0x01020304, 0x0A0B, 99);
    // The outer length 00 14 is 20, the inner one 12 00 is 18, two less because it leaves out its
    // own word. Then come the owner number, request type 0x07D0, sequence 0x0A0B, subtype 0x0569,
    // and the number 99 as a little-endian TLV of four bytes.
    EXPECT_EQ(ToHex(CommandOf(PackBytes(uin))), "00 01 00 14 12 00 04 03 02 01 D0 07 0B 0A 69 05 36 01 04 00 63 00 00 00");

    CMetaFullInfoRequest full(1, 2, 5, 6, 0x11223344);
    Bytes frame = PackBytes(full);
    // The data length takes in the 10-byte SNAC header but not the 6-byte FLAP header: 10 + 20
    // command bytes.
    EXPECT_EQ(full.GetDataLength(), 30);
    EXPECT_EQ(ToHex(CommandOf(frame)), "00 01 00 10 0E 00 05 00 00 00 D0 07 06 00 D0 04 44 33 22 11");

    // The third argument, 10, comes out as the outer TLV length 00 0A. It covers the inner length
    // word, owner number, type and sequence (2 + 4 + 2 + 2), as this request carries no further
    // data.
    CSnacMetaRequest offline(1, 2, 10, 5, CSnacMetaRequest::RequestOfflineMessages, 6);
    EXPECT_EQ(ToHex(CommandOf(PackBytes(offline))), "00 01 00 0A 08 00 05 00 00 00 3C 00 06 00");
    EXPECT_EQ(offline.GetDataLength(), 24);
}

TEST(Meta, SearchByEmailCountsEncodedBytes)
{
    CMetaSearchByEmail ascii(1, 2, 5, 6, Str(u"a@b"));
    EXPECT_EQ(ToHex(CommandOf(PackBytes(ascii))),
              "00 01 00 16 14 00 05 00 00 00 D0 07 06 00 73 05 5E 01 06 00 04 00 61 40 62 00");
    // One character outside ASCII is still one byte in the ANSI code page.
    CMetaSearchByEmail accented(1, 2, 5, 6, Str(u"\u00e9@b"));
    Bytes command = CommandOf(PackBytes(accented));
    // Offset 18 is where the search TLV's length stands. It is 6: a two-byte string length plus
    // the 4 bytes that length counts, three characters and the zero.
    EXPECT_EQ(ToHex(Bytes(command.begin() + 18, command.end())), "06 00 04 00 E9 40 62 00");

    // Whatever the text becomes in that code page, every length counts the
    // bytes actually sent.
    CMetaSearchByEmail astral(1, 2, 5, 6, Str(u"\U0001F600\u0416@b"));
    Bytes frame = PackBytes(astral);
    command = CommandOf(frame);
    // 22 bytes stand before the text, and one zero follows it.
    const size_t sent = command.size() - 23;  // the text's bytes, without its zero
    EXPECT_EQ(command[2] * 256 + command[3], static_cast<int>(command.size() - 4));
    // The TLV length covers the string's length word, the text and the zero, so it is 3 more than
    // the text; the string length is 1 more.
    EXPECT_EQ(command[18] | command[19] << 8, static_cast<int>(sent + 3));
    EXPECT_EQ(command[20] | command[21] << 8, static_cast<int>(sent + 1));
    EXPECT_EQ(command.back(), 0);
    EXPECT_EQ(astral.GetDataLength(), frame.size() - 6);
}

TEST(Meta, SaveInfoWritesLittleEndianTlvs)
{
    CTLVCol fields;
    fields.push_back(CTLV(0x0154, static_cast<WORD>(0x0102)));
    CMetaSaveInfo save(1, 2, 5, 6, fields);
    Bytes command = CommandOf(PackBytes(save));
    EXPECT_EQ(ToHex(Bytes(command.begin() + 2, command.begin() + 4)), "00 12");
    // Type 0x0154 and length 2 have their bytes swapped, but the value 0x0102 goes out as 01 02.
    // Swapping the value along with the header would break this expectation.
    EXPECT_EQ(ToHex(Bytes(command.begin() + 14, command.end())), "3A 0C 54 01 02 00 01 02");
}

TEST(Meta, WhitePagesSearch)
{
    SearchCriteria onlineOnly;
    // 0xFF for language and gender and 0xFFFF for country mean no choice, and such criteria
    // produce no TLV. What remains is the subtype 0x055F and the one-byte online flag, 7 bytes
    // after the 14-byte prefix.
    onlineOnly.onlineOnly = 1;
    onlineOnly.language = 0xFF;
    onlineOnly.country = 0xFFFF;
    onlineOnly.gender = 0xFF;  // an unselected combo
    CMetaWhitePagesSearch only(1, 2, 5, 6, &onlineOnly);
    Bytes command = CommandOf(PackBytes(only));
    EXPECT_EQ(ToHex(Bytes(command.begin(), command.begin() + 4)), "00 01 00 11");
    EXPECT_EQ(ToHex(Bytes(command.begin() + 14, command.end())), "5F 05 30 02 01 00 01");

    SearchCriteria many;
    many.nickname = Str(u"Ann");
    many.gender = 1;
    many.minAge = 18;
    many.maxAge = 22;
    many.interestsCategory = 0x0064;
    many.keywords = Str(u"go");
    CMetaWhitePagesSearch search(1, 2, 5, 6, &many);
    command = CommandOf(PackBytes(search));
    // Order matters here as much as content: nickname, gender, age range, interest with keywords,
    // online flag. The age range packs 18 and 22 into one TLV as 12 00 16 00. The interest TLV's
    // length 7 is 2 for the category, 2 for the string length and 3 for "go" with its zero. The
    // online flag is written even when it is 0.
    Bytes expected = Cat({Hex("5F 05"), Hex("54 01 06 00 04 00 41 6E 6E 00"), Hex("7C 01 01 00 01"),
                          Hex("68 01 04 00 12 00 16 00"), Hex("EA 01 07 00 64 00 03 00 67 6F 00"), Hex("30 02 01 00 00")});
    EXPECT_EQ(ToHex(Bytes(command.begin() + 14, command.end())), ToHex(expected));
    // The 10 is the inner length word, owner number, type and sequence, which stand between the
    // outer TLV header and the subtype.
    EXPECT_EQ(command[2] * 256 + command[3], static_cast<int>(10 + expected.size()));
}

TEST(Meta, ReplyHeaderAndInfoSubtype)
{
    Bytes frame = MetaReply(0x07DA, Cat({U16LE(0x00C8), Hex("0A")}), 0x0506);
    CMetaInfoReply info;
    // The frame has 33 bytes but the base reader stops at 32, after the subtype: 30 + 2. The
    // result byte 0A is read for IsSuccess without being counted.
    EXPECT_EQ(info.Unpack(frame.data(), static_cast<int>(frame.size())), 32);
    EXPECT_EQ(info.GetInfoSubtype(), 0x00C8);
    EXPECT_EQ(info.GetMetaSequence(), 0x0506);
    EXPECT_EQ(info.GetOwnerNumber(), 1234u);
    EXPECT_EQ(info.IsSuccess(), 1);

    Bytes unknown = MetaReply(0x07DA, U16LE(0x0001));
    EXPECT_EQ(info.Unpack(unknown.data(), static_cast<int>(unknown.size())), 0);
    // Refusals cover an unlisted subtype, a TLV that isn't type 1, and a TLV that claims 40 bytes
    // when 12 follow.
    Bytes wrongTlv = Snac(0x15, 0x03, Tlv(2, Bytes(12, 0)));
    EXPECT_EQ(info.Unpack(wrongTlv.data(), static_cast<int>(wrongTlv.size())), 0);
    Bytes tlvPastEnd = Snac(0x15, 0x03, Cat({U16(1), U16(40), Bytes(12, 0)}));
    EXPECT_EQ(info.Unpack(tlvPastEnd.data(), static_cast<int>(tlvPastEnd.size())), 0);
}

TEST(Meta, BasicInfo)
{
    Bytes fields;
    // The strings carry no tags, so their order alone decides which field each one fills. Eleven
    // of them precede the country word and the five closing bytes, the last of which is
    // publishEmail.
    for (const char* s : {"nick", "first", "last", "e@x", "city", "st", "ph", "fx", "addr", "cell", "zip"})
        fields = Cat({fields, Str1251(s)});
    fields = Cat({fields, U16LE(7), Hex("01 02 03 04 05")});
    Bytes frame = MetaReply(0x07DA, Cat({U16LE(0x00C8), Hex("0A"), fields}));
    CMetaBasicInfo basic;
    EXPECT_EQ(basic.Unpack(frame.data(), static_cast<int>(frame.size())), static_cast<int>(frame.size()));
    EXPECT_EQ(basic.IsSuccess(), 1);
    // The strings read from info replies keep their terminator, so "nick" has length 5.
    EXPECT_EQ(UnitsOf(basic.GetFields().nickname), std::u16string(u"nick\0", 5));
    EXPECT_EQ(UnitsOf(basic.GetFields().homeZip), std::u16string(u"zip\0", 4));
    EXPECT_EQ(basic.GetFields().homeCountry, 7);
    EXPECT_EQ(basic.GetFields().publishEmail, 5);

    Bytes failed = MetaReply(0x07DA, Cat({U16LE(0x00C8), Hex("32")}));
    // Result byte 0x32 is a valid answer reporting failure, not a malformed packet: Unpack accepts
    // all 33 bytes, IsSuccess turns 0, and the nickname from the previous reply is gone.
    EXPECT_EQ(basic.Unpack(failed.data(), static_cast<int>(failed.size())), 33);
    EXPECT_EQ(basic.IsSuccess(), 0);
    EXPECT_EQ(basic.GetFields().nickname.GetLength(), 0);

    Bytes other = MetaReply(0x07DA, Cat({U16LE(0x00D2), Hex("0A")}));
    EXPECT_EQ(basic.Unpack(other.data(), static_cast<int>(other.size())), 0);
}

TEST(Meta, InfoRepliesCutShortAreRefusedWhole)
{
    Bytes fields;
    for (const char* s : {"nick", "first"})
        fields = Cat({fields, Str1251(s)});
    // MetaReply computes its lengths from the shortened data, so the outer structure is consistent
    // and only the fields run out. Each frame targets one class through its subtype.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"basic strings end early", MetaReply(0x07DA, Cat({U16LE(0x00C8), Hex("0A"), fields}))},
        {"string length past the end", MetaReply(0x07DA, Cat({U16LE(0x00E6), Hex("0A"), U16LE(50), Ascii("ab")}))},
        {"work", MetaReply(0x07DA, Cat({U16LE(0x00D2), Hex("0A"), Str1251("c")}))},
        {"more", MetaReply(0x07DA, Cat({U16LE(0x00DC), Hex("0A"), U16LE(30)}))},
        {"interests", MetaReply(0x07DA, Cat({U16LE(0x00F0), Hex("0A 02"), U16LE(1), Str1251("x"), U16LE(2)}))},
    };
    for (const auto& c : cases) {
        CMetaBasicInfo basic;
        CMetaNotesInfo notes;
        CMetaWorkInfo work;
        CMetaMoreInfo more;
        CMetaInterestsInfo interests;
        // Each frame goes to all five readers: the matching one must refuse it for its cut fields,
        // the others for the subtype. The list type is spelled out because the pointers have
        // different types and none could be deduced.
        for (CFlapPacket* p : std::initializer_list<CFlapPacket*>{&basic, &notes, &work, &more, &interests})
            EXPECT_EQ(p->Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        // The interests frame announces two entries and holds a complete first one. It must not be
        // kept when the second is cut.
        EXPECT_EQ(interests.GetCount(), 0) << c.name;
        EXPECT_EQ(notes.GetAbout().GetLength(), 0) << c.name;
    }
}

TEST(Meta, InterestsKeepFourEntries)
{
    Bytes entries;
    // Five entries with categories 101 to 105 are sent. The fifth exceeds what the class holds and
    // is dropped without refusing the reply, so index 3 is the last entry, category 104.
    for (int i = 1; i <= 5; ++i)
        entries = Cat({entries, U16LE(static_cast<WORD>(100 + i)), Str1251(std::string(1, static_cast<char>('a' + i)))});
    Bytes frame = MetaReply(0x07DA, Cat({U16LE(0x00F0), Hex("0A 05"), entries}));
    CMetaInterestsInfo interests;
    EXPECT_GT(interests.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(interests.GetCount(), 4);
    EXPECT_EQ(interests.GetInterest(3).category, 104);
}

TEST(Meta, MoreAndWorkInfo)
{
    Bytes more = Cat({U16LE(33), Hex("02"), Str1251("home"), U16LE(1990), Hex("0C 1F 01 02 03"), Hex("00 00"),
                      Str1251("c"), Str1251("s"), U16LE(7), Hex("04"), Bytes(4, 0), Str1251("id"), Bytes(8, 0), Str1251("m")});
    Bytes frame = MetaReply(0x07DA, Cat({U16LE(0x00DC), Hex("0A"), more}));
    CMetaMoreInfo m;
    // Reading to the exact end shows that the unnamed gaps, 2, 4 and 8 zero bytes, are skipped at
    // their right sizes; a wrong skip would shift the fields behind it.
    ASSERT_EQ(m.Unpack(frame.data(), static_cast<int>(frame.size())), static_cast<int>(frame.size()));
    EXPECT_EQ(m.GetFields().age, 33);
    EXPECT_EQ(m.GetFields().birthYear, 1990);
    EXPECT_EQ(m.GetFields().birthDay, 31);
    EXPECT_EQ(m.GetFields().language3, 3);
    EXPECT_EQ(m.GetFields().maritalStatus, 4);
    EXPECT_EQ(UnitsOf(m.GetFields().localizationEmail), std::u16string(u"m\0", 2));

    Bytes work;
    for (const char* s : {"c", "s", "p", "f", "a", "z"})
        work = Cat({work, Str1251(s)});
    // The country word sits between the sixth and seventh strings and the occupation word before
    // the last, so webPage reads correctly only if both are taken in place.
    work = Cat({work, U16LE(9), Str1251("co"), Str1251("de"), Str1251("po"), U16LE(12), Str1251("web")});
    frame = MetaReply(0x07DA, Cat({U16LE(0x00D2), Hex("0A"), work}));
    CMetaWorkInfo w;
    ASSERT_GT(w.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(w.GetFields().country, 9);
    EXPECT_EQ(w.GetFields().occupation, 12);
    EXPECT_EQ(UnitsOf(w.GetFields().webPage), std::u16string(u"web\0", 4));
}

TEST(Meta, OfflineMessage)
{
    Bytes data = Cat({U32LE(4567), U16LE(2008), Hex("0C 09 0E 05 01 00"), U16LE(1), Hex("00")});
    Bytes frame = MetaReply(0x0041, data);
    CMetaOfflineMessage m;
    // 16 bytes of FLAP and SNAC headers, then 28 made of 4 for the TLV header, 10 for the meta
    // header and 14 for the sender, date, two type bytes and text length, then 1 text byte.
    EXPECT_EQ(m.Unpack(frame.data(), static_cast<int>(frame.size())), 16 + 28 + 1);
    EXPECT_EQ(Utf8(m.GetSenderUin()), "4567");
    EXPECT_EQ(m.GetYear(), 2008);
    EXPECT_EQ(m.GetMinute(), 5);
    // A message whose text is just the terminator is accepted and keeps that one zero unit.
    EXPECT_EQ(UnitsOf(m.GetText()), std::u16string(u"\0", 1));

    Bytes cut = MetaReply(0x0041, Cat({U32LE(4567), U16LE(2008), Hex("0C 09 0E 05 01 00"), U16LE(10), Ascii("abc")}));
    // The text claims 10 bytes and has 3. The refusal also resets the sender, which still held
    // 4567 from the first message.
    EXPECT_EQ(m.Unpack(cut.data(), static_cast<int>(cut.size())), 0);
    EXPECT_EQ(m.GetSender(), 0u);
}

TEST(Meta, SearchResults)
{
    // The last name has length 0 and no bytes at all, not even a terminator. The final three bytes
    // are gender 2 and age 25.
    Bytes record = Cat({U16LE(0), U32LE(98765), Str1251("nick"), Str1251("f"), U16LE(0), Str1251("e"), Hex("01"), U16LE(1),
                        Hex("02"), U16LE(25)});
    // Subtype 0x01AE marks the last result and 0x01A4 an earlier one. Results 0x32 and 0x14 are
    // accepted with no record, leaving number 0; any refused frame leaves number 0 as well. The
    // cut record loses its final three bytes, the gender and age.
    const struct {
        const char* name;
        Bytes frame;
        bool accepted;
        bool last;
        DWORD number;
    } cases[] = {
        {"found", MetaReply(0x07DA, Cat({U16LE(0x01A4), Hex("0A"), record})), true, false, 98765},
        {"found last", MetaReply(0x07DA, Cat({U16LE(0x01AE), Hex("0A"), record})), true, true, 98765},
        {"nobody", MetaReply(0x07DA, Cat({U16LE(0x01AE), Hex("32")})), true, true, 0},
        {"too many", MetaReply(0x07DA, Cat({U16LE(0x01A4), Hex("14")})), true, false, 0},
        {"unknown result", MetaReply(0x07DA, Cat({U16LE(0x01A4), Hex("01"), record})), false, false, 0},
        {"other subtype", MetaReply(0x07DA, Cat({U16LE(0x00C8), Hex("0A"), record})), false, false, 0},
        {"cut record", MetaReply(0x07DA, Cat({U16LE(0x01A4), Hex("0A"), Bytes(record.begin(), record.end() - 3)})), false, false, 0},
    };
    for (const auto& c : cases) {
        CMetaSearchResult r;
        EXPECT_EQ(r.Unpack(c.frame.data(), static_cast<int>(c.frame.size())) > 0, c.accepted) << c.name;
        EXPECT_EQ(r.IsLast(), c.last) << c.name;
        EXPECT_EQ(r.GetUser().number, c.number) << c.name;
    }
    CMetaSearchResult r;
    Bytes found = cases[0].frame;
    ASSERT_GT(r.Unpack(found.data(), static_cast<int>(found.size())), 0);
    EXPECT_EQ(Utf8(r.GetUser().nickname), "nick");
    EXPECT_EQ(r.GetUser().lastName.GetLength(), 0);
    EXPECT_EQ(r.GetUser().age, 25);
    EXPECT_EQ(r.GetUser().gender, 2);
}
