// Parsing a received XMPP stream of typical stanzas (presence with entity
// capabilities, messages with a body and a receipt request, roster pushes
// with items and groups) fed in random-sized chunks, as the account feeds
// it: our parser building its stanza trees, and libexpat with handlers that
// count elements and collect text, over the same bytes in the same run.
// Target: at least libexpat's throughput; below half of it is a defect. The
// comparison reports both figures, their ratio and meets_target 1 or 0.
#include <benchmark/benchmark.h>

#include <expat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "XmlParser.h"

namespace {

// A synthetic XMPP stream is built once, cut into chunks once, and given to both parsers in
// identical pieces. Each parse function creates a fresh parser and returns the number of stanzas
// it saw. The benchmark compares those counts before timing anything, then runs both parsers in
// each iteration and adds up their times separately.
std::string Stream()
{
    // The stream element is left open, as on a live connection, so every stanza is its direct
    // child.
    std::string s = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                    "xmlns:stream='http://etherx.jabber.org/streams' from='example.org' id='77' version='1.0'>";
    // The size is checked only between rounds, so the text passes 1 MiB by part of a round and
    // ends on a whole stanza.
    for (int i = 0; s.size() < (1u << 20); ++i) {
        std::string n = std::to_string(i);
        s += "<presence from='user" + n + "@example.org/Mobile' to='me@example.org/Jux PDA' xml:lang='en'>"
             "<show>away</show><status>In a meeting &amp; busy until 5</status><priority>5</priority>"
             "<c xmlns='http://jabber.org/protocol/caps' hash='sha-1' node='http://client.example.org/caps' "
             "ver='QgayPKawpkPSDYmwT/WM94uAlu0='/></presence>\n";
        s += "<message from='user" + n + "@example.org/Mobile' to='me@example.org/Jux PDA' type='chat' "
             "id='msg" + n + "'><body>Hello there, how are you? Shall we meet at 3 &lt;or&gt; later?</body>"
             "<request xmlns='urn:xmpp:receipts'/><active xmlns='http://jabber.org/protocol/chatstates'/>"
             "</message>";
        // Rounds 0, 4, 8 and so on add a roster push, so four rounds make nine stanzas: four
        // presences, four messages and one push.
        if (i % 4 == 0) {
            s += "<iq type='set' id='push" + n + "'><query xmlns='jabber:iq:roster'>";
            for (int k = 0; k < 5; ++k)
                s += "<item jid='friend" + std::to_string(k) + "_" + n + "@example.org' name='Friend " +
                     std::to_string(k) + "' subscription='both'><group>Friends</group><group>Work</group></item>";
            s += "</query></iq>";
        }
    }
    return s;
}

std::vector<size_t> Chunks(size_t total)
{
    // The fixed seed gives the same chunk sizes in every run, which keeps results comparable.
    std::mt19937 random(42);
    std::vector<size_t> chunks;
    for (size_t at = 0; at < total;) {
        // A chunk has 1 to 4096 bytes. The last is cut to what remains, so the sizes add up to
        // exactly the total.
        size_t n = std::min(total - at, static_cast<size_t>(1 + random() % 4096));
        chunks.push_back(n);
        at += n;
    }
    return chunks;
}

// Fed as the account feeds: the unconsumed tail stays in front.
size_t ParseOurs(const std::string& stream, const std::vector<size_t>& chunks)
{
    XmlParser parser;
    parser.Init();
    size_t stanzas = 0;
    parser.SetCallback(1, 1, [](XmlNode*, void*) {}, nullptr);
    // The counter is passed by address and must stay alive as long as the parser is fed.
    parser.SetCallback(2, 1, [](XmlNode*, void* count) { ++*static_cast<size_t*>(count); }, &stanzas);
    std::vector<char> buffer(8192);
    size_t length = 0;
    size_t at = 0;
    for (size_t n : chunks) {
        // The buffer must hold the unconsumed tail and the new chunk together. A tail of 6000 and
        // a chunk of 4000 exceed 8192, so it grows to 20000; resizing keeps the tail.
        if (length + n > buffer.size())
            buffer.resize((length + n) * 2);
        std::memcpy(buffer.data() + length, stream.data() + at, n);
        at += n;
        length += n;
        // Feed returns how many bytes it consumed, and the arithmetic below needs that to lie
        // between 0 and length. With 5000 bytes held and 4200 used, 800 move to the front, and the
        // next chunk is appended after them.
        int used = parser.Feed(buffer.data(), length);
        std::memmove(buffer.data(), buffer.data() + used, length - static_cast<size_t>(used));
        length -= static_cast<size_t>(used);
    }
    return stanzas;
}

// Shared by the expat handlers through the user data pointer; depth counts the elements currently
// open.
struct ExpatState {
    int depth = 0;
    size_t stanzas = 0;
    size_t elements = 0;
    std::string text;
};

size_t ParseExpat(const std::string& stream, const std::vector<size_t>& chunks)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    ExpatState state;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char**) {
            auto* s = static_cast<ExpatState*>(data);
            ++s->depth;
            ++s->elements;
            // Clearing at each start tag keeps the text from growing with the stream, while the
            // string can reuse its memory.
            s->text.clear();
        },
        [](void* data, const XML_Char*) {
            auto* s = static_cast<ExpatState*>(data);
            // The stream element is depth 1 and a stanza depth 2, so closing a stanza leaves 1.
            // Closing a body inside a message leaves 2 and isn't counted.
            if (--s->depth == 1)
                ++s->stanzas;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        // Expat may deliver one run of text in several calls, for example around &amp;, so the
        // pieces are appended.
        static_cast<ExpatState*>(data)->text.append(text, static_cast<size_t>(length));
    });
    size_t at = 0;
    for (size_t n : chunks) {
        // The last argument stays 0 because the stream element is never closed; marking a chunk as
        // final would make that an error.
        XML_Parse(parser, stream.data() + at, static_cast<int>(n), 0);
        at += n;
    }
    XML_ParserFree(parser);
    return state.stanzas;
}

double Seconds(const std::function<void()>& run)
{
    auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ParseStreamOursAgainstExpat(benchmark::State& state)
{
    const std::string stream = Stream();
    const std::vector<size_t> chunks = Chunks(stream.size());
    // Expat's count is the reference. Both parsers also run once here, outside the measured time.
    const size_t expected = ParseExpat(stream, chunks);
    if (ParseOurs(stream, chunks) != expected)
        state.SkipWithError("the parsers disagree on the stanzas");
    double ours = 0;
    double expat = 0;
    for (auto _ : state) {
        size_t a = 0;
        size_t b = 0;
        // Timing both within the same iteration exposes them to much the same changes in machine
        // speed.
        ours += Seconds([&] { a = ParseOurs(stream, chunks); });
        expat += Seconds([&] { b = ParseExpat(stream, chunks); });
        benchmark::DoNotOptimize(a + b);
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    // The library divides these bytes by a time that covers both parsers, so the separate rates
    // below are the ones to compare.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["stanzas_per_pass"] = static_cast<double>(expected);
    state.counters["ours_bytes_per_second"] = bytes / ours;
    state.counters["expat_bytes_per_second"] = bytes / expat;
    // The byte counts cancel out, leaving a ratio of times: 4 s for ours and 6 s for expat give
    // 1.5. Exactly 1.0 still meets the target.
    state.counters["ours_to_expat"] = expat / ours;
    state.counters["meets_target"] = expat / ours >= 1.0 ? 1 : 0;
    state.counters["defect"] = expat / ours < 0.5 ? 1 : 0;
}
BENCHMARK(BM_ParseStreamOursAgainstExpat)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
