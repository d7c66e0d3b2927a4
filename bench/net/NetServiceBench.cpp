// Loopback through the network service: throughput of 64 KiB blocks each
// way, and the delay from a peer's write to the owner's "Receive" handler.
// Targets: 200 MB/s one way, and a median delay under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <vector>

#include "NetTestOwner.h"
#include "NetTestPeers.h"

using namespace jux::nettest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr double kTargetMBps = 200.0;
constexpr double kTargetMedianUs = 1000.0;

// Runs the benchmark loop: each round starts the transfer of `blocks`
// blocks and waits until the counter has grown by that many bytes.
template <typename Start>
void MeasureThroughput(benchmark::State& state, int blocks, const std::atomic<size_t>& counter, Start start)
{
    double seconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        size_t before = counter.load();
        auto begin = Clock::now();
        start();
        while (counter.load() - before < blocks * kBlock) {
            std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        bytes += blocks * kBlock;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    double mbps = static_cast<double>(bytes) / seconds / 1e6;
    state.counters["MB/s"] = mbps;
    state.counters["target_met"] = mbps >= kTargetMBps ? 1 : 0;
}

// Owner -> peer: SendData of 64 KiB blocks, each confirmed by "Write".
void BM_SendThroughput(benchmark::State& state)
{
    std::atomic<size_t> sunk{0};
    ScriptedServer sink([&](int fd) {
        std::vector<char> buffer(1 << 20);
        ssize_t n;
        while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
            sunk += static_cast<size_t>(n);
        }
    });
    NetTestOwner owner;
    CNetConnection* c = owner.Connect(NetTestOwner::To(sink.Port()));
    std::vector<char> block(kBlock, 'x');
    const int blocks = static_cast<int>(state.range(0));
    MeasureThroughput(state, blocks, sunk, [&] {
        for (int i = 0; i < blocks; ++i) {
            owner.Net().SendData(c, block.data(), static_cast<int>(block.size()));
        }
    });
    owner.Net().DestroyConnection(c);
}
BENCHMARK(BM_SendThroughput)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peer -> owner: the peer writes 64 KiB blocks; the owner reads each
// "Receive" in its handler.
void BM_ReceiveThroughput(benchmark::State& state)
{
    const int blocks = static_cast<int>(state.range(0));
    ScriptedServer source([&](int fd) {
        std::vector<char> block(kBlock, 'y');
        char go;
        while (::recv(fd, &go, 1, 0) == 1) {
            for (int i = 0; i < blocks; ++i) {
                WriteAll(fd, std::string(block.data(), block.size()));
            }
        }
    });
    NetTestOwner owner;
    std::atomic<size_t> received{0};
    owner.SetReceiveHandler([&](CNetConnection* c, int) {
        static thread_local std::vector<char> buffer(1 << 20);
        int n;
        while ((n = owner.Net().ReadData(c, buffer.data(), static_cast<int>(buffer.size()))) > 0) {
            received += static_cast<size_t>(n);
        }
    });
    CNetConnection* c = owner.Connect(NetTestOwner::To(source.Port()));
    MeasureThroughput(state, blocks, received, [&] { owner.Net().SendData(c, "g", 1); });
    owner.Net().DestroyConnection(c);
}
BENCHMARK(BM_ReceiveThroughput)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer writes a 16-byte frame stamped with the time of the write; the
// owner's "Receive" handler takes the difference.
void BM_ReceiveLatency(benchmark::State& state)
{
    ScriptedServer stamper([](int fd) {
        char go;
        while (::recv(fd, &go, 1, 0) == 1) {
            char frame[16] = {};
            int64_t now = Clock::now().time_since_epoch().count();
            std::memcpy(frame, &now, sizeof(now));
            WriteAll(fd, std::string(frame, sizeof(frame)));
        }
    });
    NetTestOwner owner;
    std::atomic<int64_t> delay{-1};
    owner.SetReceiveHandler([&](CNetConnection* c, int) {
        char frame[16];
        if (owner.Net().GetBytesAvailable(c) >= 16 && owner.Net().ReadData(c, frame, 16) == 16) {
            int64_t sent;
            std::memcpy(&sent, frame, sizeof(sent));
            delay = Clock::now().time_since_epoch().count() - sent;
        }
    });
    CNetConnection* c = owner.Connect(NetTestOwner::To(stamper.Port()));
    std::vector<double> delaysUs;
    for (auto _ : state) {
        delay = -1;
        owner.Net().SendData(c, "t", 1);
        while (delay.load() < 0) {
            std::this_thread::yield();
        }
        delaysUs.push_back(std::chrono::duration<double, std::micro>(Clock::duration(delay.load())).count());
    }
    std::sort(delaysUs.begin(), delaysUs.end());
    double median = delaysUs.empty() ? 0 : delaysUs[delaysUs.size() / 2];
    state.counters["median_us"] = median;
    state.counters["target_met"] = median < kTargetMedianUs ? 1 : 0;
    owner.Net().DestroyConnection(c);
}
BENCHMARK(BM_ReceiveLatency)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
