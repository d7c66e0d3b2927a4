// Every valid sample frame, cut at every length and with every byte forced to
// 0x00 or 0xFF, goes through every parser. Each buffer is its own exact-size
// heap block, so the sanitizer reports any read past its end.
#include "CSnacMessageAck.h"
#include "CSnacPlainMessage.h"
#include "CSnacRelayMessage.h"
#include "CSnacXStatusReply.h"
#include "IVupAccountContext.h"
#include "PacketTestUtil.h"
#include "ParseAll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Supplies the fixed account name that CSnacRelayMessage needs to build its samples.
class Account : public IVupAccountContext {
public:
    CJuxString GetAccountName() const override { return CJuxString(u"777"); }
};

void ParseExact(const Bytes& bytes, size_t length)
{
    // Passing bytes.data() with a smaller length would leave the rest of the sample readable and
    // hide a read past the end, hence the copy. At length 0 one byte is allocated, but the parsers
    // get null.
    std::unique_ptr<BYTE[]> copy(new BYTE[length ? length : 1]);
    if (length)
        std::memcpy(copy.get(), bytes.data(), length);
    ParseWithEveryParser(length ? copy.get() : nullptr, static_cast<int>(length));
}

Bytes Incoming(const Bytes& outgoing)
{
    Bytes command = CommandOf(outgoing);
    // The name length sits at index 10, behind 8 cookie bytes and 2 channel bytes. For "42" the
    // name ends at 11 + 2 = 13, where warning level, a count of 1 and one TLV are inserted.
    const size_t afterName = 11 + command[10];
    return Snac(4, 7, Cat({Bytes(command.begin(), command.begin() + afterName), U16(0), U16(1), Tlv(1, Hex("00 10")),
                           Bytes(command.begin() + afterName, command.end())}));
}

std::vector<Bytes> Samples()
{
    Account account;
    CSnacPlainMessage plain(1, 2, 1, 2, CJuxString(u"42"), CJuxString(u"hi"), 1);
    CSnacRelayMessage relay(account, 1, 2, 1, 2, CJuxString(u"42"), CJuxString(u"hi"), 1, 0);
    CSnacRelayMessage query(account, 1, 2, 1, 2, CJuxString(u"42"), CJuxString(), 0, 3);
    CSnacXStatusReply xreply(1, 2, 1, 2, CJuxString(u"7"), CJuxString(u"42"), 3, CJuxString(u"t"), CJuxString(u"d"), 1);
    CSnacMessageAck ack(1, 2, 1, 2, CJuxString(u"42"), 1);
    // The inner length counts what follows it: 4 + 2 + 2 bytes of fixed fields and the data, hence
    // size + 8. These fields are little-endian inside a big-endian TLV.
    auto meta = [](WORD type, const Bytes& data) {
        return Snac(0x15, 3, Tlv(1, Cat({U16LE(static_cast<WORD>(data.size() + 8)), U32LE(1), U16LE(type), U16LE(2), data})));
    };
    // The length includes the closing zero, so "about" is announced as 6.
    auto str = [](const char* s) { return Cat({U16LE(static_cast<WORD>(std::strlen(s) + 1)), Ascii(s), Hex("00")}); };
    // A new sample should be valid as a whole, since one refused at its header would not carry the
    // damage into the deeper parsing steps.
    return {
        Hex("2A 01 00 00 00 04 00 00 00 01"),
        Cat({Hex("2A 04 00 01 00 0C"), Tlv(8, Hex("00 05")), Tlv(9, Hex("00 01"))}),
        Snac(0x17, 7, Hex("00 03 41 42 43")),
        Snac(0x17, 3, Cat({Tlv(1, Ascii("42")), Tlv(5, Ascii("h:5190")), Tlv(6, Hex("01 02"))})),
        Snac(1, 3, Hex("00 01 00 13")),
        Snac(1, 0x18, Hex("00 01 00 04")),
        Snac(1, 7, Cat({U16(1), U16(1), Bytes(33, 1), U16(1), U16(1), U32(0x00010002)})),
        Snac(1, 0x0F, Cat({Hex("02"), Ascii("42"), U16(0), U16(1), Tlv(6, Hex("00 00 00 01"))})),
        Incoming(PackBytes(plain)),
        Incoming(PackBytes(relay)),
        Incoming(PackBytes(query)),
        PackBytes(xreply),
        PackBytes(ack),
        meta(0x07DA, Cat({U16LE(0x00E6), Hex("0A"), str("about")})),
        meta(0x07DA, Cat({U16LE(0x00F0), Hex("0A 02"), U16LE(1), str("a"), U16LE(2), str("b")})),
        meta(0x07DA, Cat({U16LE(0x01AE), Hex("0A"), U16LE(0), U32LE(5), str("n"), str("f"), str("l"), str("e"), Hex("00 00 00 01 14 00")})),
        meta(0x0041, Cat({U32LE(5), U16LE(2008), Hex("01 02 03 04 01 00"), U16LE(3), Ascii("hi"), Hex("00")})),
        Snac(0x13, 6, Cat({Hex("00"), U16(1), U16(2), Ascii("42"), U16(1), U16(2), U16(0), U16(4), Tlv(0x66, {}), U32(9)})),
        Snac(0x13, 0x0E, U16(0)),
        Snac(0x13, 0x19, Cat({Hex("02"), Ascii("42"), U16(2), Ascii("ok")})),
        Snac(0x13, 0x1B, Cat({Hex("02"), Ascii("42"), Hex("01"), U16(2), Ascii("ok")})),
        Snac(3, 0x0B, Cat({Hex("02"), Ascii("42"), U16(0), U16(2), Tlv(6, Hex("00 00 00 01")), Tlv(0x0D, Bytes(16, 9))})),
    };
}

}  // namespace

TEST(Malformed, EveryPrefixOfEverySample)
{
    for (const Bytes& sample : Samples()) {
        // The loop includes both 0 and the full size, so the ten-byte hello gives eleven calls,
        // the last on the intact frame.
        for (size_t n = 0; n <= sample.size(); ++n)
            ParseExact(sample, n);
    }
}

TEST(Malformed, EveryByteForcedToExtremes)
{
    for (const Bytes& sample : Samples()) {
        for (size_t i = 0; i < sample.size(); ++i) {
            for (BYTE value : {BYTE{0x00}, BYTE{0x7F}, BYTE{0xFF}}) {
                // A fresh copy for each value keeps the damage to one byte, so a length, count or
                // type is upset while the rest stays intact.
                Bytes changed = sample;
                changed[i] = value;
                ParseExact(changed, changed.size());
            }
        }
    }
}

TEST(Malformed, NullAndNegativeLengths)
{
    ParseWithEveryParser(nullptr, 0);
    ParseWithEveryParser(nullptr, 100);
    const BYTE one = 0x2A;
    // The length is signed: -5 converted to unsigned would look like a huge buffer.
    ParseWithEveryParser(&one, -5);
    ParseWithEveryParser(&one, 1);
}
