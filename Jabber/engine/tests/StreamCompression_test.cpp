// Stream compression against an independent zlib peer.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "StreamCompression.h"

namespace {

// The server's side: one deflate stream with sync flushes.
std::string Deflate(z_stream& stream, const std::string& text)
{
    // The stream keeps its state between calls, so the results must be inflated in the order they
    // were made. The sync flush lets the peer decode all text given so far without the stream
    // being ended. A completely filled chunk may mean that more output is waiting, so the loop
    // goes on until room is left over.
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    unsigned char chunk[512];
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        deflate(&stream, Z_SYNC_FLUSH);
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

std::string RandomText(size_t n)
{
    // The fixed seed gives the same text on each run. The characters run from '!' to 'z', 90
    // values or about 6.5 bits each, so the text hardly shrinks: 6000 characters still need nearly
    // 4900 bytes, which is what makes the output span several chunks.
    std::mt19937 random(3);
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>('!' + random() % 90);
    return text;
}

TEST(StreamCompression, BigStanzaLeavesInSeveralChunksOfOneFlush)
{
    StreamCompression compression;
    ASSERT_TRUE(compression.Init());
    std::string text = "<message><body>" + RandomText(6000) + "</body></message>";
    std::vector<int> chunks;
    std::string sent;
    ASSERT_TRUE(compression.Compress(text.data(), static_cast<int>(text.size()),
                                     [&](const unsigned char* data, int size) {
                                         chunks.push_back(size);
                                         sent.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
                                         return true;
                                     }));
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(chunks.front(), StreamCompression::ChunkSize);

    z_stream peer{};
    ASSERT_EQ(inflateInit(&peer), Z_OK);
    // The 100 spare bytes let surplus output show up as a difference instead of being cut off.
    // Afterwards the string is shortened to what inflate really wrote.
    std::string back(text.size() + 100, '\0');
    peer.next_in = reinterpret_cast<Bytef*>(sent.data());
    peer.avail_in = static_cast<uInt>(sent.size());
    peer.next_out = reinterpret_cast<Bytef*>(back.data());
    peer.avail_out = static_cast<uInt>(back.size());
    inflate(&peer, Z_SYNC_FLUSH);
    back.resize(back.size() - peer.avail_out);
    inflateEnd(&peer);
    EXPECT_EQ(back, text);  // complete after the one flush
}

TEST(StreamCompression, InflatesIntoSmallRoomWithoutLosingBytes)
{
    z_stream server{};
    ASSERT_EQ(deflateInit(&server, 6), Z_OK);
    std::string text = RandomText(3000);
    // Both flushed pieces lie in one buffer, so a single read can deliver more than the small
    // output buffer has room for.
    std::string wire = Deflate(server, text);
    wire += Deflate(server, "<tail/>");
    deflateEnd(&server);

    StreamCompression compression;
    ASSERT_TRUE(compression.Init());
    size_t offered = 0;
    int reads = 0;
    auto read = [&](unsigned char* buffer, int size) {
        ++reads;
        // Hands out at most what is asked for and what is left. Once the wire data is used up it
        // returns 0, and that is what ends the draining loop below.
        size_t n = std::min(static_cast<size_t>(size), wire.size() - offered);
        std::memcpy(buffer, wire.data() + offered, n);
        offered += n;
        return static_cast<int>(n);
    };
    unsigned char out[10];
    int got = compression.Inflate(out, 10, read);
    EXPECT_EQ(got, 10);
    EXPECT_FALSE(compression.NeedsInput());
    // Ten bytes came out of 3000, so input is still held back. The unchanged read count after the
    // next call proves that this input is used first.
    int readsBefore = reads;
    std::string back(reinterpret_cast<char*>(out), 10);
    // The rest comes from the same input before anything new is read.
    got = compression.Inflate(out, 10, read);
    EXPECT_EQ(got, 10);
    EXPECT_EQ(reads, readsBefore);
    back.append(reinterpret_cast<char*>(out), 10);
    unsigned char big[4096];
    while ((got = compression.Inflate(big, static_cast<int>(sizeof big), read)) > 0)
        back.append(reinterpret_cast<char*>(big), static_cast<size_t>(got));
    // The loop stops on 0 and on negative results alike; this check tells a plain end of input
    // from an error.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(back, text + "<tail/>");
}

TEST(StreamCompression, OutputFilledExactlyReadsAgainAtOnce)
{
    z_stream server{};
    ASSERT_EQ(deflateInit(&server, 6), Z_OK);
    // The 64 letters fill the 64-byte output exactly, so a full buffer alone does not tell whether
    // the first input has more to give.
    std::string first = Deflate(server, std::string(64, 'a'));
    std::string second = Deflate(server, "<b/>");
    deflateEnd(&server);
    StreamCompression compression;
    ASSERT_TRUE(compression.Init());
    std::vector<std::string> reads = {first, second};
    size_t next = 0;
    // Gives one whole piece per call and ignores the size offered, so each piece has to fit the
    // reader's buffer. It returns 0 when both are used up.
    auto read = [&](unsigned char* buffer, int) {
        if (next == reads.size())
            return 0;
        std::memcpy(buffer, reads[next].data(), reads[next].size());
        return static_cast<int>(reads[next++].size());
    };
    unsigned char out[64];
    ASSERT_EQ(compression.Inflate(out, 64, read), 64);
    // Nothing more is pending in the first input: the next call reads the
    // second at once instead of reporting nothing.
    ASSERT_EQ(compression.Inflate(out, 64, read), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "<b/>");
}

TEST(StreamCompression, CorruptInputIsAnError)
{
    StreamCompression compression;
    ASSERT_TRUE(compression.Init());
    // The first two bytes already fail the zlib header check, which wants them as a 16-bit number
    // divisible by 31: "th" is 0x7468, or 29800, and leaves 9.
    std::string junk = "this is not a zlib stream at all";
    bool given = false;
    auto read = [&](unsigned char* buffer, int) {
        if (given)
            return 0;
        given = true;
        std::memcpy(buffer, junk.data(), junk.size());
        return static_cast<int>(junk.size());
    };
    unsigned char out[100];
    EXPECT_EQ(compression.Inflate(out, 100, read), StreamCompression::InflateError);
}

}  // namespace
