// Stanzas with very many children, as any sender may send them: the time the
// account takes to handle one (a stranger's message of 65,536 empty "x"
// children, a message and a presence of 260,000 children, just under the
// parser's limit), and the heap a stanza at that limit holds while it is
// dispatched, beside its size. Targets: a few milliseconds per stanza; the
// heap at most 4 times the stanza's bytes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>

#include "CServicesManager.h"
#include "JabberAccount.h"
#include "XmlParser.h"

namespace {

std::string Wide(const std::string& open, const std::string& child, int count, const std::string& close)
{
    std::string out = open;
    out.reserve(open.size() + child.size() * static_cast<size_t>(count) + close.size());
    for (int i = 0; i < count; ++i)
        out += child;
    return out + close;
}

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='example.org' id='1' version='1.0'>";

// The account as the fuzz target drives it: a stream just opened, no
// network; every stanza goes through its dispatch.
void HandleWide(benchmark::State& state, const std::string& stanza)
{
    Services::CServicesManager services;
    auto account = std::make_unique<JabberAccount>(&services, 0x10000001, 0);
    double seconds = 0;
    for (auto _ : state) {
        account->BeginSessionWithoutNetwork(u"example.org");
        account->ReceiveBytes(kHeader, static_cast<int>(sizeof kHeader - 1));
        auto t0 = std::chrono::steady_clock::now();
        account->ReceiveBytes(stanza.data(), static_cast<int>(stanza.size()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["stanza_bytes"] = static_cast<double>(stanza.size());
    state.counters["ms_per_stanza"] = ms;
    state.counters["meets_target"] = ms <= 20 ? 1 : 0;
}

void BM_StrangersMessageOf65536Children(benchmark::State& state)
{
    HandleWide(state, Wide("<message from='eve@evil.example/r'><body>hi</body>", "<x/>", 65536, "</message>"));
}
BENCHMARK(BM_StrangersMessageOf65536Children)->Unit(benchmark::kMillisecond);

void BM_MessageOf260000Children(benchmark::State& state)
{
    HandleWide(state, Wide("<message from='bo@example.org/r'><body>hi</body>", "<x/>", 260000, "</message>"));
}
BENCHMARK(BM_MessageOf260000Children)->Unit(benchmark::kMillisecond);

void BM_PresenceOf260000Children(benchmark::State& state)
{
    HandleWide(state, Wide("<presence from='bo@example.org/r'>", "<x/>", 260000, "</presence>"));
}
BENCHMARK(BM_PresenceOf260000Children)->Unit(benchmark::kMillisecond);

// The heap in use while a stanza at the parser's limit is dispatched, less
// the heap before it was fed.
void HeapAtLimit(benchmark::State& state, const std::string& child)
{
    const size_t room = XmlParser::MaxStanzaBytes - 64;
    const std::string stanza = Wide("<message>", child, static_cast<int>(room / child.size()), "</message>");
    const std::string stream = std::string(kHeader) + stanza;
    size_t held = 0;
    for (auto _ : state) {
        XmlParser parser;
        parser.Init();
        struct Probe {
            size_t before = 0;
            size_t held = 0;
        } probe;
        parser.SetCallback(2, 1, [](XmlNode*, void* user) {
            auto* p = static_cast<Probe*>(user);
            p->held = mallinfo2().uordblks - p->before;
        }, &probe);
        probe.before = mallinfo2().uordblks;
        parser.Feed(stream.data(), stream.size());
        held = probe.held;
    }
    state.counters["stanza_bytes"] = static_cast<double>(stanza.size());
    state.counters["heap_bytes"] = static_cast<double>(held);
    state.counters["heap_to_stanza"] = static_cast<double>(held) / static_cast<double>(stanza.size());
    state.counters["meets_target"] = held <= 4 * stanza.size() ? 1 : 0;
}

void BM_HeapOfEmptyChildrenAtTheLimit(benchmark::State& state) { HeapAtLimit(state, "<x/>"); }
BENCHMARK(BM_HeapOfEmptyChildrenAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_HeapOfAttributeChildrenAtTheLimit(benchmark::State& state) { HeapAtLimit(state, "<x a='1'/>"); }
BENCHMARK(BM_HeapOfAttributeChildrenAtTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace
