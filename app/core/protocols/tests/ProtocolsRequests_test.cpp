// Requests to accounts: event names, synchronous or posted delivery, the
// arguments, the result mapping, account 0 and the time-out.
#include "CMenuItemInfo.h"
#include "ContactStatus.h"
#include "ProtocolStatus.h"
#include "ProtocolsTestSupport.h"
#include "SearchResultInfo.h"

using namespace ProtocolsTest;

namespace {

using MenuItems = CJuxArray<CMenuItemInfo>;
using Pages = CJuxArray<DlgPageInfo>;

// Calls CProtocolsManager's per-account requests against the Alpha and Beta test plug-ins and
// compares the call's result, the caller's out-arguments and the line the account logged. Two
// tests walk the kRequests table, one with a real account number and one with an unused one, so a
// row's checks have to hold in both cases. Flags set through Plugin::Set change how the accounts
// answer; they can be set only once the library is loaded, which StartWithAccount brings about.
// Reading a log or the recorder's events also empties it, so the order of waits and takes matters.
constexpr int kContact = 5;
constexpr int kGroup = 3;

// A menu or page list the caller has already begun: the account appends.
MenuItems StartedMenu()
{
    // Starting with one item makes appending visible: a successful request leaves 2 items, a
    // refused one leaves 1, and a list that was replaced would not give 2.
    MenuItems items;
    items.Append(CMenuItemInfo(CMenuItemInfo::Item, CJuxString(u"own item")));
    return items;
}

// One row per request event. The name doubles as the event name in the account's log line, so it
// has to match the manager's spelling exactly.
struct RequestCase {
    const char* name;
    // Selects the check: true expects the log line as soon as the call returns, false expects it
    // only after the gate has been opened.
    bool sync;
    const char* args;  // as the account logged them
    int result;        // bool requests: 1 true, 0 false
    // The result for a number that has no account: 0 (false) for the bool requests, -2 for the int
    // requests.
    int unknownResult;
    // Runs with known and unknown accounts alike, so the expectations inside branch on the result
    // instead of assuming success.
    std::function<int(CProtocolsManager&, int account)> call;
};

// Order matters in one place: "Set status" leaves 11 in the account, and the later "Get status"
// row expects to read that 11 back.
const RequestCase kRequests[] = {
    {"Get images", true, "(rec,-)", 1, 0,
     [](CProtocolsManager& m, int a) {
         CJuxArray<int> images;
         // The list begins with one image and the account appends 101, so success gives 2 entries
         // and an unknown account leaves 1.
         images.Append(1);
         bool ok = m.GetImages(a, &images);
         EXPECT_EQ(images.Count(), ok ? 2 : 1);
         return int{ok};
     }},
    {"Get contact status info", true, "(5,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         ContactStatus status;
         bool ok = m.GetContactStatusInfo(a, kContact, &status);
         // The plug-in has no stored status for contact 5, so it echoes the contact's id as the
         // status: 5 on success, and the initial 0 otherwise.
         EXPECT_EQ(status.status, ok ? kContact : 0);
         return int{ok};
     }},
    {"Init root menu", true, "(-,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         MenuItems items = StartedMenu();
         bool ok = m.InitRootMenu(a, &items);
         EXPECT_EQ(items.Count(), ok ? 2 : 1);
         return int{ok};
     }},
    {"Init group menu", true, "(3,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         MenuItems items = StartedMenu();
         bool ok = m.InitGroupMenu(a, kGroup, &items);
         EXPECT_EQ(items.Count(), ok ? 2 : 1);
         return int{ok};
     }},
    {"Init contact menu", true, "(5,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         MenuItems items = StartedMenu();
         return int{m.InitContactMenu(a, kContact, &items)};
     }},
    {"Init message window menu", true, "(5,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         MenuItems items = StartedMenu();
         return int{m.InitMessageWindowMenu(a, kContact, &items)};
     }},
    {"Init find menu", true, "(rec,rec)", 1, 0,
     [](CProtocolsManager& m, int a) {
         // Begins empty, unlike the other menus, so the account's item is at index 0 and its text,
         // the event name, can be checked.
         MenuItems items;
         SearchResultInfo selected;
         bool ok = m.InitFindMenu(a, &selected, &items);
         EXPECT_EQ(items.Count(), ok ? 1 : 0);
         if (ok) {
             EXPECT_EQ(Utf8(items[0].text), "Init find menu");
         }
         return int{ok};
     }},
    {"Create group", false, "(Friends,-)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.CreateGroup(a, CJuxString(u"Friends"))}; }},
    {"Rename group", true, "(3,Work)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.RenameGroup(a, kGroup, CJuxString(u"Work"))}; }},
    {"Delete group", false, "(3,-)", 1, 0, [](CProtocolsManager& m, int a) { return int{m.DeleteGroup(a, kGroup)}; }},
    {"Rename contact", false, "(5,Bob)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.RenameContact(a, kContact, CJuxString(u"Bob"))}; }},
    {"Move contact", false, "(5,3)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.MoveContact(a, kContact, kGroup)}; }},
    {"Delete contact", false, "(5,-)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.DeleteContact(a, kContact)}; }},
    {"Contact added to not in list", false, "(5,-)", 1, 0,
     [](CProtocolsManager& m, int a) { return int{m.ContactAddedToNotInList(a, kContact)}; }},
    {"Send message", false, "(hello,-)", 1, 0,
     [](CProtocolsManager& m, int a) {
         MessageRecord message;
         message.contact = kContact;
         message.text = CJuxString(u"hello");
         // The last argument makes the send silent, so no "Message sent" event is fired for this
         // row.
         return int{m.SendMessage(a, message, true)};
     }},
    {"Get account details dlg info", true, "(rec,-)", 7, -2,
     [](CProtocolsManager& m, int a) {
         Pages pages;
         int result = m.GetAccountDetailsDlgInfo(a, &pages);
         // The plug-in answers 7 to the page requests and appends one page; with the unknown
         // result -2 the list has to stay empty.
         EXPECT_EQ(pages.Count(), result == 7 ? 1 : 0);
         return result;
     }},
    {"Get contact details dlg info", true, "(5,rec)", 7, -2,
     [](CProtocolsManager& m, int a) {
         Pages pages;
         return m.GetContactDetailsDlgInfo(a, kContact, &pages);
     }},
    {"Search", true, "(2,-)", 42, -2, [](CProtocolsManager& m, int a) { return m.Search(a, 2); }},
    {"Get find user dlg info", true, "(-,rec)", 7, -2,
     [](CProtocolsManager& m, int a) {
         Pages pages;
         return m.GetFindUserDlgInfo(a, &pages);
     }},
    {"Get options dlg info", true, "(rec,-)", 7, -2,
     [](CProtocolsManager& m, int a) {
         Pages pages;
         int result = m.GetOptionsDlgInfo(a, &pages);
         EXPECT_EQ(pages.Count(), result == 7 ? 1 : 0);
         if (pages.Count()) {
             EXPECT_EQ(Utf8(pages[0].title), "Get options dlg info");
         }
         return result;
     }},
    {"Set status", false, "(11,-)", 1, -2, [](CProtocolsManager& m, int a) { return m.SetStatus(a, 11); }},
    {"Get status", true, "(-,-)", 0, -2,
     [](CProtocolsManager& m, int a) {
         // A start value that no answer here produces, so an unknown account can be seen to leave
         // the variable untouched.
         int status = -7;
         int result = m.GetStatus(a, &status);
         EXPECT_EQ(status, result == 0 ? 11 : -7);  // after "Set status" 11
         return result;
     }},
    {"Get status info", true, "(12,rec)", 0, -2,
     [](CProtocolsManager& m, int a) {
         AccountStatusInfo info;
         int result = m.GetStatusInfo(a, 12, &info);
         if (result == 0) {
             EXPECT_EQ(info.status, 12);
             EXPECT_EQ(info.images.Count(), 1);
             // EXPECT does not stop the test, so the count is checked again before indexing. The
             // plug-in adds image 200 + status, here 200 + 12 = 212.
             EXPECT_EQ(info.images.Count() ? info.images[0] : 0, 212);
         }
         return result;
     }},
    {"Get status menu info", true, "(rec,-)", 0, -2,
     [](CProtocolsManager& m, int a) {
         MenuItems items = StartedMenu();
         int result = m.GetStatusMenuInfo(a, &items);
         EXPECT_EQ(items.Count(), result == 0 ? 2 : 1);
         return result;
     }},
};

class RequestsTest : public ProtocolsFixture {
protected:
    int StartWithAccount()
    {
        Start();
        int account = manager->AddAccount(AlphaGuid);
        // "Lang change" with an empty text is the line that ends the account's start-up here.
        // Waiting for it also drains what was logged before, so the tests can compare the log from
        // an empty start.
        EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " Lang change(,-)"));
        EXPECT_TRUE(recorder->WaitFor("Added"));
        // Drops the events caused by adding the account, so later checks see what the test itself
        // triggers.
        recorder->Take();
        return account;
    }
};

// Synchronous requests are checked by reading the log straight after the call. Posted ones are
// held behind the gate, which shows that the call returned before the account had seen the
// request.
TEST_F(RequestsTest, EachRequestReachesTheAccountAsItsEvent)
{
    int account = StartWithAccount();
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.name);
        // Builds the line as the plug-in writes it, for example "1 Move contact(5,3)" for account
        // 1.
        std::string line = std::to_string(account) + " " + c.name + c.args;
        if (c.sync) {
            // Answered before the call returns.
            EXPECT_EQ(c.call(*manager, account), c.result);
            // Compares the whole log rather than searching it, so a duplicate or extra request
            // fails as well.
            EXPECT_EQ(alpha.TakeLog(), line + "\n");
        } else {
            // Queued behind the closed gate: the call returns at once.
            alpha.Gate(true);
            EXPECT_EQ(c.call(*manager, account), c.result);
            // The gate event itself is not logged, so an empty log means the request is still
            // waiting in the queue.
            EXPECT_EQ(alpha.TakeLog(), "");
            alpha.Gate(false);
            EXPECT_TRUE(alpha.WaitForLine(line));
        }
    }
}

