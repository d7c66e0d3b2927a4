// UTF-8 -> UTF-16 throughput of MultiByteToWideChar, which text from the
// network and from files goes through. Target: 300 MB/s and more; the
// "vs_target" counter is the measured rate over the target (1 or more meets it).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Each benchmark repeats a short sample to about 1 MiB and converts it whole in every iteration.
// The samples differ in UTF-8 sequence length: one byte, mostly two, and a mix of one to four.
// Rates count input bytes, not the UTF-16 produced.
constexpr double kTargetBytesPerSecond = 300.0 * 1000 * 1000;

std::string Text(const std::string& sample, size_t size)
{
    std::string text;
    // Only whole samples are added, so no character is cut. The sample must not be empty, or the
    // loop wouldn't end.
    while (text.size() < size)
        text += sample;
    return text;
}

void Convert(benchmark::State& state, const std::string& text)
{
    // One unit per input byte always suffices: even a four-byte sequence becomes just two units.
    std::vector<WCHAR> out(text.size());
    for (auto _ : state) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                          static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    // kIsRate divides by the elapsed seconds: 600 MB converted in 1 s gives 2.
    state.counters["vs_target"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / kTargetBytesPerSecond,
        benchmark::Counter::kIsRate);
}

void Utf8ToUtf16Ascii(benchmark::State& state)
{
    Convert(state, Text("<message from=\"user@example.org\">Hello, how are you today?</message> ", 1 << 20));
}

void Utf8ToUtf16Cyrillic(benchmark::State& state)
{
    Convert(state, Text("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA "
                        "\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0? ",
                        1 << 20));
}

void Utf8ToUtf16Mixed(benchmark::State& state)
{
    Convert(state, Text("Status: \xD0\x94\xD0\xBE\xD0\xBC\xD0\xB0 \xE2\x82\xAC 12 \xF0\x9F\x98\x80 online ", 1 << 20));
}

}  // namespace

BENCHMARK(Utf8ToUtf16Ascii);
BENCHMARK(Utf8ToUtf16Cyrillic);
BENCHMARK(Utf8ToUtf16Mixed);
BENCHMARK_MAIN();
