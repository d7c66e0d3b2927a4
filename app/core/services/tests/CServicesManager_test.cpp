/*
 * Exercises the services manager through its public calls with real queues and threads. Receivers
 * write their tags to a shared journal, which shows who was reached and in what order, while a
 * deletion counter shows whether counted arguments were freed exactly when expected. Each test
 * gets a fresh manager, so ids start from the same values and can be compared with literals. The
 * last test runs senders against queues that come and go, then lets a queue destroy itself from
 * its own handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CServicesManager.h"
#include "EventTestSupport.h"
#include "ServiceGuids.h"

using Services::CServicesManager;

namespace {

const JUX_GUID kA = {0xA0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const JUX_GUID kB = {0xB0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// Receiver that logs "<tag>:<event name>" into a shared journal.
class Receiver : public CEventsClient {
public:
    Receiver(int tag, std::vector<int>& journal, std::mutex& lock) : m_tag(tag), m_journal(journal), m_lock(lock) {}

    std::function<int(const CJuxString&, CEventArg*, CEventArg*)> handler;

    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Just the tag is stored, so the journal gives the order of receivers but not which
            // event reached them.
            m_journal.push_back(m_tag);
        }
        // Runs after the journal lock is released, so a handler may block or call the manager
        // without holding up other receivers. With no handler the result is 0, which lets a
        // synchronous fire go on.
        return handler ? handler(name, first, second) : 0;
    }

private:
    int m_tag;
    std::vector<int>& m_journal;
    std::mutex& m_lock;
};

struct Bus : testing::Test {
    CServicesManager manager;
    std::vector<int> journal;
    std::mutex lock;
    std::atomic<int> deletions{0};

    // Returns a copy made under the lock, since queue threads may still be appending.
    std::vector<int> Journal()
    {
        std::lock_guard<std::mutex> guard(lock);
        return journal;
    }
};

}  // namespace

TEST_F(Bus, ClientRegistry)
{
    EXPECT_EQ(manager.GetClient(CoreGuid), &manager);
    int dummy = 0;
    // The manager's constructor registered itself first, so the first client added here gets the
    // second id.
    EXPECT_EQ(manager.RegisterClient(kA, &dummy), 0x10000002);
    EXPECT_EQ(manager.RegisterClient(kA, nullptr), 0);
    EXPECT_EQ(manager.GetClient(kA), &dummy);
    // The refused duplicate used up 0x10000003.
    EXPECT_EQ(manager.RegisterClient(kB, nullptr), 0x10000004);
    EXPECT_TRUE(manager.IsClientRegistered(kB));
    EXPECT_EQ(manager.UnregisterClient(0x10000002), 0);
    EXPECT_EQ(manager.UnregisterClient(0x10000002), -2);
    EXPECT_FALSE(manager.IsClientRegistered(kA));
    EXPECT_EQ(manager.GetClient(kA), nullptr);
}

TEST_F(Bus, SubscriptionsNeedADeclaredEventAndGoToTheFirstDeclaration)
{
    Receiver r(1, journal, lock);
    int q = manager.CreateQueue(&r, u"Q");
    ASSERT_EQ(q, 0x20000001);
    EXPECT_EQ(manager.Subscribe(kA, u"Later", q), 0);
    int first = manager.RegisterEvent(kA, u"Later");
    int second = manager.RegisterEvent(kA, u"Later");
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.FireEvent(first, nullptr, nullptr, true), 0);
    EXPECT_TRUE(Journal().empty());  // the early request was not kept

    EXPECT_EQ(manager.Subscribe(kA, u"later", q), 0);  // names are case-sensitive
    // The two refused requests used no number, so this is the first subscription id.
    EXPECT_EQ(manager.Subscribe(kA, u"Later", q), 0x40000001);
    // The subscription belongs to the first declaration, so firing the second one reaches nobody.
    EXPECT_EQ(manager.FireEvent(second, nullptr, nullptr, true), 0);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(manager.FireEvent(first, nullptr, nullptr, true), 0);
    EXPECT_EQ(Journal(), std::vector<int>{1});
    EXPECT_EQ(manager.FireEvent(0x3FFFFFFF, nullptr, nullptr, true), -2);
    EXPECT_EQ(manager.Unsubscribe(0x40000001), 0);
    EXPECT_EQ(manager.Unsubscribe(0x40000001), -2);
}

// Three subscribers: three references before the first delivery, one delete
// after the last, whether the deliveries are queued or synchronous.
TEST_F(Bus, ArgumentFiredToThreeQueuesIsFreedOnce)
{
    Receiver r1(1, journal, lock), r2(2, journal, lock), r3(3, journal, lock);
    std::atomic<int> firstCount{-1};
    Gate allDone;
    std::atomic<int> handled{0};
    for (Receiver* r : {&r1, &r2, &r3}) {
        r->handler = [&](const CJuxString&, CEventArg* a, CEventArg* b) -> int {
            int expected = -1;
            // The exchange succeeds only while the value is -1, so just the first handler to run
            // records its count.
            firstCount.compare_exchange_strong(expected, a->GetRefCount());
            EXPECT_GT(b->GetRefCount(), 0);
            if (++handled % 3 == 0)
                allDone.Open();
            return 0;
        };
    }
    int event = manager.RegisterEvent(kA, u"Three");
    for (Receiver* r : {&r1, &r2, &r3})
        ASSERT_NE(manager.Subscribe(kA, u"Three", manager.CreateQueue(r, u"R")), 0);

    EXPECT_EQ(manager.FireEvent(event, new CountedArg(deletions), new CountedArg(deletions), true), 0);
    EXPECT_EQ(firstCount.load(), 3);
    EXPECT_EQ(deletions.load(), 2);
    EXPECT_EQ(Journal(), (std::vector<int>{1, 2, 3}));

    EXPECT_EQ(manager.FireEvent(event, new CountedArg(deletions), new CountedArg(deletions), false), 0);
    allDone.Wait();
    // The gate opens inside a handler, while that delivery still holds its references. The
    // deletions can therefore come slightly later, and the loop gives them about a second.
    for (int i = 0; i < 1000 && deletions.load() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(deletions.load(), 4);
}

TEST_F(Bus, SynchronousFireStopsAtFirstNonZeroResultAndReleasesTheRest)
{
    Receiver r1(1, journal, lock), r2(2, journal, lock), r3(3, journal, lock);
    r2.handler = [](const CJuxString&, CEventArg*, CEventArg*) { return 5; };
    int event = manager.RegisterEvent(kA, u"Stop at five");
    for (Receiver* r : {&r1, &r2, &r3})
        manager.Subscribe(kA, u"Stop at five", manager.CreateQueue(r, u"R"));
    // Three references are added and two used when the second receiver returns 5; the third is
    // released unused, so the argument is deleted once.
    EXPECT_EQ(manager.FireEvent(event, new CountedArg(deletions), nullptr, true), 5);
    EXPECT_EQ(Journal(), (std::vector<int>{1, 2}));
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(Bus, DestroyedQueuesAreSkippedAndTheirSubscriptionsRemoved)
{
    Receiver r1(1, journal, lock), r2(2, journal, lock);
    int event = manager.RegisterEvent(kA, u"E");
    int q1 = manager.CreateQueue(&r1, u"One");
    int q2 = manager.CreateQueue(&r2, u"Two");
    manager.Subscribe(kA, u"E", q1);
    manager.Subscribe(kA, u"E", q1);
    manager.Subscribe(kA, u"E", q2);

    // Unknown queue: -2, yet its subscriptions (one per event) go.
    EXPECT_EQ(manager.DestroyQueue(0x2FFFFFFF), -2);
    EXPECT_EQ(manager.DestroyQueue(q1), 0);
    // The queue is already gone, but the call strips q1's second subscription before finding that
    // out. Only the subscription of q2 is then left for the fire below.
    EXPECT_EQ(manager.DestroyQueue(q1), -2);
    // One of q1's two subscriptions is left, pointing at nothing: skipped.
    EXPECT_EQ(manager.FireEvent(event, new CountedArg(deletions), nullptr, true), 0);
    EXPECT_EQ(Journal(), std::vector<int>{2});
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(Bus, PostEventToUnknownQueueKeepsHeldArgumentsAndFreesOrphans)
{
    auto* held = new CountedArg(deletions);
    // Stands for a caller's own reference: the failed post takes the count from 1 to 2 and back to
    // 1, while the fresh argument beside it goes from 0 to 1 to 0 and is deleted.
    held->AddRef(1);
    EXPECT_EQ(manager.PostEvent(0x2FFFFFFF, kA, u"E", held, new CountedArg(deletions), false), -2);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(deletions.load(), 1);  // the orphan, not the held one
    held->Release();
    EXPECT_EQ(deletions.load(), 2);

    int event = manager.RegisterEvent(kA, u"Nobody listens");
    // The event exists but has no subscriptions, so no reference is added and the argument is
    // freed through the zero case of ReleaseUnused.
    EXPECT_EQ(manager.FireEvent(event, new CountedArg(deletions), nullptr, false), 0);
    EXPECT_EQ(deletions.load(), 3);
}

TEST_F(Bus, PostEventQueuedAndSynchronous)
{
    Receiver r(1, journal, lock);
    Gate posted;
    r.handler = [&](const CJuxString& name, CEventArg* first, CEventArg*) -> int {
        if (name == u"posted")
            posted.Open();
        return static_cast<CountedArg*>(first)->value;
    };
    int q = manager.CreateQueue(&r, u"Q");
    EXPECT_EQ(manager.PostEvent(q, kA, u"sent", new CountedArg(deletions, 42), nullptr, true), 42);
    // This 1 means that the queue accepted the post; it does not come from the argument's value,
    // which the handler returns to nobody here.
    EXPECT_EQ(manager.PostEvent(q, kA, u"posted", new CountedArg(deletions, 1), nullptr, false), 1);
    posted.Wait();
    // The gate opens before the handler returns, so the queue is destroyed before counting. The
    // test relies on the delivery having dropped its argument by then.
    EXPECT_EQ(manager.DestroyQueue(q), 0);
    EXPECT_EQ(deletions.load(), 2);
}

TEST_F(Bus, LoadedReachesEverySubscriberInSubscriptionOrder)
{
    Receiver r1(1, journal, lock), r2(2, journal, lock), r3(3, journal, lock), r4(4, journal, lock);
    std::vector<int> queues;
    // Handlers of "Loaded" declare and subscribe (the bus holds no lock while
    // they run); a subscription made meanwhile waits for the next delivery.
    r2.handler = [&](const CJuxString&, CEventArg*, CEventArg*) {
        EXPECT_NE(manager.RegisterEvent(kB, u"Mine"), 0);
        // Gets an id above the last one present when SendLoaded began. Without that limit the
        // first receiver would be visited again and the journal would end in an extra 1.
        EXPECT_NE(manager.Subscribe(CoreGuid, u"Loaded", queues[0]), 0);
        return 9;
    };
    for (Receiver* r : {&r1, &r2, &r3, &r4})
        queues.push_back(manager.CreateQueue(r, u"R"));
    // Subscribed in another order than created.
    for (int i : {2, 0, 3, 1})
        ASSERT_NE(manager.Subscribe(CoreGuid, u"Loaded", queues[i]), 0);
    manager.SendLoaded();
    EXPECT_EQ(Journal(), (std::vector<int>{3, 1, 4, 2}));
}

// A queue destroyed by another thread, or by its own handler, while events
// are on their way to it.
TEST_F(Bus, QueuesDestroyedWhileInUse)
{
    Receiver r(1, journal, lock);
    int event = manager.RegisterEvent(kA, u"Busy");
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        // The index is captured by value because the loop changes it while the threads run. Thread
        // 0 fires synchronously and thread 1 posts to its queue synchronously; the other calls are
        // queued.
        senders.emplace_back([&, t] {
            while (!stop) {
                manager.FireEvent(event, new CountedArg(deletions), nullptr, t == 0);
                // These ids belong to the queues of the first three rounds. Before and after their
                // lifetime the call takes the unknown-queue path, so results are not checked.
                manager.PostEvent(0x20000001 + t, kA, u"Busy", new CountedArg(deletions), nullptr, t == 1);
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        int q = manager.CreateQueue(&r, u"Short-lived");
        manager.Subscribe(kA, u"Busy", q);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(manager.DestroyQueue(q), 0);
    }
    stop = true;
    for (auto& t : senders)
        t.join();

    Receiver self(2, journal, lock);
    Gate done;
    int own = 0;
    self.handler = [&](const CJuxString&, CEventArg*, CEventArg*) -> int {
        // Runs inside a delivery of the very queue being destroyed, so stopping it must not wait
        // for this handler to finish.
        EXPECT_EQ(manager.DestroyQueue(own), 0);
        done.Open();
        return 0;
    };
    // Assigned before the post, so the handler, which captures it by reference, reads the finished
    // id.
    own = manager.CreateQueue(&self, u"Self");
    EXPECT_EQ(manager.PostEvent(own, kA, u"Quit", nullptr, nullptr, false), 1);
    done.Wait();
}
