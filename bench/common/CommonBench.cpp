// MD5 against OpenSSL's MD5 on 64 KiB buffers (target: at least half of its
// throughput), and UTF-8 to UTF-16 conversion of 1 MiB of mixed Cyrillic and
// Latin text (target: at least 300 MB/s). Each benchmark reports its figure,
// the target and whether it was met (meets_target 1 or 0).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <chrono>
#include <string>
#include <vector>

#include "CJuxString.h"
#include "CMD5.h"

namespace {

constexpr size_t kMd5Buffer = 64 * 1024;
constexpr size_t kTextSize = 1024 * 1024;

// A linear congruential generator with a fixed seed, so each run and each MD5 benchmark hashes the
// same bytes. The unsigned arithmetic wraps modulo 2^32, where low bits repeat after short
// periods, so the top byte is taken.
std::vector<unsigned char> RandomBytes(size_t n)
{
    std::vector<unsigned char> out(n);
    uint32_t x = 0x12345678;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

// The one-shot EVP call sets up and tears down its context inside the measured time. The digest
// buffer must hold 16 bytes.
void OpenSslMd5(const unsigned char* data, size_t n, unsigned char* digest)
{
    unsigned int size = 0;
    EVP_Digest(data, n, digest, &size, EVP_md5(), nullptr);
}

using Clock = std::chrono::steady_clock;

// Both implementations hash the same buffer in turn within one iteration, so a change in machine
// load or clock speed affects them alike and the ratio stays meaningful.
void BM_Md5VsOpenSsl(benchmark::State& state)
{
    const auto data = RandomBytes(kMd5Buffer);
    unsigned char ours[16], theirs[16];
    double oursSeconds = 0, theirsSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CMD5::Hash(data.data(), static_cast<unsigned>(data.size()), ours);
        const auto t1 = Clock::now();
        OpenSslMd5(data.data(), data.size(), theirs);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The input never changes, so comparing the digests of the last iteration is enough. A fast
    // but wrong hash is reported as an error.
    if (std::equal(ours, ours + 16, theirs) == false)
        state.SkipWithError("digests differ");
    const double bytes = static_cast<double>(state.iterations()) * kMd5Buffer;
    // The byte count cancels out of the ratio, which equals theirsSeconds / oursSeconds: 2 s
    // against 1 s gives 0.5 and just meets the target.
    const double oursRate = bytes / oursSeconds, theirsRate = bytes / theirsSeconds;
    state.counters["jux_bytes_per_second"] = oursRate;
    state.counters["openssl_bytes_per_second"] = theirsRate;
    state.counters["ratio"] = oursRate / theirsRate;
    state.counters["target_ratio"] = 0.5;
    state.counters["meets_target"] = oursRate / theirsRate >= 0.5 ? 1 : 0;
}
BENCHMARK(BM_Md5VsOpenSsl)->MinTime(1.0);

// Times the hash alone, without clock reads inside the loop, and lets the library derive the
// throughput.
void BM_Md5(benchmark::State& state)
{
    const auto data = RandomBytes(kMd5Buffer);
    unsigned char digest[16];
    for (auto _ : state) {
        CMD5::Hash(data.data(), static_cast<unsigned>(data.size()), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMd5Buffer));
}
BENCHMARK(BM_Md5);

void BM_OpenSslMd5(benchmark::State& state)
{
    const auto data = RandomBytes(kMd5Buffer);
    unsigned char digest[16];
    for (auto _ : state) {
        OpenSslMd5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMd5Buffer));
}
BENCHMARK(BM_OpenSslMd5);

// Russian words mixed with Latin words, digits and punctuation.
std::string MixedText()
{
    const char* words[] = {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "hello",
                           "\xD1\x81\xD0\xBE\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5", "status",
                           "\xD0\xB4\xD1\x80\xD1\x83\xD0\xB3", "2024,", "online.", "\xD0\x95\xD1\x89\xD1\x91"};
    std::string text;
    size_t i = 0;
    while (text.size() < kTextSize) {
        text += words[i % 8];
        text += (i % 13 == 12) ? "\r\n" : " ";
        i = i * 7 + 3;
    }
    // Cut at a character boundary.
    size_t end = kTextSize;
    // A UTF-8 continuation byte has the form 10xxxxxx. If a two-byte character starts at 1048575,
    // the byte at 1048576 is its second half, so end steps back one and the whole character is
    // dropped. Reading text[end] is valid even when end equals the size, where the terminating
    // zero stops the loop.
    while ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    const std::string text = MixedText();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // 65001 is the UTF-8 code page. The time covers construction with any allocation, but not
        // the destructor, which runs after the second clock read.
        CJuxString s(text.data(), static_cast<int>(text.size()), 65001);
        benchmark::DoNotOptimize(s.GetUnits());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    // Throughput counts UTF-8 input bytes, not UTF-16 output. At 1 MiB a conversion has to finish
    // in about 3.5 ms to reach 300,000,000 bytes per second.
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["conversion_bytes_per_second"] = bytes / seconds;
    state.counters["target_bytes_per_second"] = 300e6;
    state.counters["meets_target"] = bytes / seconds >= 300e6 ? 1 : 0;
}
BENCHMARK(BM_Utf8ToUtf16)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
