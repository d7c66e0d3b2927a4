// Parsing a received stream of mixed SNACs (contacts coming online with
// capabilities, channel-1 and channel-2 messages, server-side list replies)
// frame by frame, dispatched by family and subtype as the account does.
// Target: at least 100 MB/s of frames; the benchmark reports the figure, the
// target and whether it was met (meets_target 1 or 0).
#include <benchmark/benchmark.h>

#include "CFlapPacket.h"
#include "CPacker.h"
#include "CSnacIncomingMessage.h"
#include "CSnacListReply.h"
#include "CSnacPacket.h"
#include "CSnacUserOnline.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Builds a synthetic stream of FLAP frames in memory and measures how fast it is parsed. Small
// writers append integers and text to a byte vector, Tlv and Snac prefix a finished body with its
// length, and one builder per message kind assembles a frame from them. Stream repeats these up to
// a mebibyte; ParseStream reads each frame header, picks the parser class and counts the frames
// that pass a content check. The benchmark parses once untimed to learn the expected count, then
// times the same call repeatedly.
void Put16(Bytes& b, WORD v) { b.push_back(static_cast<BYTE>(v >> 8)); b.push_back(static_cast<BYTE>(v)); }
void Put32(Bytes& b, DWORD v) { Put16(b, static_cast<WORD>(v >> 16)); Put16(b, static_cast<WORD>(v)); }
void PutLE16(Bytes& b, WORD v) { b.push_back(static_cast<BYTE>(v)); b.push_back(static_cast<BYTE>(v >> 8)); }
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
Bytes Tlv(WORD type, const Bytes& value)
{
    Bytes b;
    Put16(b, type);
    // The length field has 16 bits, so a value must stay below 65536 bytes or the reader would
    // lose its place.
    Put16(b, static_cast<WORD>(value.size()));
    Append(b, value);
    return b;
}

Bytes Snac(WORD family, WORD subtype, const Bytes& command)
{
    Bytes b = {0x2A, 0x02};
    Put16(b, 1);
    // Covers the 10 bytes of SNAC header written below (2 + 2 + 2 + 4) plus the command, but not
    // the frame header itself.
    Put16(b, static_cast<WORD>(10 + command.size()));
    Put16(b, family);
    Put16(b, subtype);
    Put16(b, 0);
    Put32(b, 7);
    Append(b, command);
    return b;
}

Bytes UserOnline(int i)
{
    Bytes c;
    const std::string name = std::to_string(100000000 + i);
    c.push_back(static_cast<BYTE>(name.size()));
    Append(c, name);
    Put16(c, 0);
    // Must equal the number of TLVs appended below.
    Put16(c, 5);
    Append(c, Tlv(0x0001, {0x00, 0x50}));
    // The value is 0x10000000 or 0x10000001, yet ParseStream accepts the user only if GetStatus()
    // is at most 1, so the check relies on the high bits being left out.
    Append(c, Tlv(0x0006, {0x10, 0x00, 0x00, static_cast<BYTE>(i & 1)}));
    Append(c, Tlv(0x000C, Bytes(37, 1)));
    Append(c, Tlv(0x000D, Bytes(16 * 6, 0x46)));
    Append(c, Tlv(0x0019, Bytes(12, 0x13)));
    return Snac(3, 0x0B, c);
}

Bytes PlainMessage(int i)
{
    Bytes c;
    Put32(c, static_cast<DWORD>(i));
    Put32(c, 0x55);
    Put16(c, 1);
    const std::string name = std::to_string(200000000 + i);
    c.push_back(static_cast<BYTE>(name.size()));
    Append(c, name);
    Put16(c, 0);
    // Counts only the TLV of the sender block; the message TLV 0x0002 comes after that block.
    Put16(c, 1);
    Append(c, Tlv(0x0001, {0x00, 0x50}));
    Bytes fragment = {0x05, 0x01, 0x00, 0x02, 0x01, 0x06, 0x01, 0x01};
    const std::string text = "Hello there, this is message number " + std::to_string(i) + " of the stream.";
    // The extra 4 covers the two 16-bit fields before the text. For i = 0 the text has 52 bytes,
    // so 56 is written.
    Put16(fragment, static_cast<WORD>(text.size() + 4));
    Put16(fragment, 0);
    Put16(fragment, 0);
    Append(fragment, text);
    Append(c, Tlv(0x0002, fragment));
    return Snac(4, 0x07, c);
}