TEST_F(RequestsTest, UnknownAccountsGetTheFailureAndNothingIsSent)
{
    int account = StartWithAccount();
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(c.name);
        // One account was added, so the next number belongs to none.
        EXPECT_EQ(c.call(*manager, account + 1), c.unknownResult);
    }
    EXPECT_EQ(alpha.TakeLog(), "");
}

TEST_F(RequestsTest, BoolRequestsAreTrueOnlyWhenTheAccountAnswersZero)
{
    int account = StartWithAccount();
    // Makes the plug-in answer its bool requests with 1. The manager maps 0 to true and another
    // result to false, so these calls have to return false although the account was reached.
    alpha.Set("fail", 1);
    CJuxArray<int> images;
    EXPECT_FALSE(manager->GetImages(account, &images));
    EXPECT_FALSE(manager->RenameGroup(account, kGroup, CJuxString(u"x")));
    MenuItems items;
    EXPECT_FALSE(manager->InitRootMenu(account, &items));
}

TEST_F(RequestsTest, AnAccountWithoutAQueueAnswersTheUnknownIdResult)
{
    // The first account gets the library loaded; without that, setting the flag below would fail.
    StartWithAccount();
    alpha.Set("bogus", 1);
    int account = manager->AddAccount(AlphaGuid);  // its handle names no queue
    ASSERT_NE(account, 0);
    CJuxArray<int> images;
    EXPECT_FALSE(manager->GetImages(account, &images));
    EXPECT_EQ(images.Count(), 0);
    int status = 5;
    // The account number is known, so the call itself reports 0. The -2 for the missing queue
    // arrives as the status value instead.
    EXPECT_EQ(manager->GetStatus(account, &status), 0);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(manager->Search(account, 1), -2);
    EXPECT_EQ(manager->GetAccountName(account, false).GetLength(), 0);
}

