// Jabber accounts against a real ejabberd started by this program: every
// way to log in, and the ways a login fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CContactList.h"
#include "ContactListRef.h"
#include "EjabberdServer.h"
#include "JabberAccount.h"
#include "JabberHarness.h"

namespace {

// The server is static and shared by the whole suite because starting it is slow, while each test
// gets a fresh harness with its own accounts. Users registered on the server therefore outlive a
// single test.
class EjabberdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new EjabberdServer();
        std::string error;
        started = server->Start(&error);
        if (!started) {
            // A failure is only noted here; SetUp then reports it for each test.
            startError = error;
            return;
        }
        // The certificate is signed by a CA made for this run, so its file is named in the
        // environment before an account connects.
        setenv("JUX_TLS_CA_FILE", server->CaFile().c_str(), 1);
        started = server->Register("alice", "localhost", "wonder land") &&
                  server->Register("bob", "plain.localhost", "b0b");
        if (!started)
            startError = "could not register the users";
    }
    static void TearDownTestSuite()
    {
        // Deleting the server also stops it, through its destructor, and that clears the folder of
        // a failed start as well.
        delete server;
        server = nullptr;
    }
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
    // server that is not there.
    void SetUp() override { ASSERT_TRUE(started) << startError; }

    // Fills in the common case, without TLS or compression; tests change single fields before
    // adding the account.
    JabberHarness::Login Alice()
    {
        JabberHarness::Login login;
        login.user = "alice";
        login.password = "wonder land";
        login.port = server->Port();
        login.compression = false;
        return login;
    }

    // Online, then offline on request; the statuses reported on the way.
    void LogInAndOut(int account)
    {
        harness.SetStatus(account, 2);
        // A failed assertion here leaves only this helper, not the calling test, but it still
        // marks the test as failed.
        ASSERT_TRUE(harness.WaitForStatus(account, 2)) << ::testing::PrintToString(harness.Warnings());
        harness.SetStatus(account, 0);
        ASSERT_TRUE(harness.WaitForStatus(account, 0));
        // The full sequence is compared, so a repeated or extra status fails too: 1 while logging
        // in, then the requested 2, then 0.
        EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 2, 0}));
    }

    static EjabberdServer* server;
    static bool started;
    static std::string startError;
    JabberHarness harness;
};

EjabberdServer* EjabberdTest::server = nullptr;
bool EjabberdTest::started = false;
std::string EjabberdTest::startError;

TEST_F(EjabberdTest, DigestMd5LoginBindsTheResourceAndStartsTheSession)
{
    JabberHarness::Login login = Alice();
    login.resource = "pocket";
    int account = harness.AddAccount(login);
    // Asks for 5 where other tests ask for 2, which shows that the requested status is the one
    // reported after login.
    harness.SetStatus(account, 5);
    ASSERT_TRUE(harness.WaitForStatus(account, 5)) << ::testing::PrintToString(harness.Warnings());
    JabberAccount* live = harness.Account(account);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->BoundJid(), u"alice@localhost/pocket");
    EXPECT_FALSE(live->IsCompressed());
    // The bound JID is the client's view; the server's own list of sessions confirms that the
    // resource was really taken.
    std::string sessions;
    ASSERT_TRUE(server->Control("connected_users", &sessions));
    EXPECT_NE(sessions.find("alice@localhost/pocket"), std::string::npos);
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 5, 0}));
    EXPECT_TRUE(harness.Warnings().empty());
}

TEST_F(EjabberdTest, CompressedStreamCarriesTheLoginAndLaterStanzas)
{
    JabberHarness::Login login = Alice();
    login.compression = true;
    int account = harness.AddAccount(login);
    harness.SetStatus(account, 2);
    ASSERT_TRUE(harness.WaitForStatus(account, 2)) << ::testing::PrintToString(harness.Warnings());
    EXPECT_TRUE(harness.Account(account)->IsCompressed());
    // A status change while online goes out compressed and the server takes it.
    harness.SetStatus(account, 11);
    ASSERT_TRUE(harness.WaitForStatus(account, 11));
    // The wait above ends with the local report of the new status. The pause gives the server time
    // to receive and process the presence before it is asked.
    usleep(300000);
    std::string info;
    server->Control("get_presence alice localhost", &info);
    EXPECT_NE(info.find("away"), std::string::npos) << info;
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
}

