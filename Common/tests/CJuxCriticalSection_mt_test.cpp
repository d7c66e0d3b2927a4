/*
 * Exercises a re-entrant lock and its static interlocked helpers with real threads. Ownership is
 * probed from short-lived threads, since the owning thread could always enter again. The loads run
 * four threads on one plain variable and compare its total after every join, so a lost update
 * shows up as a smaller number.
 */
#include "CJuxCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CJuxCriticalSection, ReentrantForOwnerAndExclusiveForOthers)
{
    CJuxCriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());  // re-entry by the owner
    lock.Leave();

    // Starts as true, so the false expected below can only come from the other thread's attempt.
    // The join makes the plain bool readable here.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);  // still held once

    lock.Leave();
    std::thread([&] {
        otherGotIt = lock.TryEnter();
        if (otherGotIt)
            lock.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CJuxCriticalSection, SerialisesThreads)
{
    CJuxCriticalSection lock;
    long counter = 0;  // plain: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CJuxLock hold(lock);
                lock.Enter();  // nested
                ++counter;
                lock.Leave();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // 4 threads times 20000 passes.
    EXPECT_EQ(counter, 80000);
}

TEST(CJuxCriticalSection, InterlockedOperations)
{
    LONG value = 0;
    EXPECT_EQ(CJuxCriticalSection::InterlockedIncrement(&value), 1);
    EXPECT_EQ(CJuxCriticalSection::InterlockedDecrement(&value), 0);
    // The add returns the value from before it, here 0, while increment and decrement return the
    // new one.
    EXPECT_EQ(CJuxCriticalSection::InterlockedExchangeAdd(&value, 5), 0);
    EXPECT_EQ(value, 5);

    LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CJuxCriticalSection::InterlockedIncrement(&shared);
                CJuxCriticalSection::InterlockedExchangeAdd(&shared, 2);
                CJuxCriticalSection::InterlockedDecrement(&shared);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Each pass adds 1 + 2 - 1 = 2, so 4 * 10000 * 2 = 80000.
    EXPECT_EQ(shared, 80000);
}
