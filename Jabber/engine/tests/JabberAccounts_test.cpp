// The plug-in's accounts as callbacks find them: a found account stays alive
// until the caller lets it go, and removal waits for that.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "JabberAccount.h"
#include "JabberAccounts.h"

TEST(JabberAccounts, AFoundAccountOutlivesItsRemovalUntilLetGo)
{
    JabberAccounts::Insert(7, std::make_unique<JabberAccount>(nullptr, 42, 0));
    std::shared_ptr<JabberAccount> held = FindAccountByKey(42);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(FindAccountByKey(43), nullptr);

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        std::unique_ptr<JabberAccount> taken = JabberAccounts::Take(7);
        removed = taken != nullptr;
    });
    // Once it is out of the map nobody finds it, but the remover waits.
    for (int i = 0; i < 5000 && FindAccountByKey(42); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(FindAccountByKey(42), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load());
    EXPECT_EQ(held->AccountNumber(), 42);

    held.reset();
    remover.join();
    EXPECT_TRUE(removed.load());
    EXPECT_TRUE(JabberAccounts::IsEmpty());
}
