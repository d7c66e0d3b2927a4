/*
 * Checks text messages, their acknowledgements and the XML status queries and replies, outgoing
 * and incoming. Outgoing packets are compared with layouts put together by hand, and ToIncoming
 * turns some of those frames into what the recipient gets, so packer and parser are checked
 * against each other. Incoming, Rendezvous and TextMessage build frames directly, among them ones
 * with false lengths. A bad message part leaves the frame accepted with an empty text or kind 0,
 * while an empty sender name makes Unpack return 0.
 */
#include "CSnacClientResponse.h"
#include "CSnacIncomingMessage.h"
#include "CSnacMessageAck.h"
#include "CSnacPlainMessage.h"
#include "CSnacRelayMessage.h"
#include "CSnacXStatusReply.h"
#include "IVupAccountContext.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Account : public IVupAccountContext {
public:
    CJuxString GetAccountName() const override { return CJuxString(u"777"); }
};

const Bytes kRelayGuid = Hex("09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00");
// The size of 24 bytes matters to later offsets: in a query the script name starts at 89 + 9 + 24
// = 122.
const Bytes kXtrazHeader = Hex("4F 00 3B 60 B3 EF D8 2A 6C 45 A4 E0 9C 5A 5E 67 E8 65 08 00 2A 00 00 00");

// An outgoing 04/06 turned into the 04/07 the recipient gets: warning level
// and the sender's user-info TLVs go in after the name.
Bytes ToIncoming(const Bytes& outgoing, const Bytes& userInfo = {}, WORD infoCount = 0)
{
    Bytes command = CommandOf(outgoing);
    // For "42" this is 11 + 2 = 13: 8 cookie bytes, 2 channel bytes, the length byte at index 10
    // and the name.
    const size_t afterName = 11 + command[10];
    Bytes head(command.begin(), command.begin() + afterName);
    Bytes rest(command.begin() + afterName, command.end());
    return Snac(4, 7, Cat({head, U16(0), U16(infoCount), userInfo, rest}));
}

// 04/07 on a channel with the given message TLVs.
Bytes Incoming(WORD channel, const std::string& sender, const Bytes& tlvs, const Bytes& userInfo = {}, WORD infoCount = 0)
{
    return Snac(4, 7, Cat({U32(0x11111111), U32(0x22222222), U16(channel), Bytes{static_cast<BYTE>(sender.size())},
                           Ascii(sender), U16(0), U16(infoCount), userInfo, tlvs}));
}

// A channel-2 rendezvous TLV 5 whose TLV 0x2711 holds the two blocks and the
// given message part.
Bytes Rendezvous(const Bytes& message, WORD sequence = 0x4321, const Bytes& guid = kRelayGuid)
{
    // The first block has 27 bytes after its length (2 + 16 + 2 + 4 + 1 + 2) and the second 14 (2
    // + 12), so with both length fields they take 45. The sequence goes into both. Their numbers
    // are little-endian, whereas the TLV headers around them are big-endian.
    Bytes blocks = Cat({U16LE(27), U16LE(9), Bytes(16, 0), U16LE(0), U32LE(3), Hex("00"), U16LE(sequence),
                        U16LE(14), U16LE(sequence), Bytes(12, 0)});
    Bytes value = Cat({U16(0), U32(1), U32(2), guid, Tlv(0x000A, Hex("00 01")), Tlv(0x2711, Cat({blocks, message}))});
    return Tlv(5, value);
}

Bytes TextMessage(const Bytes& text, const Bytes& tail)
{
    // The length covers the text alone. The tail follows directly: two four-byte values and, where
    // a test wants it, a GUID text with its own length.
    return Cat({Hex("01 00 00 00 04 00"), U16LE(static_cast<WORD>(text.size())), text, tail});
}

std::string TextOf(const Bytes& frame)
{
    CSnacIncomingMessage m;
    // An empty string from this helper means that the frame was accepted without text; a refused
    // frame fails here.
    EXPECT_GT(m.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    return Utf8(m.GetText());
}

}  // namespace

