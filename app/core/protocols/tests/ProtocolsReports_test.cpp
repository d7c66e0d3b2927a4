// Reports from accounts: the sender check, re-firing, warnings, "Logon date",
// the summary status, language changes and the plug-in's lifetime.
#include "CEventArgString.h"
#include "ProtocolStatus.h"
#include "ProtocolsTestSupport.h"

using namespace ProtocolsTest;

namespace {

// Follows reports from an account through the manager to its subscribers. A report enters the
// manager's queue, is checked against the protocol of the account it names, and is then fired
// again as the manager's own event, shown as a warning or dropped. The recorder collects what
// subscribers see; an event "Status changed" without a first argument is the summary. Since all
// this runs in the background, tests wait for an event they expect before they conclude that
// others did not come.
class ReportsTest : public ProtocolsFixture {
protected:
    void SetUp() override
    {
        ProtocolsFixture::SetUp();
        m_langChanged = services->RegisterEvent(GuiGuid, CJuxString(u"Lan changed"));
    }

    // Posts a report to the manager's queue as an account would.
    void Report(const JUX_GUID& sender, const char16_t* name, CEventArg* first, CEventArg* second)
    {
        // The sender is free to choose, so a test can also report in the name of the wrong
        // protocol.
        services->PostEvent(manager->GetQueueId(), sender, CJuxString(name), first, second, false);
    }

    static CEventArg* Status(int status)
    {
        AccountStatusInfo info;
        info.status = status;
        return CreateAccountStatusEventArg(info);
    }

    // Lets the account report a status and waits until the manager re-fired it.
    std::vector<int> SummariesAfter(int account, int status)
    {
        // The request goes to the account, whose own report then brings about the events collected
        // here.
        manager->SetStatus(account, status);
        EXPECT_TRUE(WaitUntil([&] {
            for (const SeenEvent& event : m_seen) {
                if (event.name == "Status changed" && event.hasFirst && event.first == account)
                    return true;
            }
            // Take empties the recorder, so the events are gathered in m_seen across polls;
            // otherwise a summary taken in an earlier poll would be lost.
            for (SeenEvent& event : recorder->Take())
                m_seen.push_back(event);
            return false;
        }));
        std::vector<int> summaries;
        for (const SeenEvent& event : m_seen) {
            if (event.name == "Status changed" && !event.hasFirst)
                summaries.push_back(event.status);
        }
        // Leaves nothing behind for the next call, which would take an old event for its own.
        m_seen.clear();
        return summaries;
    }

    // The event id needed to fire "Lan changed" as the user interface would.
    int m_langChanged = 0;
    std::vector<SeenEvent> m_seen;
};

TEST_F(ReportsTest, SummaryFollowsTheAccountsStatuses)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    int b = manager->AddAccount(BetaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added", 2));
    recorder->Take();
    using V = std::vector<int>;
    // Reported 1 with summary 0 is taken over at once, without asking the accounts.
    EXPECT_EQ(SummariesAfter(a, 1), V{1});   // leaving offline
    EXPECT_EQ(SummariesAfter(a, 2), V{2});   // connected
    // B is only connecting and is passed over, so A's 2 is the shared status. It is announced
    // although the summary does not change.
    EXPECT_EQ(SummariesAfter(b, 1), V{2});   // connected ones agree: announced again
    // The connected statuses are now 2 and 11; with no shared one the summary stays 2 and nothing
    // is announced.
    EXPECT_EQ(SummariesAfter(b, 11), V{});   // they differ: kept
    // A reports 0 while the summary is 2. The highest status left is B's 11, which is not below 2,
    // so the summary stays.
    EXPECT_EQ(SummariesAfter(a, 0), V{});    // B still away
    // Now the highest status is 0, below 2, and the summary drops to it.
    EXPECT_EQ(SummariesAfter(b, 0), V{0});   // all offline
    int summary = -1;
    // Account number 0 asks for the summary.
    manager->GetStatus(0, &summary);
    EXPECT_EQ(summary, 0);
}

TEST_F(ReportsTest, SingleAccountChangingStatusChangesTheSummary)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added"));
    recorder->Take();
    SummariesAfter(a, 2);
    // A change between connected statuses is not taken over directly; all accounts are asked, and
    // the only connected one gives 11.
    EXPECT_EQ(SummariesAfter(a, 11), std::vector<int>{11});
    int summary = 0;
    manager->GetStatus(0, &summary);
    EXPECT_EQ(summary, 11);
}