TEST_F(RequestsTest, MessageSentIsFiredUnlessSilentAfterTheRequest)
{
    int account = StartWithAccount();
    recorder->Take();
    MessageRecord message;
    message.text = CJuxString(u"hi");
    EXPECT_TRUE(manager->SendMessage(account, message, false));
    ASSERT_TRUE(recorder->WaitFor("Message sent"));
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " Send message(hi,-)"));
    // The event's first argument is the account number. Taking the events here also empties the
    // recorder for the silent half below.
    EXPECT_EQ(recorder->Take()[0].first, account);

    EXPECT_TRUE(manager->SendMessage(account, message, true));
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " Send message(hi,-)"));
    // An event that should not come cannot be waited for, so a short pause gives a wrong one time
    // to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(recorder->Take().empty());
}

// Number 0 stands for the accounts as a whole. The manager answers such queries itself, and the
// empty log at the end shows that the account was not asked.
TEST_F(RequestsTest, AccountZeroIsAnsweredByTheManager)
{
    StartWithAccount();
    int status = -1;
    EXPECT_EQ(manager->GetStatus(0, &status), 0);
    EXPECT_EQ(status, 0);

    AccountStatusInfo info;
    EXPECT_EQ(manager->GetStatusInfo(0, Protocols::StatusDoNotDisturb, &info), 0);
    EXPECT_EQ(info.status, 14);
    EXPECT_EQ(Utf8(info.text), "Do not Disturb");
    ASSERT_EQ(info.images.Count(), 1);
    EXPECT_EQ(info.images[0], 5);
    // An unknown status also returns 0, and the record still reads 14 as after the previous call.
    EXPECT_EQ(manager->GetStatusInfo(0, 99, &info), 0);
    EXPECT_EQ(info.status, 14);

    // One list is passed to four requests; its count of 0 afterwards shows that none of them added
    // a page.
    Pages pages;
    EXPECT_EQ(manager->GetOptionsDlgInfo(0, &pages), 0);
    EXPECT_EQ(manager->GetAccountDetailsDlgInfo(0, &pages), 0);
    EXPECT_EQ(manager->GetContactDetailsDlgInfo(0, kContact, &pages), 0);
    EXPECT_EQ(manager->GetFindUserDlgInfo(0, &pages), 0);
    EXPECT_EQ(manager->Search(0, 1), 0);
    EXPECT_EQ(pages.Count(), 0);
    CJuxArray<int> images;
    EXPECT_FALSE(manager->GetImages(0, &images));
    EXPECT_FALSE(manager->CreateGroup(0, CJuxString(u"g")));
    EXPECT_EQ(alpha.TakeLog(), "");
}

