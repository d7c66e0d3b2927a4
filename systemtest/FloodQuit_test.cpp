// The real program quits when asked while a Vup server floods it with
// messages and subscription requests from strangers and with online notices
// of its list, and the next start, with the server gone, finds the account
// and the list it had, whole, with at most the list control's cap of the
// strangers who wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

#include "CScriptedOscarServer.h"
#include "ProgramCopy.h"

namespace {

constexpr char kOwner[] = "10001";
constexpr char kPassword[] = "secret";
constexpr int kContacts = 2000;
// Strangers the list control keeps at most (CContactListCtrl::MaxStrangers).
constexpr size_t kStrangersKept = 200;

std::string ContactName(int c) { return std::to_string(30000000 + c); }

CScriptedOscarServer::Account OwnerAccount()
{
    CScriptedOscarServer::Account account;
    account.password = kPassword;
    for (int g = 0; g < kContacts / 100; ++g)
        account.list.push_back({"Group " + std::to_string(g), static_cast<uint16_t>(g + 1), 0, 1, {}});
    for (int c = 0; c < kContacts; ++c)
        account.list.push_back({ContactName(c), static_cast<uint16_t>(c / 100 + 1), static_cast<uint16_t>(c + 1), 0,
                                {{0x0131, OscarServerFrames::Text("Contact " + ContactName(c))}}});
    account.listPackets = kContacts / 250;
    return account;
}

std::vector<std::string> Environment()
{
    return {"JUX_HEADLESS=1", "JUX_SCREEN=240x320@96", "SDL_AUDIODRIVER=dummy", "SDL_DISKAUDIOFILE=",
            "LSAN_OPTIONS=suppressions=" JUX_LSAN_SUPP};
}

// The names of the "contact" lines of the driver's "contacts".
std::vector<std::string> ContactNames(const std::string& contacts)
{
    std::vector<std::string> names;
    std::istringstream in(contacts);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, account, name;
        if (words >> kind >> account >> name && kind == "contact")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the copy with the owner's account and waits for the whole list and
// its first save; the names it shows in *listed.
void StartWithTheList(ProgramCopy& copy, CScriptedOscarServer& server, std::vector<std::string>& listed)
{
    ASSERT_TRUE(copy.Launch(Environment()));
    ASSERT_TRUE(copy.StartProgram());
    ASSERT_EQ(copy.Ask(std::string("add vup ") + kOwner + " " + kPassword + " 127.0.0.1 " +
                       std::to_string(server.Port())).rfind("err", 0), std::string::npos);
    copy.Ask("status all 2");
    ASSERT_TRUE(copy.Until("contacts", [&](const std::string& text) {
        listed = ContactNames(text);
        return listed.size() == static_cast<size_t>(kContacts);
    }, 120000)) << listed.size();

    // The list is saved soon after it arrived.
    for (int i = 0; i < 600 && ReadWholeFile(copy.Folder() + "settings.jux").find(ContactName(kContacts - 1)) ==
                                   std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The next start cannot reach the server: what it shows is what was saved,
// the list and the strangers (numbers from 50000000) apart.
void ExpectTheSavedList(ProgramCopy& copy, const std::vector<std::string>& listed)
{
    ASSERT_TRUE(copy.Launch(Environment()));
    ASSERT_TRUE(copy.StartProgram());
    EXPECT_NE(copy.Ask("accounts").find(kOwner), std::string::npos);
    std::vector<std::string> kept;
    copy.Until("contacts", [&](const std::string& text) {
        kept = ContactNames(text);
        return kept.size() >= listed.size();
    }, 60000);
    const auto strangers = std::stable_partition(kept.begin(), kept.end(),
                                                 [](const std::string& name) { return name.rfind('5', 0) != 0; });
    EXPECT_LE(static_cast<size_t>(kept.end() - strangers), kStrangersKept);
    kept.erase(strangers, kept.end());
    EXPECT_EQ(kept, listed);
    EXPECT_TRUE(copy.Quit());
}

// The owner's account online with its whole list, saved once.
class FloodQuit : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<CScriptedOscarServer>();
        ASSERT_TRUE(server->IsListening());
        server->SetAccount(kOwner, OwnerAccount());
        ASSERT_NO_FATAL_FAILURE(StartWithTheList(copy, *server, listed));
    }

    std::unique_ptr<CScriptedOscarServer> server;
    ProgramCopy copy;
    std::vector<std::string> listed;
};

TEST_F(FloodQuit, QuitDuringAStrangerFloodKeepsTheListWhole)
{

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        for (int n = 0; !stop; ++n) {
            const std::string stranger = std::to_string(50000000 + n);
            server->PushTo(kOwner, 2, OscarServerFrames::IncomingPlainMessage(stranger, "buy now " + stranger,
                                                                                static_cast<uint32_t>(n)));
            server->PushTo(kOwner, 2, OscarServerFrames::UserOnline(ContactName(n % kContacts), 0, {}));
            ++sent;
            if (n % 64 == 0)
                std::this_thread::yield();
        }
    });
    while (sent < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool quit = copy.Quit();
    stop = true;
    flood.join();
    EXPECT_TRUE(quit);

    server.reset();
    ExpectTheSavedList(copy, listed);
    // Strangers dropped by the cap leave no history behind.
    EXPECT_LE(static_cast<size_t>(copy.HistoryFiles()), kStrangersKept);
    EXPECT_GT(copy.HistoryFiles(), 0);
}

// Megabytes of notices and stranger messages on the way when the quit
// comes: the quit leaves them unread instead of working through them.
TEST_F(FloodQuit, QuitWithABacklogOfNoticesKeepsTheListWhole)
{
    constexpr int kNotices = 100000;

    for (int n = 0; n < kNotices; ++n) {
        const std::string contact = ContactName(n % kContacts);
        server->PushTo(kOwner, 2, n % 2 ? OscarServerFrames::UserOffline(contact)
                                        : OscarServerFrames::UserOnline(contact, static_cast<uint16_t>(n % 3), {}));
        if (n % 10 == 0) {
            const std::string stranger = std::to_string(50000000 + n);
            server->PushTo(kOwner, 2, OscarServerFrames::IncomingPlainMessage(stranger, "buy now " + stranger,
                                                                                static_cast<uint32_t>(n)));
        }
    }
    // The server writes them as fast as the program reads: the quit comes
    // with megabytes of them on the way.
    EXPECT_TRUE(copy.Quit());

    server.reset();
    ExpectTheSavedList(copy, listed);
}

}  // namespace