TEST_F(ReportsTest, ConnectingKeepsTheLogonDate)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    int before = static_cast<int>(CTime().GetUnixTime());
    SummariesAfter(a, 1);
    int logon = 0;
    ASSERT_TRUE(manager->GetAccountDword(a, CJuxString(u"Logon date"), &logon));
    EXPECT_GE(logon, before);
    EXPECT_LE(logon, before + 5);

    // Moved back by 100 seconds, so that a date written again on connecting would be noticed even
    // within the same second.
    int earlier = logon - 100;
    manager->SetAccountDword(a, CJuxString(u"Logon date"), &earlier);
    // Going from connecting to connected continues the same logon.
    SummariesAfter(a, 2);
    ASSERT_TRUE(manager->GetAccountDword(a, CJuxString(u"Logon date"), &logon));
    EXPECT_EQ(logon, earlier);
    CTime connected;
    manager->GetConnectTime(a, connected);
    // The connect time equals the changed setting, so it is read from "Logon date" and not kept
    // apart.
    EXPECT_EQ(static_cast<int>(connected.GetUnixTime()), earlier);
}

TEST_F(ReportsTest, ReportsNotFromTheAccountsProtocolAreDropped)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added"));
    recorder->Take();

    Report(BetaGuid, u"Status changed", new CEventArgInt(a), Status(2));       // wrong protocol
    Report(AlphaGuid, u"Status changed", new CEventArgInt(a + 9), Status(2));  // unknown account
    Report(AlphaGuid, u"Status changed", nullptr, Status(2));                  // no account
    Report(BetaGuid, u"Account changed", new CEventArgInt(a), nullptr);
    Report(AlphaGuid, u"Account changed", new CEventArgInt(a), nullptr);       // the one that counts
    // The valid report was posted last, so its arrival shows that the queue has passed the ones
    // before it.
    ASSERT_TRUE(recorder->WaitFor("Account changed"));
    // Gives an event that should not exist the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<SeenEvent> seen = recorder->Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, a);
    int summary = -1;
    manager->GetStatus(0, &summary);
    // The dropped reports carried status 2, which must not have reached the summary either.
    EXPECT_EQ(summary, 0);
    CTime never;
    manager->GetConnectTime(a, never);
    EXPECT_EQ(never.GetUnixTime(), 0u);
}

TEST_F(ReportsTest, ReportsAreFiredAgainAsTheManagersOwn)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added"));
    recorder->Take();
    // The last name is unknown to the manager and goes after the known ones, to see whether it is
    // passed on.
    for (const char16_t* name : {u"Account changed", u"Details received", u"Contact details received",
                                 u"Search result", u"Something else"})
        Report(AlphaGuid, name, new CEventArgInt(a), name[0] == u'C' ? new CEventArgInt(42) : nullptr);
    ASSERT_TRUE(recorder->WaitFor("Search result"));
    // "Something else" was posted after the awaited event, so it needs this moment to appear if it
    // were fired.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> names;
    for (const SeenEvent& event : recorder->Take()) {
        names.push_back(event.name);
        EXPECT_EQ(event.first, a);
    }
    // Known reports keep their order, and the unknown one is missing.
    EXPECT_EQ(names, (std::vector<std::string>{"Account changed", "Details received", "Contact details received",
                                               "Search result"}));
}

