// History files: appending 100,000 records one save at a time (target: under
// 2 s in total) and opening a 100,000-record file to read its newest 50
// (target: under 20 ms). "vs_target" is the target time over the measured
// time: 1 or more meets it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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
BENCHMARK_MAIN();