TEST(Messages, PlainMessageInUtf16)
{
    // U+2029 goes out as the line feed 00 0A. The fragment length 12 counts charset 2 and the zero
    // word, 4 bytes, plus four UTF-16 units including the closing zero.
    CSnacPlainMessage p(1, 2, 0xAABBCCDD, 0x01020304, Str(u"42"), Str(u"ab\u2029"), 1);
    Bytes expected = Cat({U32(0xAABBCCDD), U32(0x01020304), U16(1), Hex("02 34 32"), Tlv(2, Cat({Hex("05 01 00 02 01 06 01 01"),
                          U16(12), U16(2), U16(0), Hex("00 61 00 62 00 0A 00 00")})),
                          Tlv(3, {}), Tlv(6, {})});
    EXPECT_EQ(ToHex(CommandOf(PackBytes(p))), ToHex(expected));
}

TEST(Messages, PlainMessageInCodePage1251)
{
    // Charset 0 takes one byte per character here: 4 + 3 = 7 for "ab" and its zero, and 8 + 2 + 7
    // = 17, or 0x11, for TLV 2. The 13 bytes of cookies, channel and name are skipped in the
    // comparison.
    CSnacPlainMessage p(1, 2, 1, 2, Str(u"42"), Str(u"ab"), 0);
    Bytes command = CommandOf(PackBytes(p));
    EXPECT_EQ(ToHex(Bytes(command.begin() + 13, command.end())),
              "00 02 00 11 05 01 00 02 01 06 01 01 00 07 00 00 00 00 61 62 00 00 03 00 00 00 06 00 00");
}

TEST(Messages, RelayTextLayout)
{
    Account account;
    // An empty text still has its zero, so the message length is 1. TLV 0x2711 then holds 45 + 9 +
    // 4 + 4 = 62 bytes, and TLV 5 has 40 more in front, 102 in all. The message sequence is the
    // low word of the first cookie, 0x1234 of 0x00051234.
    CSnacRelayMessage p(account, 1, 2, 0x00051234, 0x99, Str(u"42"), CJuxString(), 0, 0);
    Bytes command = CommandOf(PackBytes(p));
    Bytes expected = Cat({U32(0x00051234), U32(0x99), U16(2), Hex("02 34 32"), U16(5), U16(102), U16(0), U32(0x00051234),
                          U32(0x99), kRelayGuid, Tlv(0x0A, Hex("00 01")), Tlv(0x0F, {}), U16(0x2711), U16(62),
                          U16LE(27), U16LE(10), Bytes(16, 0), U16LE(0), U32LE(3), Hex("00"), U16LE(0x1234), U16LE(14),
                          U16LE(0x1234), Bytes(12, 0), Hex("01 00 00 00 04 00 01 00 00"), U32LE(0), Hex("00 FF FF FF"),
                          Tlv(3, {})});
    EXPECT_EQ(ToHex(command), ToHex(expected));
}

TEST(Messages, RelayUtf8AddsTheCapabilityText)
{
    Account account;
    CSnacRelayMessage p(account, 1, 2, 1, 2, Str(u"42"), Str(u"\u00e9"), 1, 0);
    Bytes command = CommandOf(PackBytes(p));
    // x = 3 (two UTF-8 bytes and the zero): L2711 = x + 103.
    EXPECT_EQ(ToHex(Bytes(command.begin() + 13 + 40, command.begin() + 13 + 44)), "27 11 00 6A");
    // The last four bytes are the empty TLV 3, and the 38 characters before them are the GUID
    // text. With its four-byte length it turns the fixed 61 bytes of the plain layout into 103.
    const std::string tail(command.end() - 4 - 38, command.end() - 4);
    EXPECT_EQ(tail, "{0946134E-4C7F-11D1-8222-444553540000}");
}