TEST_F(ReportsTest, WarningIsShownAndNotFired)
{
    WarningLog warnings;
    Start(warnings.Hooks());
    int a = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added"));
    recorder->Take();
    Report(AlphaGuid, u"Warning", new CEventArgInt(a), CreateStringEventArg(CJuxString(u"Wrong password")));
    // Names Alpha's account under Beta's GUID, so the sender check must stop it before the hook.
    Report(BetaGuid, u"Warning", new CEventArgInt(a), CreateStringEventArg(CJuxString(u"Not mine")));
    ASSERT_TRUE(WaitUntil([&] { return !warnings.Get().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(warnings.Get(), std::vector<std::string>{"Wrong password"});
    EXPECT_TRUE(recorder->Take().empty());
}

TEST_F(ReportsTest, StartAnnouncesOfflineThenRecreatesAccounts)
{
    Start();
    int a = manager->AddAccount(AlphaGuid);
    manager->SetAccountString(a, CJuxString(u"Name"), CJuxString(u"n"));
    // The single account gets the first number again, which is why the old number still holds
    // below.
    Restart();
    ASSERT_TRUE(recorder->WaitFor("Added"));
    std::vector<SeenEvent> seen = recorder->Take();
    ASSERT_EQ(seen.size(), 2u);
    // The summary has to come first, so that listeners know the overall status before any account
    // appears.
    EXPECT_EQ(seen[0].name, "Status changed");
    EXPECT_FALSE(seen[0].hasFirst);
    EXPECT_EQ(seen[0].status, 0);
    EXPECT_EQ(seen[0].text, "Offline");
    EXPECT_EQ(seen[1].name, "Added");
    std::string log;
    // No language hook is set here, so the new account is told an empty language.
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(a) + " Lang change(,-)", &log));
    EXPECT_EQ(log, std::to_string(a) + " Create(-,-)\n" + std::to_string(a) + " Lang change(,-)\n");
}

TEST_F(ReportsTest, LanguageChangeRenamesStatusesAndReachesEveryAccount)
{
    // Atomic because the hook may be called from the manager's side while the test changes it.
    std::atomic<bool> czech{false};
    ProtocolsManagerHooks hooks;
    hooks.getString = [&](int id, CJuxString& text) {
        // Returning false makes the manager fall back to its built-in text.
        if (!czech || id == Protocols::StatusNotAvailable)
            return false;  // the pack lacks it
        text = CJuxString((std::string("cs-") + std::to_string(id)).c_str(), 65001);
        return true;
    };
    Start(hooks);
    int a = manager->AddAccount(AlphaGuid);
    int b = manager->AddAccount(BetaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added", 2));
    recorder->Take();
    // Creation has already logged a "Lang change" for each account; without clearing, the wait
    // below could find an old line.
    alpha.TakeLog();
    beta.TakeLog();

    // Must be switched before the event, as the manager asks for the texts again when it handles
    // it.
    czech = true;
    CEventArg* language = CreateStringEventArg(CJuxString(u"Czech"));
    services->FireEvent(m_langChanged, language, nullptr, false);
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(a) + " Lang change(Czech,-)"));
    EXPECT_TRUE(beta.WaitForLine(std::to_string(b) + " Lang change(Czech,-)"));
    std::vector<SeenEvent> summaries;
    ASSERT_TRUE(WaitUntil([&] {
        for (const SeenEvent& event : recorder->TakeSummaries())
            summaries.push_back(event);
        return !summaries.empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const SeenEvent& event : recorder->TakeSummaries())
        summaries.push_back(event);
    // One summary for the change as a whole, not one for each of the two accounts.
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].text, "cs-0");

    AccountStatusInfo info;
    manager->GetStatusInfo(0, Protocols::StatusNotAvailable, &info);
    // The text the language pack lacks stays in English, while the one for away is replaced.
    EXPECT_EQ(Utf8(info.text), "Not Available");
    manager->GetStatusInfo(0, Protocols::StatusAway, &info);
    EXPECT_EQ(Utf8(info.text), "cs-11");
}

// Holds every "Status changed" it gets until released.
class Holder final : public CEventsClient {
public:
    explicit Holder(Services::CServicesManager& services) : m_services(services)
    {
        m_queueId = m_services.CreateQueue(this, CJuxString(u"Holder"));
        // Subscribes to the manager's events, not the plug-in's, so what it holds are the
        // arguments that were fired again.
        m_services.Subscribe(ProtocolsGuid, CJuxString(u"Status changed"), m_queueId);
    }
    ~Holder() { m_services.DestroyQueue(m_queueId); }

    int OnEvent(const JUX_GUID&, const CJuxString&, CEventArg* first, CEventArg*) override
    {
        if (!first)
            return 0;  // summaries pass
        std::unique_lock<std::mutex> lock(m_lock);
        m_held = true;
        // Blocks the delivery with its arguments still referenced. The flag is tested first, so a
        // release that came before the wait is not missed, and events after it pass straight
        // through.
        m_changed.wait(lock, [this] { return m_released; });
        return 0;
    }

    bool Holding()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    Services::CServicesManager& m_services;
    int m_queueId = 0;
    // Guards both flags, which the test's thread and the delivering thread share.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

TEST_F(ReportsTest, PluginStaysLoadedWhileItsArgumentsAreInFlight)
{
    Start();
    // On the heap, so that the test can destroy it before the manager stops.
    auto holder = std::make_unique<Holder>(*services);
    int a = manager->AddAccount(AlphaGuid);
    manager->SetStatus(a, 2);  // the account's report carries arguments of the plug-in's code
    // Deleting earlier could let the account go before any argument is held.
    ASSERT_TRUE(WaitUntil([&] { return holder->Holding(); }));

    manager->DeleteAccount(a);
    ASSERT_TRUE(WaitUntil([&] { return manager->GetAccountCount() == 0; }));
    // The account itself is destroyed without waiting for the holder; only the library has to
    // stay.
    EXPECT_TRUE(WaitUntil([&] { return alpha.Get("destroyed") == 1; }));
    EXPECT_TRUE(alpha.IsLoaded());

    holder->Release();
    holder.reset();  // its queue releases the held arguments, running the plug-in's code
    // With the arguments released and the manager stopped, nothing needs the library any more and
    // it must be unloaded.
    Stop();
    EXPECT_FALSE(alpha.IsLoaded());
}

}  // namespace
