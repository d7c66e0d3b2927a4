/*
 * Runs CEventsQueue with real worker threads and checks event order, send results, time-outs,
 * stopping and the release of arguments. Each test gives a Client a handler function, posts or
 * sends events to it, and compares what the handler saw with what the caller got back. CountedArg
 * objects share a `deletions` counter, which shows whether the queue freed each argument. Local
 * queues are declared after their client and deletion counter, so they are destroyed first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CEventsQueue.h"
#include "EventTestSupport.h"

namespace {

const JUX_GUID kSender = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// A client whose handler is a function; records the events it saw.
class Client : public CEventsClient {
public:
    // Read without the lock on the worker thread, so it must be set before the first event is
    // posted or sent.
    std::function<int(const CJuxString&, CEventArg*, CEventArg*)> handler;
    // Guards `seen`, which the worker fills and the test thread reads.
    std::mutex lock;
    std::vector<int> seen;

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        EXPECT_TRUE(sender == kSender);
        // Recorded before the handler runs. A first argument that is not null must be a CountedArg
        // because of the cast.
        if (first) {
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back(static_cast<CountedArg*>(first)->value);
        }
        return handler ? handler(name, first, second) : 0;
    }
    std::vector<int> Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
};

// Makes an argument with one added reference, which the queue gives up after handling, dropping or
// refusing the event. The caller must not use the argument after passing it on.
CountedArg* Arg(std::atomic<int>& deletions, int value)
{
    auto* arg = new CountedArg(deletions, value);
    arg->AddRef(1);
    return arg;
}

}  // namespace

TEST(EventsQueue, PostedEventsArriveInOrderAlsoWhenPostedBeforeStart)
{
    std::atomic<int> deletions{0};
    Client client;
    std::atomic<int> handled{0};
    client.handler = [&](const CJuxString&, CEventArg*, CEventArg*) { return ++handled; };
    {
        CEventsQueue queue(u"Order");
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(queue.PostEvent(&client, kSender, u"E", Arg(deletions, i), nullptr, 255));
        ASSERT_TRUE(queue.Start());
        EXPECT_FALSE(queue.Start());
        // The last argument varies with i, for example 185 for i = 5 and 3 for i = 7 (259 cut to a
        // byte), and must not change the order.
        for (int i = 5; i < 2000; ++i)
            ASSERT_TRUE(queue.PostEvent(&client, kSender, u"E", Arg(deletions, i), nullptr,
                                        static_cast<unsigned char>(i * 37)));
        // Leaving the block destroys the queue, which would drop events still waiting, so all of
        // them must be handled first.
        while (handled.load() < 2000)
            std::this_thread::yield();
    }
    std::vector<int> seen = client.Seen();
    ASSERT_EQ(seen.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(seen[i], i);
    // Read only once the queue is gone, because `handled` rises before the last argument is
    // released.
    EXPECT_EQ(deletions.load(), 2000);
}

TEST(EventsQueue, SendReturnsResultAndNestedSendToOwnQueueRunsAtOnce)
{
    std::atomic<int> deletions{0};
    Client client;
    CEventsQueue queue(u"Nested");
    std::thread::id worker;
    client.handler = [&](const CJuxString& name, CEventArg* first, CEventArg*) -> int {
        if (name == u"inner") {
            EXPECT_EQ(std::this_thread::get_id(), worker);
            return 7;
        }
        worker = std::this_thread::get_id();
        CountedArg* inner = Arg(deletions, 99);
        // The worker is sending to its own queue here. If the event were queued, the worker would
        // wait for itself, so it has to run directly on this thread.
        int nested = queue.SendEvent(&client, kSender, u"inner", inner, nullptr);
        EXPECT_EQ(deletions.load(), 1);  // released as soon as the nested handler returned
        return nested * 10 + static_cast<CountedArg*>(first)->value;
    };
    ASSERT_TRUE(queue.Start());
    // The inner handler returns 7 and the outer argument is 3, so the result is 7 * 10 + 3 = 73.
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"outer", Arg(deletions, 3), nullptr), 73);
    EXPECT_EQ(deletions.load(), 2);
}

TEST(EventsQueue, ThrowingHandlerCountsAsHandledAndWorkerGoesOn)
{
    Client client;
    client.handler = [](const CJuxString& name, CEventArg*, CEventArg*) -> int {
        if (name == u"throw")
            throw std::runtime_error("handler failed");
        return 5;
    };
    CEventsQueue queue(u"Throw");
    ASSERT_TRUE(queue.Start());
    // An exception reaches the sender as result 0, and the 5 below shows that the worker survived
    // it.
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"throw", nullptr, nullptr), 0);
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"next", nullptr, nullptr), 5);
}

// The senders give up after 5 s; the worker then finishes the slow event and
// the one queued behind it, and frees both, without touching freed memory.
TEST(EventsQueue, HandlerSlowerThanTimeoutGivesTimedOutAndFreesOnce)
{
    std::atomic<int> deletions{0};
    Client client;
    std::atomic<int> finished{0};
    client.handler = [&](const CJuxString& name, CEventArg* first, CEventArg*) -> int {
        if (name == u"slow")
            std::this_thread::sleep_for(std::chrono::milliseconds(CEventsQueue::SendTimeoutMs + 1500));
        // The sender has given up by now, yet the event must still hold a reference to its
        // argument.
        EXPECT_GT(first->GetRefCount(), 0);
        ++finished;
        return 1;
    };
    CEventsQueue queue(u"Slow");
    ASSERT_TRUE(queue.Start());
    int behind = 0;
    std::thread second([&] {
        // Lets the slow event be queued first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        behind = queue.SendEvent(&client, kSender, u"behind", Arg(deletions, 2), nullptr);
    });
    auto start = std::chrono::steady_clock::now();
    int result = queue.SendEvent(&client, kSender, u"slow", Arg(deletions, 1), nullptr);
    auto waited = std::chrono::steady_clock::now() - start;
    // Taken at once, before the checks below use up time in which the handler could finish.
    int finishedAtReturn = finished.load();
    // As an int this is -858993460, the result of a send that timed out.
    EXPECT_EQ(result, static_cast<int>(0xCCCCCCCC));
    EXPECT_GE(waited, std::chrono::milliseconds(CEventsQueue::SendTimeoutMs - 50));
    EXPECT_EQ(finishedAtReturn, 0) << "the sender gave up before the handler ended";
    EXPECT_EQ(deletions.load(), 0);
    second.join();
    // Queued behind the slow one, its sender gave up too; it is still handled.
    EXPECT_EQ(behind, static_cast<int>(0xCCCCCCCC));
    // The slow handler sleeps 1.5 s beyond the time-out and the second sender started 0.1 s late,
    // so about 1.4 s remain; 2000 pauses of at least 1 ms cover that.
    for (int i = 0; i < 2000 && (finished.load() < 2 || deletions.load() < 2); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(deletions.load(), 2);
    // The queue still serves new senders after two time-outs.
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"fast", Arg(deletions, 3), nullptr), 1);
}

TEST(EventsQueue, StopDropsQueuedEventsBehindRunningHandler)
{
    std::atomic<int> deletions{0};
    Gate entered;
    Gate release;
    Client client;
    std::atomic<int> calls{0};
    std::atomic<bool> runningFinished{false};
    client.handler = [&](const CJuxString& name, CEventArg*, CEventArg*) -> int {
        ++calls;
        if (name == u"block") {
            entered.Open();
            release.Wait();
            runningFinished = true;
        }
        return 0;
    };
    CEventsQueue queue(u"Stop");
    ASSERT_TRUE(queue.Start());
    ASSERT_TRUE(queue.PostEvent(&client, kSender, u"block", Arg(deletions, 0), nullptr, 255));
    // From here the worker is held inside the handler, so nothing queued below can start before
    // Stop.
    entered.Wait();
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(queue.PostEvent(&client, kSender, u"dropped", Arg(deletions, i), Arg(deletions, i), 255));
    // Starts at -1 so that the 0 expected later must come from SendEvent.
    int sentResult = -1;
    std::thread sender([&] { sentResult = queue.SendEvent(&client, kSender, u"sent", Arg(deletions, 11), nullptr); });
    // Give the sender time to queue its event behind the others.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    bool stopped = false;
    std::thread stopper([&] { stopped = queue.Stop(); });
    // The gate is still closed, so reaching 21 shows that Stop drops waiting events without
    // waiting for the running handler.
    while (deletions.load() < 21)  // ten events with two arguments, and the sent one
        std::this_thread::yield();
    sender.join();
    // A dropped event answers its sender with 0, not with the time-out value.
    EXPECT_EQ(sentResult, 0);
    EXPECT_FALSE(runningFinished.load());
    release.Open();
    stopper.join();
    EXPECT_TRUE(stopped);
    // Stop may return only after the running handler has ended, and that needed the gate opened
    // above.
    EXPECT_TRUE(runningFinished.load());
    EXPECT_EQ(calls.load(), 1);
    // The 21 dropped arguments and the one of the blocking event.
    EXPECT_EQ(deletions.load(), 22);

    // A stopped queue refuses new events and releases their arguments.
    EXPECT_FALSE(queue.PostEvent(&client, kSender, u"late", Arg(deletions, 0), nullptr, 255));
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"late", Arg(deletions, 0), nullptr), static_cast<int>(0xCCCCCCCC));
    // Both refused calls freed their argument as well: 22 + 2.
    EXPECT_EQ(deletions.load(), 24);
    EXPECT_FALSE(queue.Stop());
}

TEST(EventsQueue, StopWithoutWorkerAndDestructorOfUnstartedQueue)
{
    std::atomic<int> deletions{0};
    Client client;
    // Turns on the destructor messages that are looked for in the captured output below.
    setenv("JUX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    {
        // The inner block makes the destructor run while stderr is still being captured.
        CEventsQueue queue(u"Idle queue");
        EXPECT_FALSE(queue.Stop());
        EXPECT_FALSE(queue.Stop());
        ASSERT_TRUE(queue.PostEvent(&client, kSender, u"never", Arg(deletions, 1), nullptr, 255));
    }
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("JUX_DEBUG");
    // The queue never started, so its destructor frees the waiting argument without calling the
    // handler.
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_TRUE(client.Seen().empty());
    size_t start = err.find("Start EventQueue destructor: Idle queue\n");
    size_t stop = err.find("Stop EventQueue destructor: Idle queue\n");
    ASSERT_NE(start, std::string::npos) << err;
    ASSERT_NE(stop, std::string::npos) << err;
    EXPECT_LT(start, stop);
}

// A handler that stops its own queue: the worker ends when the handler returns.
TEST(EventsQueue, StopFromOwnHandler)
{
    Client client;
    // Lives on the heap because its own handler deletes it.
    auto* queue = new CEventsQueue(u"Self");
    Gate done;
    client.handler = [&](const CJuxString&, CEventArg*, CEventArg*) -> int {
        // Called on the worker itself, so Stop cannot wait here for that thread to end.
        EXPECT_TRUE(queue->Stop());
        delete queue;
        done.Open();
        return 0;
    };
    ASSERT_TRUE(queue->Start());
    ASSERT_TRUE(queue->PostEvent(&client, kSender, u"quit", nullptr, nullptr, 255));
    // Keeps the locals that the handler captured alive until it has deleted the queue.
    done.Wait();
}

TEST(EventsQueue, ManySendersAndPostersAcrossQueues)
{
    std::atomic<int> deletions{0};
    Client a, b;
    CEventsQueue qa(u"A"), qb(u"B");
    a.handler = [&](const CJuxString& name, CEventArg*, CEventArg*) -> int {
        // The worker of qa waits here for qb, which answers 2, so the relay returns 3. The handler
        // of b sends nothing back to qa; a cycle would leave both workers waiting for each other.
        if (name == u"relay")
            return qb.SendEvent(&b, kSender, u"x", Arg(deletions, 0), nullptr) + 1;
        return 1;
    };
    b.handler = [](const CJuxString&, CEventArg*, CEventArg*) { return 2; };
    ASSERT_TRUE(qa.Start());
    ASSERT_TRUE(qb.Start());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                EXPECT_EQ(qa.SendEvent(&a, kSender, u"relay", Arg(deletions, i), nullptr), 3);
                qb.PostEvent(&b, kSender, u"post", Arg(deletions, i), nullptr, 255);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The relays are complete after the joins, but posts to qb may still be waiting; stopping
    // frees them unhandled.
    qa.Stop();
    qb.Stop();
    // Each round makes three arguments: relay, x and post, 2400 in all.
    EXPECT_EQ(deletions.load(), 4 * 200 * 3);
}

// Many distinct names (more than the queue keeps shared copies of), long ones
// and one holding a 0 unit all reach the handler exactly.
TEST(EventsQueue, EveryNameArrivesExactly)
{
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i)
        names.push_back("Event " + std::string(i % 7 * 9, 'x') + std::to_string(i));
    // The explicit length of 11 keeps the part after the zero.
    names.push_back(std::string("zero\0inside", 11));
    Client client;
    std::vector<std::u16string> seen;
    client.handler = [&](const CJuxString& name, CEventArg*, CEventArg*) {
        // The length is passed along because a plain pointer would end the name at its zero unit.
        // `seen` needs no lock, since it is read only after the final send has returned.
        seen.emplace_back(name.GetUnits() ? name.GetUnits() : u"", name.GetLength());
        return 0;
    };
    CEventsQueue queue(u"Names");
    for (int round = 0; round < 2; ++round) {
        for (const auto& name : names) {
            CJuxString text(reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()), 65001);
            ASSERT_TRUE(queue.PostEvent(&client, kSender, text, nullptr, nullptr, 255));
        }
    }
    ASSERT_TRUE(queue.Start());
    // Queued behind all the posts, so its return means that every name has arrived: 2 * 151 + 1 =
    // 303 entries.
    EXPECT_EQ(queue.SendEvent(&client, kSender, u"last", nullptr, nullptr), 0);
    ASSERT_EQ(seen.size(), 2 * names.size() + 1);
    for (size_t i = 0; i < 2 * names.size(); ++i) {
        const std::string& name = names[i % names.size()];
        // Widening byte by byte is enough because the names are plain ASCII.
        EXPECT_EQ(seen[i], std::u16string(name.begin(), name.end())) << i;
    }
}