TEST(Messages, RelayQueryLayout)
{
    Account account;
    // A non-zero last argument makes the packet a query, and the XML takes the place of the text.
    CSnacRelayMessage p(account, 1, 2, 5, 6, Str(u"42"), Str(u"ignored"), 0, 12);
    Bytes command = CommandOf(PackBytes(p));
    const std::string xml = CSnacRelayMessage::QueryXml(12, "777");
    // 263 fixed characters, 2 for "12" and 3 for "777".
    ASSERT_EQ(xml.size(), 263u + 2 + 3);
    EXPECT_NE(xml.find("&lt;trans&gt;12&lt;/trans&gt;&lt;senderId&gt;777&lt;/senderId&gt;"), std::string::npos);
    const size_t x = xml.size();
    // Offsets count from the TLV 5 header, behind the 13 bytes of cookies, channel and name. TLV
    // 0x2711 starts at 40 and its message part at 40 + 4 + 45 = 89. Its length x + 143 is 45 + 9 +
    // 24 + 42 + 15 + 8 plus the XML.
    const size_t base = 13;
    EXPECT_EQ(ToHex(Bytes(command.begin() + base, command.begin() + base + 4)), ToHex(Cat({U16(5), U16(static_cast<WORD>(x + 183))})));
    EXPECT_EQ(ToHex(Bytes(command.begin() + base + 40, command.begin() + base + 44)), ToHex(Cat({U16(0x2711), U16(static_cast<WORD>(x + 143))})));
    Bytes atMessage(command.begin() + base + 89, command.begin() + base + 89 + 9 + 24);
    EXPECT_EQ(ToHex(atMessage), ToHex(Cat({Hex("1A 00 00 00 01 00 01 00 00"), kXtrazHeader})));
    EXPECT_EQ(std::string(command.begin() + base + 122, command.begin() + base + 164), "Script Plug-in: Remote Notification Arrive");
    // The first length covers the second length field too, hence x + 4.
    EXPECT_EQ(ToHex(Bytes(command.begin() + base + 179, command.begin() + base + 187)),
              ToHex(Cat({U32LE(static_cast<DWORD>(x + 4)), U32LE(static_cast<DWORD>(x))})));
    EXPECT_EQ(std::string(command.begin() + base + 187, command.begin() + base + 187 + x), xml);
    EXPECT_EQ(ToHex(Bytes(command.end() - 4, command.end())), "00 03 00 00");
}

TEST(Messages, MessageAckLayout)
{
    CSnacMessageAck p(1, 2, 7, 8, Str(u"42"), 0x3412);
    Bytes frame = PackBytes(p);
    // 2 is the name; the other 85 bytes are fixed and include the ten of the SNAC header.
    EXPECT_EQ(p.GetDataLength(), 2 + 85);
    Bytes expected = Cat({U32(7), U32(8), U16(2), Hex("02 34 32"), U16(3), U16LE(27), U16LE(9), Bytes(16, 0), U16(0),
                          Hex("01 00 00 00 00"), U16LE(0x3412), U16LE(14), U16LE(0x3412), Bytes(12, 0),
                          Hex("01 00 00 00 00 00 01 00 00"), U32(0), U32(0x00FFFFFF)});
    EXPECT_EQ(ToHex(CommandOf(frame)), ToHex(expected));
}