TEST_F(EjabberdTest, PlainOnlyWhenTheAccountAllowsItWithoutSsl)
{
    JabberHarness::Login login;
    login.user = "bob";
    login.password = "b0b";
    login.server = "plain.localhost";
    login.port = server->Port();
    login.compression = false;
    // The account leaves allowPlain at its default, and its host offers nothing but PLAIN, so the
    // login must stop with a warning instead of sending the password in clear.
    int refused = harness.AddAccount(login);
    harness.SetStatus(refused, 2);
    ASSERT_TRUE(harness.WaitForStatus(refused, 0));
    EXPECT_TRUE(harness.WaitForWarning("in clear"));

    // The same login goes into a second account, so the permission is the only difference between
    // refusal and success.
    login.allowPlain = true;
    LogInAndOut(harness.AddAccount(login));
}

TEST_F(EjabberdTest, DirectTlsChecksTheServersName)
{
    JabberHarness::Login login = Alice();
    login.ssl = true;
    // The host to connect to is set by name because it has to match the name in the certificate.
    login.host = "localhost";
    login.port = server->TlsPort();
    login.compression = true;
    LogInAndOut(harness.AddAccount(login));

    // The certificate names localhost, not the address.
    login.host = "127.0.0.1";
    int wrongName = harness.AddAccount(login);
    harness.SetStatus(wrongName, 2);
    ASSERT_TRUE(harness.WaitForStatus(wrongName, 0));
    // Status 2 never appears: the login fails before the account gets online. The first half of
    // the test used the same port and CA, so only the name can be the cause.
    EXPECT_EQ(harness.Statuses(wrongName), (std::vector<int>{1, 0}));
    EXPECT_TRUE(harness.WaitForWarning("Could not connect"));
}

TEST_F(EjabberdTest, WrongPasswordEndsOfflineWithAWarning)
{
    JabberHarness::Login login = Alice();
    // The user exists on the server, so the refusal comes from the password alone.
    login.password = "wrong";
    int account = harness.AddAccount(login);
    harness.SetStatus(account, 2);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 0}));
    EXPECT_TRUE(harness.WaitForWarning("Wrong user name or password"));
}

TEST_F(EjabberdTest, ServerEndingTheSessionTakesTheAccountOffline)
{
    JabberHarness::Login login = Alice();
    // A resource of its own lets the kick command below name exactly this session.
    login.resource = "kicked";
    login.compression = true;
    int account = harness.AddAccount(login);
    harness.SetStatus(account, 2);
    ASSERT_TRUE(harness.WaitForStatus(account, 2));
    ASSERT_TRUE(server->Control("kick_session alice localhost kicked bye"));
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    // The account was fully online before the kick, so 2 must stand between the login and the
    // final 0.
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(harness.Warnings().empty());
}

// The account's part of the contact list: "[group]" for a group, then
// "group/JID" for each member ("/JID" outside every group), in list order.
std::vector<std::string> ListOf(JabberHarness& harness, int account)
{
    // A row without a contact is a group heading. A contact in group Buddies gives
    // "Buddies/f1@localhost", and one with group 0 gives "/stranger@elsewhere".
    CJuxArray<ContactListRef> items;
    harness.List().GetAccountItems(static_cast<unsigned>(account), items);
    auto name = [&](int id) {
        CJuxString text;
        harness.List().GetString(id, CJuxString(u"Account name"), text);
        return Utf8Of(text);
    };
    std::vector<std::string> out;
    for (int i = 0; i < items.Count(); ++i) {
        if (!items[i].contact)
            out.push_back("[" + name(items[i].group) + "]");
        else
            out.push_back((items[i].group ? name(items[i].group) : "") + "/" + name(items[i].contact));
    }
    return out;
}