Bytes RelayMessage(int i)
{
    Bytes blocks;
    // Lengths inside this inner block are little-endian, unlike the big-endian fields around it.
    PutLE16(blocks, 27);
    Append(blocks, Bytes(27, 0));
    PutLE16(blocks, 14);
    Append(blocks, Bytes(14, 0));
    const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, relayed message " + std::to_string(i);
    Append(blocks, Bytes{0x01, 0x00, 0x00, 0x00, 0x04, 0x00});
    // Includes the zero byte pushed after the text. For i = 0 the text takes 31 bytes, as its six
    // Cyrillic letters need two each in UTF-8, so 32 is written.
    PutLE16(blocks, static_cast<WORD>(text.size() + 1));
    Append(blocks, text);
    blocks.push_back(0);
    // The 38 is the little-endian length of the braced identifier appended next.
    Append(blocks, Bytes{0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 38, 0, 0, 0});
    Append(blocks, std::string("{0946134E-4C7F-11D1-8222-444553540000}"));
    Bytes rendezvous;
    Put16(rendezvous, 0);
    Put32(rendezvous, static_cast<DWORD>(i));
    Put32(rendezvous, 9);
    Append(rendezvous, Bytes{0x09, 0x46, 0x13, 0x49, 0x4C, 0x7F, 0x11, 0xD1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00});
    Append(rendezvous, Tlv(0x000A, {0x00, 0x01}));
    Append(rendezvous, Tlv(0x2711, blocks));
    Bytes c;
    Put32(c, static_cast<DWORD>(i));
    Put32(c, 9);
    Put16(c, 2);
    const std::string name = std::to_string(300000000 + i);
    c.push_back(static_cast<BYTE>(name.size()));
    Append(c, name);
    Put16(c, 0);
    Put16(c, 0);
    Append(c, Tlv(0x0005, rendezvous));
    return Snac(4, 0x07, c);
}

Bytes ListReply(int items)
{
    Bytes c = {0x00};
    Put16(c, static_cast<WORD>(items));
    for (int i = 0; i < items; ++i) {
        const std::string name = std::to_string(400000000 + i);
        Put16(c, static_cast<WORD>(name.size()));
        Append(c, name);
        Put16(c, static_cast<WORD>(1 + i % 5));
        Put16(c, static_cast<WORD>(1024 + i));
        Put16(c, 0);
        Bytes data = Tlv(0x0131, Bytes(12, 'n'));
        Put16(c, static_cast<WORD>(data.size()));
        Append(c, data);
    }
    Put32(c, 0x5F5E1000);
    return Snac(0x13, 0x06, c);
}

Bytes Stream()
{
    Bytes stream;
    // The size is tested between rounds, so the stream ends on a whole frame, a little past
    // 1,048,576 bytes.
    for (int i = 0; stream.size() < (1u << 20); ++i) {
        Append(stream, UserOnline(i));
        Append(stream, PlainMessage(i));
        Append(stream, RelayMessage(i));
        if (i % 16 == 0)
            Append(stream, ListReply(40));
    }
    return stream;
}

// Walks the stream frame by frame and parses each with its class.
size_t ParseStream(const Bytes& stream, size_t* frames = nullptr)
{
    size_t parsed = 0;
    size_t pos = 0;
    while (pos + CFlapPacket::HeaderSize <= stream.size()) {
        CFlapPacket flap;
        if (!flap.Unpack(stream.data() + pos, CFlapPacket::HeaderSize))
            break;
        const int length = CFlapPacket::HeaderSize + flap.GetDataLength();
        const BYTE* frame = stream.data() + pos;
        CSnacPacket snac;
        // This first parse serves to read family and subtype; the class chosen then unpacks the
        // same frame again from its start.
        if (snac.Unpack(frame, length)) {
            if (snac.GetFamily() == 3 && snac.GetSubtype() == 0x0B) {
                CSnacUserOnline user;
                parsed += user.Unpack(frame, length) && user.GetStatus() <= 1;
            } else if (snac.GetFamily() == 4 && snac.GetSubtype() == 0x07) {
                CSnacIncomingMessage message;
                parsed += message.Unpack(frame, length) && message.GetText().GetLength() > 0;
            } else if (snac.GetFamily() == 0x13 && snac.GetSubtype() == 0x06) {
                CSnacListReply list;
                parsed += list.Unpack(frame, length) && !list.GetItems().empty();
            }
        }
        // Moves on even if the frame failed or matched no class. Such a frame raises the frame
        // count but not the parsed count, which is how the caller notices it.
        pos += static_cast<size_t>(length);
        if (frames)
            ++*frames;
    }
    return parsed;
}

void BM_ParseMixedSnacStream(benchmark::State& state)
{
    const Bytes stream = Stream();
    size_t frames = 0;
    const size_t expected = ParseStream(stream, &frames);
    if (expected != frames)
        state.SkipWithError("the sample stream does not parse whole");
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        size_t parsed = ParseStream(stream);
        // Only the parse is timed, so the checks around it do not lower the reported rate.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(parsed);
        if (parsed != expected)
            state.SkipWithError("a frame failed to parse");
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["frames_per_pass"] = static_cast<double>(expected);
    // A 1,050,000-byte stream parsed in 10 ms per pass gives 105e6 here, which sets meets_target
    // to 1.
    state.counters["parse_bytes_per_second"] = bytes / seconds;
    state.counters["target_bytes_per_second"] = 100e6;
    state.counters["meets_target"] = bytes / seconds >= 100e6 ? 1 : 0;
}
BENCHMARK(BM_ParseMixedSnacStream)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