TEST(Messages, XStatusReplyEscapesItsTexts)
{
    CSnacXStatusReply p(1, 2, 7, 8, Str(u"777"), Str(u"42"), 3, Str(u"Tea & <cake>"), Str(u"\u00fcber"), 0x0101);
    const std::string xml = p.ReplyXml();
    // Texts are escaped twice, once as XML content and once more with the whole answer, while the
    // tags around them are escaped once.
    EXPECT_NE(xml.find("&lt;title&gt;Tea &amp;amp; &amp;lt;cake&amp;gt;&lt;/title&gt;"), std::string::npos);
    EXPECT_NE(xml.find("&lt;index&gt;3&lt;/index&gt;"), std::string::npos);
    // The literal is split because the b of "ber" is a hex digit and would otherwise be read as
    // part of the escape before it.
    EXPECT_NE(xml.find("&lt;desc&gt;\xC3\xBC" "ber&lt;/desc&gt;"), std::string::npos);
    Bytes frame = PackBytes(p);
    EXPECT_EQ(p.GetDataLength(), xml.size() + 2 + 166);
    Bytes command = CommandOf(frame);
    EXPECT_EQ(ToHex(Bytes(command.begin() + 13 + 47, command.begin() + 13 + 80)),
              ToHex(Cat({Hex("1A 00 00 00 00 00 01 00 00"), kXtrazHeader})));

    // A peer reading the reply gets the texts back unescaped.
    CSnacClientResponse r;
    ASSERT_GT(r.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(r.GetKind(), 3);
    EXPECT_EQ(Utf8(r.GetTitle()), "Tea & <cake>");
    EXPECT_EQ(Utf8(r.GetDescription()), "\xC3\xBC" "ber");
}

TEST(Messages, OversizedFieldsAreRefused)
{
    Account account;
    // 256 characters overflow the one-byte name length, while the long texts exceed what one frame
    // may hold: 3000 UTF-16 units alone take 6000 bytes.
    std::u16string longName(256, u'a');
    std::u16string longText(3000, u'x');
    CSnacPlainMessage name(1, 2, 1, 2, CJuxString(longName.c_str()), Str(u"hi"), 0);
    CSnacPlainMessage text(1, 2, 1, 2, Str(u"42"), CJuxString(longText.c_str()), 1);
    CSnacRelayMessage relay(account, 1, 2, 1, 2, Str(u"42"), CJuxString(std::u16string(5000, u'y').c_str()), 1, 0);
    CSnacMessageAck ack(1, 2, 1, 2, CJuxString(longName.c_str()), 0);
    for (CFlapPacket* p : std::initializer_list<CFlapPacket*>{&name, &text, &relay, &ack}) {
        // The 64 extra bytes are a guard. A packer that refuses may have written within
        // MaxFrameSize, but must not have touched anything past it.
        Bytes buffer(CFlapPacket::MaxFrameSize + 64, 0xEE);
        EXPECT_EQ(p->Pack(buffer.data()), 0);
        for (size_t i = CFlapPacket::MaxFrameSize; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xEE);
    }
    CSnacPlainMessage fits(1, 2, 1, 2, CJuxString(std::u16string(255, u'a').c_str()), Str(u"hi"), 0);
    EXPECT_GT(PackBytes(fits).size(), 0u);
}

TEST(Messages, IncomingTextsRoundTrip)
{
    Account account;
    CSnacPlainMessage utf16(1, 2, 1, 2, Str(u"42"), Str(u"\u0416\u00e9"), 1);
    CSnacPlainMessage cyrillic(1, 2, 1, 2, Str(u"42"), Str(u"\u0416x"), 0);
    CSnacRelayMessage utf8(account, 1, 2, 1, 2, Str(u"42"), Str(u"\u20ac!"), 1, 0);
    CSnacRelayMessage relay1251(account, 1, 2, 1, 2, Str(u"42"), Str(u"\u0416"), 0, 0);
    // In three cases the closing zero is part of the text, so the expected strings are built with
    // an explicit length; a bare literal would end before it. The UTF-8 relay, which carries a
    // GUID text, loses it.
    const struct {
        const char* name;
        Bytes frame;
        std::u16string text;
    } cases[] = {
        {"utf-16 drops nothing but keeps units", ToIncoming(PackBytes(utf16)), std::u16string(u"\u0416\u00e9\0", 3)},
        {"1251 keeps the final zero", ToIncoming(PackBytes(cyrillic)), std::u16string(u"\u0416x\0", 3)},
        {"utf-8 drops the final zero", ToIncoming(PackBytes(utf8)), u"\u20ac!"},
        {"relay without guid text keeps the zero", ToIncoming(PackBytes(relay1251)), std::u16string(u"\u0416\0", 2)},
    };
    for (const auto& c : cases) {
        CSnacIncomingMessage m;
        ASSERT_GT(m.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        std::u16string got(m.GetText().GetUnits() ? m.GetText().GetUnits() : u"", m.GetText().GetLength());
        EXPECT_EQ(got, c.text) << c.name;
        EXPECT_FALSE(m.IsXStatusRequest()) << c.name;
    }
}

TEST(Messages, RelayTextsByGuidText)
{
    const Bytes text = Hex("68 69 00");
    auto withGuidText = [&](const std::string& guid) {
        return Incoming(2, "42", Rendezvous(TextMessage(text, Cat({U32LE(0), U32LE(0xFFFFFF00), U32LE(static_cast<DWORD>(guid.size())), Ascii(guid)}))));
    };
    // Of the three GUID texts this one suppresses the message; an unknown one is read like the
    // usual one.
    EXPECT_EQ(TextOf(withGuidText("{97B12751-243C-4334-AD22-D6ABF73F1492}")), "");
    EXPECT_EQ(TextOf(withGuidText("{0946134E-4C7F-11D1-8222-444553540000}")), "hi");
    EXPECT_EQ(TextOf(withGuidText("{anything}")), "hi");
    // A GUID text longer than what is left gives no text.
    EXPECT_EQ(TextOf(Incoming(2, "42", Rendezvous(TextMessage(text, Cat({U32LE(0), U32LE(0), U32LE(99), Ascii("{x}")}))))), "");
    // A UTF-8 message of length 0 has no text, not a negative one.
    EXPECT_EQ(TextOf(Incoming(2, "42", Rendezvous(TextMessage({}, Cat({U32LE(0), U32LE(0), U32LE(38), Ascii("{0946134E-4C7F-11D1-8222-444553540000}")}))))), "");
    // Another rendezvous GUID is not a relayed message.
    EXPECT_EQ(TextOf(Incoming(2, "42", Rendezvous(TextMessage(text, {}), 1, Bytes(16, 0x11)))), "");
}

TEST(Messages, ChannelOneAndFourEdgeCases)
{
    // The fragment length counts 4 bytes of charset header plus the text, so 6 fits "hi". With 7
    // and charset 2, three text bytes remain: one whole unit, h, and an odd byte that is dropped.
    auto plain = [](WORD fragmentLength, WORD charset, const Bytes& text) {
        return Incoming(1, "42", Tlv(2, Cat({Hex("05 01 00 01 01 01 01"), U16(fragmentLength), U16(charset), U16(0), text})));
    };
    EXPECT_EQ(TextOf(plain(6, 0, Ascii("hi"))), "hi");
    EXPECT_EQ(TextOf(plain(3, 0, Ascii("hi"))), "");   // shorter than its own header
    EXPECT_EQ(TextOf(plain(60, 0, Ascii("hi"))), "");  // past the TLV
    EXPECT_EQ(TextOf(plain(7, 2, Hex("00 68 00"))), "h");
    EXPECT_EQ(TextOf(Incoming(1, "42", {})), "");

    // Channel 4 uses little-endian numbers inside its TLV 5, and the text length counts the
    // closing zero, which stays in the text: 3 units for "ok".
    Bytes old = Incoming(4, "42", Tlv(5, Cat({U32LE(42), Hex("01 00"), U16LE(3), Ascii("ok"), Hex("00")})));
    CSnacIncomingMessage m;
    ASSERT_GT(m.Unpack(old.data(), static_cast<int>(old.size())), 0);
    EXPECT_EQ(m.GetText().GetLength(), 3);
    Bytes oldCut = Incoming(4, "42", Tlv(5, Cat({U32LE(42), Hex("01 00"), U16LE(30), Ascii("ok")})));
    EXPECT_EQ(TextOf(oldCut), "");
}

TEST(Messages, XStatusQueryIsRecognised)
{
    Account account;
    CSnacRelayMessage query(account, 1, 2, 0xABCD0042, 2, Str(u"42"), CJuxString(), 0, 7);
    Bytes frame = ToIncoming(PackBytes(query));
    CSnacIncomingMessage m;
    ASSERT_GT(m.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_TRUE(m.IsXStatusRequest());
    EXPECT_EQ(m.GetMessageSequence(), 0x0042);
    EXPECT_EQ(m.GetText().GetLength(), 0);  // the query holds no title or description

    // A plug-in message whose XML carries texts reads them unescaped.
    const std::string xml = "&lt;title&gt;A &amp;amp; B&lt;/title&gt;&lt;desc&gt;C&lt;/desc&gt;";
    // The XML length is given apart from the body, so a test can claim less or more than is there.
    // Title and description are joined without a separator. Cutting 20 characters ends the XML
    // inside the opening desc tag, which leaves the title alone.
    auto plugin = [&](DWORD xmlLength, const std::string& body) {
        return Incoming(2, "42", Rendezvous(Cat({Hex("1A 00 00 00 01 00 01 00 00"), kXtrazHeader,
                                                 Ascii("Script Plug-in: Remote Notification Arrive"), Bytes(15, 0),
                                                 U32LE(xmlLength + 4), U32LE(xmlLength), Ascii(body)})));
    };
    EXPECT_EQ(TextOf(plugin(static_cast<DWORD>(xml.size()), xml)), "A & BC");
    // The XML ends where its length says, even when more bytes follow.
    EXPECT_EQ(TextOf(plugin(static_cast<DWORD>(xml.size() - 20), xml)), "A & B");
    EXPECT_EQ(TextOf(plugin(static_cast<DWORD>(xml.size() + 1), xml)), "");
}

TEST(Messages, IncomingHeaderFields)
{
    // The sender is lowercased and loses its spaces. One TLV belongs to the user info and two to
    // the message, so GetTLVs has 3 and GetMessageTLVs 2. TLV 6 marks the message as offline and
    // TLV 0x16 gives its time.
    Bytes frame = Incoming(1, "Jo 12 3", Cat({Tlv(6, {}), Tlv(0x16, U32(1234567890))}), Tlv(1, Hex("00 10")), 1);
    CSnacIncomingMessage m;
    ASSERT_GT(m.Unpack(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(Utf8(m.GetSender()), "jo123");
    EXPECT_EQ(m.GetCookie1(), 0x11111111u);
    EXPECT_EQ(m.GetMessageChannel(), 1);
    EXPECT_TRUE(m.IsOffline());
    EXPECT_EQ(m.GetTimeStamp(), 1234567890u);
    EXPECT_EQ(m.GetTLVs().size(), 3u);
    EXPECT_EQ(m.GetMessageTLVs().size(), 2u);

    Bytes userInfoOnly = Incoming(1, "42", {}, Tlv(6, {}), 1);
    ASSERT_GT(m.Unpack(userInfoOnly.data(), static_cast<int>(userInfoOnly.size())), 0);
    EXPECT_FALSE(m.IsOffline());  // TLV 6 of the user info is not the message's

    // A name made of spaces is accepted although nothing of it remains, whereas a name length of 0
    // refuses the frame.
    Bytes spaces = Incoming(1, "   ", {});
    ASSERT_GT(m.Unpack(spaces.data(), static_cast<int>(spaces.size())), 0);
    EXPECT_EQ(m.GetSender().GetLength(), 0);

    Bytes noName = Incoming(1, "", {});
    EXPECT_EQ(m.Unpack(noName.data(), static_cast<int>(noName.size())), 0);
}

TEST(Messages, ClientResponseKinds)
{
    CSnacMessageAck ack(1, 2, 7, 8, Str(u"42"), 1);
    CSnacMessageAck ackNoCookie(1, 2, 7, 0, Str(u"42"), 1);
    // The 57 zero bytes stand where a packed query has the 42-character script name and 15 more
    // bytes, so the plug-in bytes alone must identify the delivery and status answers.
    auto pluginAnswer = [](const Bytes& plugin, DWORD cookie2) {
        return Snac(4, 0x0B, Cat({U32(1), U32(cookie2), U16(2), Hex("02 34 32"), U16(3), U16LE(27), U16LE(9), Bytes(16, 0),
                                  U16(0), Hex("01 00 00 00 00"), U16LE(1), U16LE(14), U16LE(1), Bytes(12, 0),
                                  Hex("1A 00 00 00 00 00 01 00 00"), U16LE(79), plugin, Hex("08 00"), U32LE(42),
                                  Bytes(57, 0), U32LE(4), U32LE(0)}));
    };
    // A plain acknowledgement is kind 4 only with a non-zero second cookie word, but a known
    // plug-in decides the kind even when that word is 0. The final frame claims 996 characters of
    // XML and holds far fewer, so the kind stays 0.
    const struct {
        const char* name;
        Bytes frame;
        int kind;
    } cases[] = {
        {"ack with cookie", PackBytes(ack), 4},
        {"ack without second cookie word", PackBytes(ackNoCookie), 0},
        {"channel 1", Snac(4, 0x0B, Cat({U32(1), U32(2), U16(1), Hex("02 34 32"), U16(3)})), 0},
        {"delivery plug-in", pluginAnswer(Hex("BE 6B 73 05 0F C2 10 4F A6 DE 4D B1 E3 56 4B 0E"), 0), 4},
        {"status plug-in", pluginAnswer(Hex("81 1A 18 BC 0E 6C 18 47 A5 91 6F 18 DC C7 6F 1A"), 0), 2},
        {"function 8 without texts", pluginAnswer(Bytes(16, 0x55), 2), 0},
        {"xml length past the frame", Snac(4, 0x0B, Cat({U32(1), U32(2), U16(2), Hex("02 34 32"), U16(3), U16LE(27), U16LE(9),
                                                          Bytes(16, 0), U16(0), Hex("01 00 00 00 00"), U16LE(1), U16LE(14), U16LE(1),
                                                          Bytes(12, 0), Hex("1A 00 00 00 00 00 01 00 00"), kXtrazHeader,
                                                          Bytes(57, 0), U32LE(1000), U32LE(996), Ascii("title&gt;x&lt;/title")})), 0},
    };
    for (const auto& c : cases) {
        CSnacClientResponse r;
        EXPECT_GT(r.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(r.GetKind(), c.kind) << c.name;
        // The sender is available even for kind 0, so a caller can tell who answered when the body
        // was not recognised.
        EXPECT_EQ(Utf8(r.GetSender()), "42") << c.name;
    }
}