// Polls up to 400 times at 25 ms, about 10 seconds, and compares the entire list, so leftover rows
// and a wrong order keep it waiting as much as missing ones.
bool WaitForList(JabberHarness& harness, int account, const std::vector<std::string>& expected)
{
    for (int i = 0; i < 400; ++i) {
        if (ListOf(harness, account) == expected)
            return true;
        usleep(25000);
    }
    return false;
}

TEST_F(EjabberdTest, RosterFillsTheContactListAndFollowsPushes)
{
    ASSERT_TRUE(server->Register("dave", "localhost", "d4ve"));
    // One item has a group and a subscription in both directions; the next has an empty group,
    // which is expected to show up under General.
    ASSERT_TRUE(server->Control("add_rosteritem dave localhost f1 localhost 'Friend One' Buddies both"));
    ASSERT_TRUE(server->Control("add_rosteritem dave localhost f2 localhost 'Friend Two' '' to"));
    JabberHarness::Login login = Alice();
    login.user = "dave";
    login.password = "d4ve";
    int account = harness.AddAccount(login);
    CContactList& list = harness.List();
    // What the list held from before: the group Buddies (kept with its id), a
    // group no roster item names, and a stranger outside every group.
    int buddies = 0;
    // Tries up to 200 times, 10 ms apart, until AddGroup returns a nonzero id; the assertion below
    // catches running out of tries.
    for (int i = 0; i < 200 && !(buddies = list.AddGroup(static_cast<unsigned>(account))); ++i)
        usleep(10000);
    ASSERT_GT(buddies, 0);
    // Both texts are set because they are read in different places: ListOf uses the account name,
    // the harness's event lines use the alias.
    auto set = [&](int id, const char16_t* name) {
        list.SetString(id, CJuxString(u"Account name"), CJuxString(name));
        list.SetString(id, CJuxString(u"CL Alias"), CJuxString(name));
    };
    set(buddies, u"Buddies");
    int old = list.AddGroup(static_cast<unsigned>(account));
    set(old, u"Old");
    set(list.AddContact(static_cast<unsigned>(account), old), u"gone@localhost");
    set(list.AddContact(static_cast<unsigned>(account), 0), u"stranger@elsewhere");
    // Fixes the starting point, so the changes checked after login can only come from the roster.
    ASSERT_EQ(ListOf(harness, account), (std::vector<std::string>{"[Buddies]", "[Old]", "Old/gone@localhost",
                                                                  "/stranger@elsewhere"}));

    harness.SetStatus(account, 2);
    ASSERT_TRUE(harness.WaitForStatus(account, 2)) << ::testing::PrintToString(harness.Warnings());
    // Old and its member are gone because the roster does not name them, while the stranger
    // outside every group stays. General is new and holds the item without a group.
    EXPECT_TRUE(WaitForList(harness, account, {"[Buddies]", "Buddies/f1@localhost", "[General]",
                                               "General/f2@localhost", "/stranger@elsewhere"}))
        << ::testing::PrintToString(ListOf(harness, account));
    CJuxArray<ContactListRef> items;
    list.GetAccountItems(static_cast<unsigned>(account), items);
    // The name alone would also match a group deleted and made again; the id shows that the
    // existing one was reused.
    EXPECT_EQ(items[0].group, buddies);
    // Row 1 is f1, directly below its group, and its roster subscription "both" is stored as 3.
    unsigned char subscription = 0;
    ASSERT_TRUE(list.GetByte(items[1].contact, CJuxString(u"Subscription"), subscription));
    EXPECT_EQ(subscription, 3);

    // Pushes while online: a new item, and a removed one.
    ASSERT_TRUE(server->Control("add_rosteritem dave localhost f3 localhost F3 Buddies from"));
    // The item removed is the one that came with the first roster. Its group must survive, since
    // f3 has just joined it.
    ASSERT_TRUE(server->Control("delete_rosteritem dave localhost f1 localhost"));
    EXPECT_TRUE(WaitForList(harness, account, {"[Buddies]", "Buddies/f3@localhost", "[General]",
                                               "General/f2@localhost", "/stranger@elsewhere"}))
        << ::testing::PrintToString(ListOf(harness, account));
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
}

}  // namespace
