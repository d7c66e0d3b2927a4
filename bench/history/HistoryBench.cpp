// History files: appending 100,000 records one save at a time (target: under
// 2 s in total) and opening a 100,000-record file to read its newest 50
// (target: under 20 ms). A chat on files of 1,000 and 100,000 records, one in
// a thousand a text over 65,535 bytes (two records): opening it, its first
// window of messages read (target 20 ms), cold (the file not read before in
// the process) and warm; each reload of 100 older messages while scrolling
// back to the first (target 5 ms). "vs_target" is the target time over the
// measured time: 1 or more meets it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "CHistoryFile.h"

namespace {

constexpr int kRecords = 100000;

struct Folder {
    std::string path;
    Folder()
    {
        char pattern[] = "/tmp/history-bench.XXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

CJuxString Message(int i)
{
    std::string text = "Message number " + std::to_string(i) + ", \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!";
    return CJuxString(text.c_str(), 65001);
}

bool Fill(const CJuxString& path, int count)
{
    for (int i = 0; i < count; ++i) {
        if (CHistoryFile::Append(path, CJuxString(u"bob"), CJuxString(u"Bob"), 1600000000u + i, i % 2, Message(i)) !=
            HistoryOk)
            return false;
    }
    return true;
}

constexpr int kChatWindow = 400;  // messages a chat log keeps laid out

CJuxString Wide(const std::string& path) { return CJuxString(path.c_str(), 65001); }

// A history of `count` appends, every thousandth a text of 70,000 characters.
bool FillChat(const std::string& path, int count)
{
    for (int i = 0; i < count; ++i) {
        CJuxString text = i % 1000 == 500 ? Wide("long " + std::to_string(i) + std::string(70000, 'x')) : Message(i);
        if (CHistoryFile::Append(Wide(path), CJuxString(u"bob"), CJuxString(u"Bob"), 1600000000u + i, i % 2, text) !=
            HistoryOk)
            return false;
    }
    CHistoryFile::CloseWriter();
    return true;
}

// Opening a chat: the newest window of messages and where they begin.
double OpenChat(const std::string& path, int& first)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<HistoryRecord> records;
    if (CHistoryFile::Read(Wide(path), kChatWindow, records, nullptr, &first) != HistoryOk ||
        records.size() != kChatWindow)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opening a chat on a file of range(0) appends; cold (range(1) 1): a copy
// under a new name each time, a file this process has not read yet.
void ChatOpen(benchmark::State& state)
{
    Folder folder;
    const std::string source = folder.path + "/source.jhx";
    if (!FillChat(source, static_cast<int>(state.range(0)))) {
        state.SkipWithError("fill failed");
        return;
    }
    const bool cold = state.range(1) != 0;
    double total = 0;
    int run = 0;
    for (auto _ : state) {
        const std::string path = cold ? folder.path + "/cold" + std::to_string(run++) + ".jhx" : source;
        if (cold)
            std::filesystem::copy_file(source, path);
        int first = 0;
        double seconds = OpenChat(path, first);
        if (seconds < 0)
            state.SkipWithError("read failed");
        total += seconds;
        state.SetIterationTime(seconds);
        if (cold)
            std::filesystem::remove(path);
    }
    state.counters["vs_target"] = 0.020 / (total / static_cast<double>(state.iterations()));
}

// Scrolling back from the newest window to the first message, 100 at a time.
void ChatReload100(benchmark::State& state)
{
    Folder folder;
    const std::string path = folder.path + "/chat.jhx";
    int first = 0;
    if (!FillChat(path, static_cast<int>(state.range(0))) || OpenChat(path, first) < 0) {
        state.SkipWithError("fill failed");
        return;
    }
    double total = 0, worst = 0;
    int at = first;
    for (auto _ : state) {
        if (at <= 0)
            at = first;  // back at the newest window, scroll back again
        const int from = std::max(0, at - 100);
        auto start = std::chrono::steady_clock::now();
        std::vector<HistoryRecord> records;
        if (CHistoryFile::ReadRange(Wide(path), from, at - from, records) != HistoryOk ||
            records.size() != static_cast<size_t>(at - from))
            state.SkipWithError("read failed");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        at = from;
        total += seconds;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["vs_target"] = 0.005 / (total / static_cast<double>(state.iterations()));
}

void Append100k(benchmark::State& state)
{
    Folder folder;
    int run = 0;
    double seconds = 0;
    for (auto _ : state) {
        CJuxString path((folder.path + "/append" + std::to_string(run++) + ".jhx").c_str(), 65001);
        auto start = std::chrono::steady_clock::now();
        if (!Fill(path, kRecords))
            state.SkipWithError("append failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["records"] = kRecords;
    state.counters["vs_target"] = 2.0 / seconds;
}

void OpenAndReadLast50(benchmark::State& state)
{
    Folder folder;
    CJuxString path((folder.path + "/read.jhx").c_str(), 65001);
    if (!Fill(path, kRecords)) {
        state.SkipWithError("fill failed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<HistoryRecord> records;
        if (CHistoryFile::Read(path, 50, records) != HistoryOk || records.size() != 50)
            state.SkipWithError("read failed");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(records.data());
    }
    double average = total / static_cast<double>(state.iterations());
    state.counters["vs_target"] = 0.020 / average;
}

}  // namespace

BENCHMARK(Append100k)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndReadLast50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChatOpen)->ArgNames({"records", "cold"})->ArgsProduct({{1000, 100000}, {1}})->Iterations(5)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChatOpen)->ArgNames({"records", "cold"})->ArgsProduct({{1000, 100000}, {0}})->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ChatReload100)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