TEST_F(RequestsTest, SummaryStatusMenu)
{
    StartWithAccount();
    MenuItems menu;
    ASSERT_EQ(manager->GetStatusMenuInfo(0, &menu), 0);
    std::vector<std::string> texts;
    // Counts the ticked entries: exactly one is expected, and its param has to be 0, the summary
    // status while the account is offline.
    int checked = 0;
    for (int i = 0; i < menu.Count(); ++i) {
        const CMenuItemInfo& item = menu[i];
        texts.push_back(item.type == CMenuItemInfo::Separator ? "-" : Utf8(item.text));
        if (item.type == CMenuItemInfo::Item) {
            EXPECT_NE(item.GetCallback(), nullptr);
            EXPECT_EQ(item.icons.Count(), 1);
            checked += item.checked ? 1 : 0;
            if (item.checked) {
                EXPECT_EQ(item.param, 0);
            }
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Free for Chat", "Evil", "Depression", "@ Home", "@ Work", "-",
                                               "Lunch", "Away", "Not Available", "Occupied", "Do not Disturb", "-",
                                               "Online", "Invisible", "Invisible for All", "-", "Offline"}));
    EXPECT_EQ(checked, 1);

    // The items' callback sets the status of all accounts.
    menu[7].GetCallback()(0, menu[7].param);  // Away
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(manager->GetAccountNo(0)) + " Set status(11,-)"));
}

// Brings both accounts to status 2, sets the second back to 0, and then sends 11 to all; only the
// account that is still connected may receive it.
TEST_F(RequestsTest, SetStatusOfAllChangesOnlyConnectedAccountsWhenAnyIs)
{
    int online = StartWithAccount();
    int offline = manager->AddAccount(BetaGuid);
    EXPECT_TRUE(beta.WaitForLine(std::to_string(offline) + " Lang change(,-)"));

    // All offline: every account is asked to connect.
    manager->SetStatus(0, 2);
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(online) + " Set status(2,-)"));
    EXPECT_TRUE(beta.WaitForLine(std::to_string(offline) + " Set status(2,-)"));
    manager->SetStatus(offline, 0);
    EXPECT_TRUE(beta.WaitForLine(std::to_string(offline) + " Set status(0,-)"));

    manager->SetStatus(0, 11);
    std::string log;
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(online) + " Set status(11,-)"));
    // The first account already has its request, so a wrongly sent one to the second should show
    // up within this pause. Its earlier lines were drained by the waits above.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = beta.TakeLog();
    EXPECT_EQ(log.find("Set status"), std::string::npos) << log;
}

TEST_F(RequestsTest, ConnectTimeOfAnAccountThatNeverConnectedIsTheEpoch)
{
    int account = StartWithAccount();
    CTime time;
    manager->GetConnectTime(account, time);
    EXPECT_EQ(time.GetUnixTime(), 0u);
}

TEST_F(RequestsTest, LateAnswerWritesIntoTheArgumentNotTheCallersRecord)
{
    int account = StartWithAccount();
    // Longer than the manager waits for an answer, so the call gives up while the account is still
    // sleeping.
    alpha.Set("delay", 5300);
    {
        AccountStatusInfo info;
        info.status = 77;
        EXPECT_EQ(manager->GetStatusInfo(account, 3, &info), Protocols::RequestTimedOut);
        // The account later writes status 3 and image 203, so a record still holding 77 and no
        // images shows that nothing was copied back after the time-out.
        EXPECT_EQ(info.status, 77);
        EXPECT_EQ(info.images.Count(), 0);
    }  // the caller's record is gone before the account answers
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " answered", nullptr, 3000));
    // The delay is a global of the plug-in, so it is set back for requests that come later.
    alpha.Set("delay", 0);
}

TEST_F(RequestsTest, LateFindMenuAnswerReadsItsOwnCopyOfTheSearchResult)
{
    int account = StartWithAccount();
    alpha.Set("delay", 5300);
    {
        // Lives on the heap so that leaving the block really frees it. The account can then log
        // "zoe" only by reading a copy that the request kept.
        auto selected = std::make_unique<SearchResultInfo>();
        selected->contact = 0x80000001;
        selected->nickname = CJuxString(u"zoe");
        MenuItems items;
        EXPECT_FALSE(manager->InitFindMenu(account, selected.get(), &items));
    }  // the caller's result is freed before the account reads it
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " answered zoe", nullptr, 3000));
    alpha.Set("delay", 0);
}

}  // namespace
