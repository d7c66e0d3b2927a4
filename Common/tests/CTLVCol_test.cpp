/*
 * Covers three layers of a type-length-value format: CPacker moves integers and byte runs to and
 * from raw memory, CTLV holds one item, and CTLVCol writes and reads a sequence of them. On the
 * wire an item is a 16-bit type, a 16-bit length and the data, with the high byte first unless
 * little-endian output is asked for. Serialise and Value turn results into vectors so that whole
 * byte sequences compare at once. Much of the checking concerns input that ends too early, which
 * is refused through the return value.
 */
#include "CPacker.h"
#include "CTLV.h"
#include "CTLVCol.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Serialise(const CTLVCol& col, int littleEndian)
{
    // GetBuffer hands over an array that the caller frees with delete[]; its size has to be asked
    // for separately. An empty collection gives null and length 0, which makes an empty vector.
    unsigned char* buffer = col.GetBuffer(littleEndian);
    Bytes out(buffer, buffer + col.GetDataLength());
    delete[] buffer;
    return out;
}

Bytes Value(const CTLV& item)
{
    return Bytes(item.GetData(), item.GetData() + item.GetDataLength());
}

}  // namespace

TEST(CPacker, WritesAndReadsByteOrders)
{
    unsigned char b[4] = {};
    CPacker::Pack16(b, 0x0102);
    EXPECT_EQ(Bytes(b, b + 2), (Bytes{1, 2}));
    CPacker::Pack16LE(b, 0x0102);
    EXPECT_EQ(Bytes(b, b + 2), (Bytes{2, 1}));
    CPacker::Pack32(b, 0x01020304);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(CPacker::Unpack32(b), 0x01020304u);
    EXPECT_EQ(CPacker::Unpack16(b + 2), 0x0304);
    CPacker::Pack32LE(b, 0x01020304);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{4, 3, 2, 1}));
    // Only the first byte changes, so 4, 3, 2, 1 becomes 0xFE, 3, 2, 1.
    CPacker::Pack8(b, 0xFE);
    EXPECT_EQ(CPacker::Unpack8(b), 0xFE);
    // The result is a new array owned by the caller; a negative length gives null instead.
    unsigned char* copy = CPacker::UnpackBuffer(b, 4);
    EXPECT_EQ(Bytes(copy, copy + 4), (Bytes{0xFE, 3, 2, 1}));
    delete[] copy;
    EXPECT_EQ(CPacker::UnpackBuffer(b, -1), nullptr);
}

TEST(CPacker, CheckedReadersStopAtTheEnd)
{
    const unsigned char data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The position moves only when a read succeeds. The 4-byte read takes it to 4, the 2-byte read
    // fails with one byte left and keeps it there, so that last byte can still be read.
    int pos = 0;
    DWORD d = 0;
    WORD w = 0;
    BYTE b = 0;
    EXPECT_TRUE(CPacker::Read32(data, 5, pos, d));
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_FALSE(CPacker::Read16(data, 5, pos, w));
    EXPECT_EQ(pos, 4);
    EXPECT_TRUE(CPacker::Read8(data, 5, pos, b));
    EXPECT_EQ(b, 0x9A);
    EXPECT_FALSE(CPacker::Read8(data, 5, pos, b));

    pos = 1;
    EXPECT_TRUE(CPacker::Read16LE(data, 5, pos, w));
    EXPECT_EQ(w, 0x5634);
    // From index 1 the bytes are 34 56 78 9A, which read low byte first give 0x9A785634 and end
    // exactly at the limit of 5.
    pos = 1;
    EXPECT_TRUE(CPacker::Read32LE(data, 5, pos, d));
    EXPECT_EQ(d, 0x9A785634u);
    unsigned char out[8];
    // Three bytes remain from here. Lengths 4 and -1 are refused without moving the position, so
    // the read of 3 still fits and ends at 5.
    pos = 2;
    EXPECT_FALSE(CPacker::ReadBuffer(data, 5, pos, out, 4));
    EXPECT_FALSE(CPacker::ReadBuffer(data, 5, pos, out, -1));
    EXPECT_TRUE(CPacker::ReadBuffer(data, 5, pos, out, 3));
    EXPECT_EQ(pos, 5);
    pos = -1;
    EXPECT_FALSE(CPacker::Read8(data, 5, pos, b));
}

TEST(CTLV, Constructors)
{
    // The casts choose the overload and with it the data length: two bytes for WORD, four for
    // DWORD, one for BYTE.
    EXPECT_EQ(Value(CTLV(5, static_cast<WORD>(0x0102))), (Bytes{1, 2}));
    EXPECT_EQ(Value(CTLV(5, static_cast<DWORD>(0x01020304))), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Value(CTLV(5, static_cast<BYTE>(7))), (Bytes{7}));
    const unsigned char raw[] = {9, 8, 7};
    CTLV item(3, 3, raw);
    EXPECT_EQ(item.GetType(), 3);
    EXPECT_EQ(Value(item), (Bytes{9, 8, 7}));

    const unsigned char wire[] = {0x00, 0x0A, 0x00, 0x02, 0xAA, 0xBB};
    // This constructor is given no size, so the block must hold the whole item that its header
    // announces: here type 0x000A and 2 data bytes.
    CTLV fromWire(wire);
    EXPECT_EQ(fromWire.GetType(), 0x0A);
    EXPECT_EQ(Value(fromWire), (Bytes{0xAA, 0xBB}));

    // An item without content has type 0xFFFF; the parse test below relies on this to show that a
    // refused Parse left the item alone.
    CTLV def;
    EXPECT_EQ(def.GetType(), 0xFFFF);
    EXPECT_EQ(def.GetDataLength(), 0);
    EXPECT_EQ(def.GetData(), nullptr);

    CTLV copy(item);
    copy = std::as_const(copy);  // self-assignment
    EXPECT_EQ(Value(copy), (Bytes{9, 8, 7}));
    // Different pointers show that a copy has a block of its own.
    EXPECT_NE(copy.GetData(), item.GetData());
    // The source lies inside the block being replaced, so its bytes must be taken over before that
    // block is released or overwritten.
    copy.Load(copy.GetType(), 2, copy.GetData() + 1);  // from its own block
    EXPECT_EQ(Value(copy), (Bytes{8, 7}));
    EXPECT_TRUE(CTLV(1, static_cast<BYTE>(0)) < CTLV(2, static_cast<BYTE>(0)));
}

TEST(CTLV, ParseRefusesShortInput)
{
    const unsigned char wire[] = {0x00, 0x01, 0x00, 0x03, 0xAA, 0xBB, 0xCC};
    CTLV item;
    // The header announces 3 data bytes, 7 in total: 6 is one short, and 3 does not even cover the
    // header. A refusal returns 0, success the number of bytes used.
    EXPECT_EQ(item.Parse(wire, 6), 0);
    EXPECT_EQ(item.GetType(), 0xFFFF);
    EXPECT_EQ(item.Parse(wire, 3), 0);
    EXPECT_EQ(item.Parse(nullptr, 7), 0);
    EXPECT_EQ(item.Parse(wire, 7), 7);
    EXPECT_EQ(Value(item), (Bytes{0xAA, 0xBB, 0xCC}));
}

TEST(CTLVCol, SerialisesBothByteOrders)
{
    CTLVCol col;
    col.push_back(CTLV(5, static_cast<WORD>(0x0102)));
    EXPECT_EQ(Serialise(col, 0), (Bytes{0x00, 0x05, 0x00, 0x02, 0x01, 0x02}));
    // The flag turns round only type and length. The data keeps the order in which CTLV stored it.
    EXPECT_EQ(Serialise(col, 1), (Bytes{0x05, 0x00, 0x02, 0x00, 0x01, 0x02}));

    CTLVCol def;
    def.push_back(CTLV());
    EXPECT_EQ(Serialise(def, 0), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(CTLVCol().GetDataLength(), 0);
    EXPECT_EQ(CTLVCol().GetBuffer(0), nullptr);
}

TEST(CTLVCol, UnpacksWholeItemsOnly)
{
    struct Case {
        Bytes data;
        size_t items;
        int result;
    };
    // Reading stops at the first item that does not fit, and the result covers whole items only.
    // In the second case 4 + 2 and 4 + 1 bytes make 11; in the fifth, two bytes are left over, too
    // few for a header, so the result is 5.
    const Case cases[] = {
        {{0x00, 0x01, 0x00, 0x00}, 1, 4},
        {{0x00, 0x01, 0x00, 0x02, 0xAA, 0xBB, 0x00, 0x02, 0x00, 0x01, 0xCC}, 2, 11},
        {{0x00, 0x01, 0x00, 0x05, 0xAA, 0xBB}, 0, 0},
        {{0x00, 0x01, 0x00}, 0, 0},
        {{0x00, 0x01, 0x00, 0x01, 0xAA, 0x00, 0x02}, 1, 5},
        {{0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0x01}, 1, 4},  // second runs past the end
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        CTLVCol col;
        EXPECT_EQ(col.Unpack(c.data.data(), static_cast<int>(c.data.size())), c.result);
        EXPECT_EQ(col.size(), c.items);
    }
    CTLVCol col;
    EXPECT_EQ(col.Unpack(nullptr, 10), 0);
    const unsigned char one[] = {0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(col.Unpack(one, -4), 0);
}

TEST(CTLVCol, UnpackAppendsAndGetTLVFindsFirst)
{
    CTLVCol col;
    const unsigned char ten[] = {0x00, 0x07, 0x00, 0x06, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(col.Unpack(ten, 10), 10);
    const unsigned char two[] = {0x00, 0x02, 0x00, 0x01, 0x11, 0x00, 0x02, 0x00, 0x01, 0x22};
    // The result is the length of the whole collection, not of this call: 10 bytes from before
    // plus 10 now.
    EXPECT_EQ(col.Unpack(two, 10), 20);
    ASSERT_EQ(col.size(), 3u);
    const CTLV* first = col.GetTLV(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetData()[0], 0x11);
    EXPECT_EQ(col.GetTLV(9), nullptr);

    CTLVCol copy;
    // This item has to vanish on assignment, or the serialised forms below would differ.
    copy.push_back(CTLV());
    copy = col;
    copy = std::as_const(copy);  // self-assignment
    EXPECT_EQ(Serialise(copy, 0), Serialise(col, 0));
    col.erase(col.begin());
    EXPECT_EQ(col.GetDataLength(), 10);
}
