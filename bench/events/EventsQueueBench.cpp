// Event queue against a bare mutex-and-condition-variable queue, measured in
// the same run: posted throughput and synchronous round trip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CEventArgInt.h"
#include "CEventsQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

// SinkClient ignores the sender, so the value has no effect on the result.
const JUX_GUID kSender = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The done pointer decides who owns the item. When it is null the item is on the heap and the
// worker deletes it. When it is set the item lives on the poster's stack, doneLock and finished
// must be set too, and the worker only signals.
struct Payload {
    intptr_t value;
    std::mutex* doneLock = nullptr;
    std::condition_variable* done = nullptr;
    bool* finished = nullptr;
};

// The baseline: one worker, one mutex, one condition variable, a deque.
class BareQueue {
public:
    explicit BareQueue(std::atomic<long>& sink) : m_sink(sink), m_worker([this] { Run(); }) {}
    // The stop flag is set under the lock, so the worker cannot miss it between testing its
    // condition and going to sleep. The join then waits until the items still queued are handled.
    ~BareQueue()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_worker.join();
    }
    void Post(Payload* item)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_items.push_back(item);
        }
        // Notified after the lock is released, so the woken worker doesn't run straight into a
        // held mutex.
        m_wake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_items.empty(); });
            // The wait ends on a stop or an item, so an empty deque here means stop. Testing for
            // emptiness instead of m_stop lets the worker drain what is left first.
            if (m_items.empty())
                return;
            Payload* item = m_items.front();
            m_items.pop_front();
            // The lock is dropped while the item is handled, so posters can go on appending. It is
            // taken again before the next wait, which requires it.
            guard.unlock();
            m_sink.fetch_add(item->value, std::memory_order_relaxed);
            if (item->done) {
                // The signal is given with doneLock held. Until the lock is released the waiter
                // cannot leave its wait, so the item and its finished flag on the waiter's stack
                // stay alive while they are used here.
                std::lock_guard<std::mutex> g(*item->doneLock);
                *item->finished = true;
                item->done->notify_one();
            } else {
                delete item;
            }
            guard.lock();
        }
    }

    std::atomic<long>& m_sink;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Payload*> m_items;
    bool m_stop = false;
    // Declared last, because the thread starts running in the constructor and uses all the members
    // above.
    std::thread m_worker;
};

class SinkClient : public CEventsClient {
public:
    std::atomic<long> sink{0};
    int OnEvent(const JUX_GUID&, const CJuxString&, CEventArg* first, CEventArg*) override
    {
        // The cast is unchecked: the first argument must be a CEventArgInt, as it is in both
        // benchmarks.
        sink.fetch_add(static_cast<CEventArgInt*>(first)->GetValue(), std::memory_order_relaxed);
        return 1;
    }
};

constexpr long kEvents = 200000;

// Creating and joining the thread are inside the measured time, as they are in QueueRate, so the
// two rates compare like with like. 200,000 events in 0.1 s make 2,000,000 per second.
double BareRate()
{
    std::atomic<long> sink{0};
    auto start = Clock::now();
    {
        BareQueue queue(sink);
        for (long i = 0; i < kEvents; ++i)
            queue.Post(new Payload{1});
        // Each payload adds 1, so the sum reaches kEvents exactly when the last item has been
        // handled.
        while (sink.load(std::memory_order_relaxed) < kEvents)
            std::this_thread::yield();
    }
    return kEvents / std::chrono::duration<double>(Clock::now() - start).count();
}

double QueueRate()
{
    // The client is declared outside the block so that it outlives the queue that calls it.
    SinkClient client;
    const CJuxString name(u"Event");
    auto start = Clock::now();
    {
        CEventsQueue queue(u"Bench");
        queue.Start();
        for (long i = 0; i < kEvents; ++i) {
            auto* arg = new CEventArgInt(1);
            // The reference is taken before the argument is handed over. After posting, this
            // function doesn't touch it again.
            arg->AddRef(1);
            queue.PostEvent(&client, kSender, name, arg, nullptr, 255);
        }
        while (client.sink.load(std::memory_order_relaxed) < kEvents)
            std::this_thread::yield();
    }
    return kEvents / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PostedThroughput(benchmark::State& state)
{
    // Best of the runs for each, so that load from elsewhere weighs on neither.
    double bare = 0, ours = 0;
    for (auto _ : state) {
        bare = std::max(bare, BareRate());
        ours = std::max(ours, QueueRate());
    }
    double ratio = ours / bare;
    state.counters["bare_events_per_s"] = bare;
    state.counters["queue_events_per_s"] = ours;
    state.counters["ratio_to_bare"] = ratio;
    // Both limits must hold: 1,200,000 events/s against a bare 3,000,000 is a ratio of 0.4 and
    // fails, although it passes the absolute figure.
    if (ratio < 0.5 || ours < 1e6) {
        std::string why = "below target (ratio 0.5, 1,000,000 events/s): bare " + std::to_string(bare) +
                          ", queue " + std::to_string(ours);
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_PostedThroughput)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kTrips = 5000;

// nth_element reorders the caller's vector but avoids a full sort. For 5,000 values it returns the
// one at index 2500, the upper of the two middle ones. The vector must not be empty.
double Median(std::vector<double>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double BareRoundTripUs()
{
    std::atomic<long> sink{0};
    BareQueue queue(sink);
    std::vector<double> trips;
    trips.reserve(kTrips);
    std::mutex lock;
    std::condition_variable done;
    for (int i = 0; i < kTrips; ++i) {
        bool finished = false;
        Payload item{1, &lock, &done, &finished};
        auto start = Clock::now();
        queue.Post(&item);
        std::unique_lock<std::mutex> guard(lock);
        // The worker may finish before this thread starts waiting, and that notification would be
        // lost. Testing finished under the lock makes the wait return at once in that case.
        done.wait(guard, [&] { return finished; });
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return Median(trips);
}

double QueueRoundTripUs()
{
    SinkClient client;
    CEventsQueue queue(u"Bench");
    queue.Start();
    const CJuxString name(u"Event");
    std::vector<double> trips;
    trips.reserve(kTrips);
    for (int i = 0; i < kTrips; ++i) {
        // The argument is created before the clock starts, so its allocation is not part of the
        // trip.
        auto* arg = new CEventArgInt(1);
        arg->AddRef(1);
        auto start = Clock::now();
        queue.SendEvent(&client, kSender, name, arg, nullptr);
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return Median(trips);
}

void BM_SendRoundTrip(benchmark::State& state)
{
    // Times are kept by their minimum, where the throughput benchmark keeps its maximum: in both
    // the least disturbed run counts.
    double bare = 1e9, ours = 1e9;
    for (auto _ : state) {
        bare = std::min(bare, BareRoundTripUs());
        ours = std::min(ours, QueueRoundTripUs());
    }
    state.counters["bare_median_us"] = bare;
    state.counters["queue_median_us"] = ours;
    state.counters["ratio_to_bare"] = ours / bare;
    if (ours > 2 * bare)
        state.SkipWithError("below target: median round trip within 2x of the bare queue");
}
BENCHMARK(BM_SendRoundTrip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
