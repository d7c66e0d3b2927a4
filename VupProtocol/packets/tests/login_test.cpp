/*
 * Checks the login exchange as the client sees it: asking for a key, hashing the password digest
 * with it, reading the server's reply and presenting the returned cookie on channel 1. Parsed
 * replies feed the next packet, so CSnacMd5Login takes the key reply and CFlapLoginCookie the
 * login reply. Further tests cover the hello and close frames and the error texts, which come from
 * a shared text source when one is set and knows them.
 */
#include "CFlapLoginCookie.h"
#include "CFlapServerClose.h"
#include "CFlapServerHello.h"
#include "CMD5.h"
#include "CSnacAuthKeyReply.h"
#include "CSnacAuthKeyRequest.h"
#include "CSnacLoginReply.h"
#include "CSnacMd5Login.h"
#include "CVupTexts.h"
#include "IVupTextSource.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Login, AuthKeyRequestCarriesTheNameInUtf8)
{
    CSnacAuthKeyRequest p(3, 0, Str(u"12345"));
    EXPECT_EQ(ToHex(PackBytes(p)), "2A 02 00 03 00 13 00 17 00 06 00 00 00 00 00 00 00 01 00 05 31 32 33 34 35");
}

TEST(Login, AuthKeyReply)
{
    Bytes ok = Snac(0x17, 0x07, Hex("00 03 41 42 43"));
    CSnacAuthKeyReply p;
    ASSERT_EQ(p.Unpack(ok.data(), static_cast<int>(ok.size())), 21);
    ASSERT_EQ(p.GetKeyLength(), 3);
    EXPECT_EQ(std::memcmp(p.GetKey(), "ABC", 3), 0);

    // The third frame has sound lengths but subtype 3, so the parser must look at the command as
    // well.
    const struct {
        const char* name;
        Bytes frame;
    } bad[] = {
        {"key past the end", Snac(0x17, 0x07, Hex("00 04 41 42 43"))},
        {"no length", Snac(0x17, 0x07, Hex("00"))},
        {"other command", Snac(0x17, 0x03, Hex("00 01 41"))},
    };
    for (const auto& c : bad) {
        CSnacAuthKeyReply r;
        EXPECT_EQ(r.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(r.GetKeyLength(), 0) << c.name;
    }
}

TEST(Login, Md5LoginLayout)
{
    Bytes keyFrame = Snac(0x17, 0x07, Hex("00 02 4B 4B"));
    CSnacAuthKeyReply key;
    ASSERT_TRUE(key.Unpack(keyFrame.data(), static_cast<int>(keyFrame.size())));
    BYTE digest[16];
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<BYTE>(i);

    BYTE expectedHash[16];
    // The hash runs over key, digest and fixed text, in that order. Building the block separately
    // here makes a change of order or text in the packet class show up.
    Bytes block = Cat({Hex("4B 4B"), Bytes(digest, digest + 16), Ascii("AOL Instant Messenger (SM)")});
    CMD5::Hash(block.data(), static_cast<unsigned>(block.size()), expectedHash);

    CSnacMd5Login p(9, 0, Str(u"42"), &key, digest);
    Bytes frame = PackBytes(p);
    // The comparison covers the order of the TLVs and the empty 0x4C and 0x15, so moving one or
    // dropping an empty one fails.
    Bytes command = Cat({Tlv(1, Ascii("42")), Tlv(0x25, Bytes(expectedHash, expectedHash + 16)), Tlv(0x4C, {}),
                         Tlv(3, Ascii("Vup Client")), Tlv(0x16, Hex("01 0A")), Tlv(0x17, Hex("00 06")),
                         Tlv(0x18, Hex("00 05")), Tlv(0x19, Hex("00 00")), Tlv(0x1A, Hex("00 68")),
                         Tlv(0x14, Hex("00 00 75 35")), Tlv(0x15, {}), Tlv(0x0F, Ascii("en")), Tlv(0x0E, Ascii("us"))});
    EXPECT_EQ(ToHex(frame), ToHex(Snac(0x17, 0x02, command, 0, 0, 9)));
}

TEST(Login, EmptyKeyHashesFortyTwoBytes)
{
    BYTE digest[16] = {};
    BYTE viaPacket[16], direct[16];
    // A null key of length 0 adds nothing to the block, which leaves 16 + 26 = 42 bytes.
    CSnacMd5Login::LoginHash(nullptr, 0, digest, viaPacket);
    Bytes block = Cat({Bytes(16, 0), Ascii("AOL Instant Messenger (SM)")});
    ASSERT_EQ(block.size(), 42u);
    CMD5::Hash(block.data(), 42, direct);
    EXPECT_EQ(std::memcmp(viaPacket, direct, 16), 0);
}

namespace {

Bytes LoginReply(std::initializer_list<Bytes> tlvs)
{
    Bytes command;
    for (const Bytes& t : tlvs)
        command.insert(command.end(), t.begin(), t.end());
    return Snac(0x17, 0x03, command);
}

}  // namespace

TEST(Login, LoginReplyCases)
{
    const Bytes name = Tlv(1, Ascii("12345"));
    const Bytes cookie = Tlv(6, Hex("C0 01 C0 02"));
    // Success needs host, port and cookie, and no TLV 8; an error keeps a parsed address in place.
    // The port is read up to the first non-digit, so 5190x gives 5190. Without a colon the digits
    // at the start still become the port but the host stays empty, while 65536 is out of range and
    // discards the host as well.
    const struct {
        const char* name;
        Bytes frame;
        bool success;
        WORD error;
        const char* host;
        DWORD port;
    } cases[] = {
        {"complete", LoginReply({name, Tlv(5, Ascii("10.0.0.1:5190")), cookie}), true, 0, "10.0.0.1", 5190},
        {"error with address", LoginReply({name, Tlv(5, Ascii("h:1")), cookie, Tlv(8, Hex("00 05"))}), false, 5, "h", 1},
        {"error only", LoginReply({name, Tlv(8, Hex("00 05"))}), false, 5, "", 0},
        {"port then letter", LoginReply({Tlv(5, Ascii("host:5190x")), cookie}), true, 0, "host", 5190},
        {"no colon", LoginReply({Tlv(5, Ascii("5190host")), cookie}), false, CSnacLoginReply::IncompleteReplyError, "", 5190},
        {"port too large", LoginReply({Tlv(5, Ascii("host:65536")), cookie}), false, CSnacLoginReply::IncompleteReplyError, "", 0},
        {"no cookie", LoginReply({Tlv(5, Ascii("host:5190"))}), false, CSnacLoginReply::IncompleteReplyError, "host", 5190},
        {"no address", LoginReply({name, cookie}), false, CSnacLoginReply::IncompleteReplyError, "", 0},
    };
    for (const auto& c : cases) {
        CSnacLoginReply reply;
        // Unpack reports that the frame was parsed, not that the login worked, so it is positive
        // even for incomplete replies.
        EXPECT_GT(reply.Unpack(c.frame.data(), static_cast<int>(c.frame.size())), 0) << c.name;
        EXPECT_EQ(reply.IsSuccess(), c.success) << c.name;
        EXPECT_EQ(reply.GetErrorCode(), c.error) << c.name;
        EXPECT_EQ(Utf8(reply.GetHost()), c.host) << c.name;
        EXPECT_EQ(reply.GetPort(), c.port) << c.name;
    }
}

TEST(Login, LoginReplyForgetsThePreviousReply)
{
    CSnacLoginReply reply;
    Bytes first = LoginReply({Tlv(5, Ascii("a:1")), Tlv(6, Hex("01"))});
    ASSERT_TRUE(reply.Unpack(first.data(), static_cast<int>(first.size())));
    ASSERT_TRUE(reply.IsSuccess());
    // This reply carries only an error, 0x0018 or 24; the address and cookie of the first one must
    // not remain.
    Bytes second = LoginReply({Tlv(8, Hex("00 18"))});
    ASSERT_TRUE(reply.Unpack(second.data(), static_cast<int>(second.size())));
    EXPECT_FALSE(reply.IsSuccess());
    EXPECT_EQ(reply.GetErrorCode(), 24);
    EXPECT_EQ(reply.GetHost().GetLength(), 0);
    EXPECT_EQ(reply.GetCookieLength(), 0u);
}

TEST(Login, LoginCookieFrame)
{
    CSnacLoginReply reply;
    Bytes r = LoginReply({Tlv(5, Ascii("a:1")), Tlv(6, Hex("AA BB CC"))});
    ASSERT_TRUE(reply.Unpack(r.data(), static_cast<int>(r.size())));
    CFlapLoginCookie cookie(0x10, reply);
    // The length 0x0B is the four bytes 00 00 00 01 plus a TLV 6 of 4 + 3 bytes.
    EXPECT_EQ(ToHex(PackBytes(cookie)), "2A 01 00 10 00 0B 00 00 00 01 00 06 00 03 AA BB CC");
}

TEST(Login, ServerHello)
{
    // A hello has exactly four data bytes holding 1. The extra byte in the third frame is refused
    // even though the length field agrees with it.
    const struct {
        const char* hex;
        int expected;
    } cases[] = {
        {"2A 01 00 00 00 04 00 00 00 01", 10},
        {"2A 01 00 00 00 04 00 00 00 02", 0},
        {"2A 01 00 00 00 05 00 00 00 01 00", 0},
        {"2A 01 00 00 00 04 00 00 00", 0},
    };
    for (const auto& c : cases) {
        Bytes b = Hex(c.hex);
        CFlapServerHello hello;
        EXPECT_EQ(hello.Unpack(b.data(), static_cast<int>(b.size())), c.expected) << c.hex;
    }
}

TEST(Login, ServerCloseCodesAndTexts)
{
    Bytes frame = Cat({Hex("2A 04 00 01 00 0C"), Tlv(8, Hex("00 20")), Tlv(9, Hex("00 01"))});
    CFlapServerClose close;
    ASSERT_EQ(close.Unpack(frame.data(), static_cast<int>(frame.size())), 18);
    EXPECT_EQ(close.GetErrorCode(), 32);
    EXPECT_EQ(Utf8(close.GetErrorText()), "Invalid SecurID");
    EXPECT_EQ(close.GetReasonCode(), 1);
    EXPECT_EQ(Utf8(close.GetReasonText()), "Your account used on another computer");

    // A channel 2 frame is no close frame, even with a valid TLV 8 in it. The earlier codes are
    // dropped: the error becomes 0 and the reason text no longer names another computer.
    Bytes snac = Snac(1, 1, Tlv(8, Hex("00 01")));
    EXPECT_EQ(close.Unpack(snac.data(), static_cast<int>(snac.size())), 0);
    EXPECT_EQ(close.GetErrorCode(), 0);
    EXPECT_EQ(Utf8(close.GetReasonText()), "Server error");
}

TEST(Login, ErrorTextTable)
{
    const struct {
        unsigned code;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "Invalid UIN or password"},
        {5, "Mismatch UIN or password, re-enter"},
        {24, "Rate limit exceeded (reservation). Please try to reconnect in a few minutes"},
        {30, "Can't register on the Vup network. Reconnect in a few minutes"},
        {31, ""},
        {32, "Invalid SecurID"},
        {33, ""},
        {34, "Account suspended because of your age (age < 13)"},
        {35, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(CVupTexts::LoginErrorText(c.code)), c.text) << c.code;
}

namespace {

// Knows a single id, so lookups of others return false and show the fallback to the built-in
// texts.
class FakePack : public IVupTextSource {
public:
    bool GetString(int id, CJuxString& out) override
    {
        if (id != 121)
            return false;
        out = CJuxString(u"Неверный пароль");
        return true;
    }
};

}  // namespace

TEST(Login, ErrorTextsComeFromTheLanguagePackFirst)
{
    FakePack pack;
    CVupTexts::SetSource(&pack);
    CSnacLoginReply reply;
    Bytes r = LoginReply({Tlv(1, Ascii("1")), Tlv(8, Hex("00 05"))});
    ASSERT_TRUE(reply.Unpack(r.data(), static_cast<int>(r.size())));
    // Error 5 is looked up under id 121 and takes the pack's text; error 1 is not, and falls back
    // to English.
    EXPECT_TRUE(reply.GetErrorText() == CJuxString(u"Неверный пароль"));
    EXPECT_EQ(Utf8(CVupTexts::LoginErrorText(1)), "Invalid UIN or password");
    // The pack lives on this stack frame while the source is shared, so leaving it set would let
    // later lookups use a destroyed object.
    CVupTexts::SetSource(nullptr);
}
