// The FLAP reader over streams cut at every byte, and the sender's sequence
// numbers under one lock.
#include <gtest/gtest.h>

#include <thread>

#include "CFlapPacket.h"
#include "CFlapReader.h"
#include "CVupSender.h"
#include "VupTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

// Hands out its bytes in the slices the test gives, one slice per "Receive".
class SliceSource final : public IFlapSource {
public:
    // New bytes go on at the tail while Read takes from the head, so what a reader left behind
    // still comes out before the next slice.
    void Add(const Bytes& bytes) { m_waiting.insert(m_waiting.end(), bytes.begin(), bytes.end()); }
    int Available() override { return static_cast<int>(m_waiting.size()); }
    int Read(BYTE* buffer, int size) override
    {
        // The count is cut to what waits: asked for 6 bytes with 5 waiting it gives 5, and with
        // nothing waiting it gives 0 instead of blocking.
        int n = std::min(size, Available());
        std::copy(m_waiting.begin(), m_waiting.begin() + n, buffer);
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + n);
        return n;
    }

private:
    Bytes m_waiting;
};

Bytes Frame(BYTE channel, WORD sequence, const Bytes& data)
{
    // Sequence and data length are both written high byte first, and the length leaves out the six
    // header bytes. Sequence 7 on channel 1 with four data bytes starts 2A 01 00 07 00 04.
    Bytes out{0x2A, channel, static_cast<BYTE>(sequence >> 8), static_cast<BYTE>(sequence),
              static_cast<BYTE>(data.size() >> 8), static_cast<BYTE>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Stream()
{
    // The frames take 6 + 4 = 10, 6 + 23 = 29 and 6 + 0 = 6 bytes, 45 in all. The first test
    // slices its expected frames at 10 and 39, so a changed size here must be changed there too.
    Bytes all = Frame(1, 7, {0, 0, 0, 1});
    Bytes second = Frame(2, 8, Bytes(23, 0x41));
    Bytes third = Frame(5, 9, {});
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    return all;
}

std::vector<Bytes> ReadAll(CFlapReader& reader, SliceSource& source)
{
    std::vector<Bytes> frames;
    // Each frame is copied inside the handler, so the result does not depend on how long the
    // reader keeps its buffer. Returning true lets the reader go on to the next frame.
    EXPECT_EQ(reader.Read(source, [&](const BYTE* frame, int length) {
        frames.emplace_back(frame, frame + length);
        return true;
    }), CFlapReader::Result::Ok);
    return frames;
}

}  // namespace

TEST(VupFlapReader, FramesCutAtEveryTwoPointsComeOutWholeOnceAndInOrder)
{
    const Bytes stream = Stream();
    const std::vector<Bytes> expected = {Bytes(stream.begin(), stream.begin() + 10),
                                         Bytes(stream.begin() + 10, stream.begin() + 39),
                                         Bytes(stream.begin() + 39, stream.end())};
    // Both cuts run from 0 to 45 with b never before a, which makes 1081 pairs. Equal cuts and
    // cuts at the ends give empty slices, so a Read with nothing new must also end in Ok.
    for (size_t a = 0; a <= stream.size(); ++a) {
        for (size_t b = a; b <= stream.size(); ++b) {
            CFlapReader reader;
            SliceSource source;
            std::vector<Bytes> got;
            // One reader serves all three slices, since a frame cut in two can only be joined by
            // what the reader or the source kept. With cuts at 3 and 20 it sees 3, 17 and then 25
            // new bytes.
            for (auto [from, to] : {std::pair{size_t{0}, a}, std::pair{a, b}, std::pair{b, stream.size()}}) {
                source.Add(Bytes(stream.begin() + static_cast<long>(from), stream.begin() + static_cast<long>(to)));
                for (Bytes& frame : ReadAll(reader, source))
                    got.push_back(frame);
            }
            ASSERT_EQ(got, expected) << "cut at " << a << " and " << b;
            // The last frame is a header without data, so it has to be handed out at once and not
            // held back as waiting for more.
            EXPECT_FALSE(reader.HasPendingHeader());
        }
    }
}

TEST(VupFlapReader, FiveBytesAreLeftAloneAndABadStartIsAnError)
{
    CFlapReader reader;
    SliceSource source;
    // One byte short of a header: the reader must report Ok, hand out nothing and leave all five
    // in the source.
    source.Add({0x2A, 2, 0, 1, 0});
    EXPECT_TRUE(ReadAll(reader, source).empty());
    EXPECT_EQ(source.Available(), 5);

    CFlapReader fresh;
    SliceSource garbage;
    // Seven bytes are enough for a header, so the wrong first byte decides the result here, not a
    // lack of data.
    garbage.Add({'G', 'E', 'T', ' ', '/', ' ', 'H'});
    int frames = 0;
    EXPECT_EQ(fresh.Read(garbage, [&](const BYTE*, int) { return ++frames, true; }), CFlapReader::Result::BadHeader);
    EXPECT_EQ(frames, 0);
}

TEST(VupFlapReader, StopsWhenTheHandlerLeavesTheConnection)
{
    CFlapReader reader;
    SliceSource source;
    source.Add(Stream());
    int frames = 0;
    // All three frames are waiting, so a count of one can only come from the handler's false.
    reader.Read(source, [&](const BYTE*, int) { return ++frames, false; });
    EXPECT_EQ(frames, 1);
}

TEST(VupSender, SequenceWrapsAfter8000AndARefusedPacketTakesNoNumber)
{
    VupTest::RecordingNetwork network;
    // The number given is the one before the first: the packets carry 0x8000, then 0, then 1.
    CVupSender sender(network, 0x7FFF);
    auto empty = [](WORD sequence, BYTE* buffer) { return CFlapPacket(5, sequence, 0).Pack(buffer); };
    EXPECT_FALSE(sender.Send(empty)) << "no connection yet";
    sender.SetConnection(network.Create(1));
    EXPECT_TRUE(sender.Send(empty));
    EXPECT_TRUE(sender.Send(empty));
    // A packer that returns length 0 has its packet refused. The next one sent still gets 1, not
    // 2.
    EXPECT_FALSE(sender.Send([](WORD, BYTE*) { return 0; }));
    EXPECT_TRUE(sender.Send(empty));
    std::vector<int> sequences;
    for (const Bytes& frame : network.Sent())
        sequences.push_back(frame[2] << 8 | frame[3]);
    EXPECT_EQ(sequences, (std::vector<int>{0x8000, 0, 1}));
}

TEST(VupSender, ThreadsSendingTogetherNeverRepeatOrSkipANumber)
{
    VupTest::RecordingNetwork network;
    CVupSender sender(network, 100);
    sender.SetConnection(network.Create(1));
    auto send = [&] {
        for (int i = 0; i < 500; ++i)
            sender.Send([](WORD sequence, BYTE* buffer) { return CFlapPacket(5, sequence, 0).Pack(buffer); });
    };
    std::thread a(send), b(send), c(send);
    a.join();
    b.join();
    c.join();
    // Taken after the joins, when no thread can add another frame.
    const auto sent = network.Sent();
    ASSERT_EQ(sent.size(), 1500u);
    // Starting from 100, frame i must carry 101 + i, up to 1600 and well below the wrap. The
    // frames are not sorted first, so taking a number and queueing its packet must be one step
    // under the sender's lock.
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(sent[i][2] << 8 | sent[i][3], static_cast<int>(101 + i)) << "frame " << i << " queued out of turn";
}
