// The service with the real protocols manager and a test plug-in: account
// names and "Added" come from real accounts, and the anti-spam texts reach
// the account as a queued "Send message".
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AntiSpam.h"
#include "CContactList.h"
#include "CEventsQueue.h"
#include "ProtocolsTestSupport.h"

using namespace ProtocolsTest;

namespace {

// Runs each test on a real protocols manager, the service and a plug-in, with settings in a
// temporary folder of the test's own. The services manager and the settings store live through the
// whole test, while Start and Stop rebuild the service and the protocols manager over them, which
// is how a test imitates a restart.
class ContactListPluginsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/jux_cl_plugins_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        m_settingsPath = m_folder + "/settings.jux";
        services = std::make_unique<Services::CServicesManager>();
        settings = std::make_unique<CSettingsManager>(*services, CJuxString(m_settingsPath.c_str(), 65001));
        Start();
    }

    void TearDown() override
    {
        // The service saves while it is destroyed, so it has to go before the settings store; the
        // folder is removed once nothing uses it.
        Stop();
        settings.reset();
        services.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The start-up order: the service before the manager, then "Loaded".
    void Start()
    {
        list = std::make_unique<CContactList>(services.get());
        manager = std::make_unique<CProtocolsManager>(services.get());
        services->SendLoaded();
    }

    // The shut-down order: the service saves while the accounts still answer.
    void Stop()
    {
        list.reset();
        manager.reset();
    }

    // Polls until GetAccountItems succeeds, because the service takes up a new account on its own
    // thread, some time after AddAccount returns.
    bool Known(int account)
    {
        return WaitUntil([&] {
            CJuxArray<ContactListRef> items;
            return list->GetAccountItems(static_cast<unsigned>(account), items);
        });
    }

    std::unique_ptr<Services::CServicesManager> services;
    std::unique_ptr<CSettingsManager> settings;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<CProtocolsManager> manager;
    // As a member it exists before SetUp makes the manager and until TearDown has ended, so the
    // plug-in is there for each Start within a test.
    Plugin alpha{"Alpha"};

private:
    std::string m_folder;
    std::string m_settingsPath;
};

TEST_F(ContactListPluginsTest, AntiSpamTextsQueueBehindABusyAccount)
{
    int account = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(alpha.WaitForLine(std::to_string(account) + " Lang change(,-)"));
    ASSERT_TRUE(Known(account));
    int stranger = list->FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"stranger"));
    SetAntiSpamEnabled(true);
    SetAntiSpamText(0, CJuxString(u"What is 2+2?"));

    // From here the account handles nothing until the gate opens, so a send that waited for it
    // would be stuck for the time-out.
    alpha.Gate(true);
    MessageRecord message;
    message.text = CJuxString(u"hi");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(list->CheckAntiSpam(stranger, message));
    // Waiting for the gated account would take the whole send time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CEventsQueue::SendTimeoutMs / 2))
        << "never waits for the account";
    // The empty log shows that the text is still queued; the same text turns up once the gate is
    // open.
    EXPECT_EQ(alpha.TakeLog(), "");
    alpha.Gate(false);
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(account) + " Send message(What is 2+2?,-)"));
}

TEST_F(ContactListPluginsTest, ListComesBackForTheSameAccountAfterARestart)
{
    int account = manager->AddAccount(AlphaGuid);
    ASSERT_TRUE(Known(account));
    unsigned number = static_cast<unsigned>(account);
    int group = list->AddGroup(number);
    list->SetString(group, CJuxString(u"CL Alias"), CJuxString(u"Friends"));
    list->SetString(list->AddContact(number, group), CJuxString(u"CL Alias"), CJuxString(u"Ann"));
    // Destroying the service writes its list, and the settings store outlives it, so the saved
    // value can be read here directly.
    Stop();

    CPropertyBag saved;
    int size = 0;
    ASSERT_TRUE(settings->ReadSize(ContactListGuid, CJuxString(u"CL data"), &size));
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    ASSERT_TRUE(settings->ReadBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &length));
    saved.Parse(bytes.data(), length);
    ASSERT_EQ(saved.GetCount(), 1u);
    // The list is filed under the protocol's GUID text followed by the account name, not under the
    // account number.
    EXPECT_EQ(Utf8(saved.GetAt(0)->GetName()), Utf8(AlphaGuid.GetString()) + "Test account");

    Start();  // the manager re-creates the saved account
    ASSERT_EQ(manager->GetAccountCount(), 1);
    int again = manager->GetAccountNo(0);
    // Two items are the group and its contact. Loading follows the account's own report, so the
    // test has to poll for them.
    ASSERT_TRUE(WaitUntil([&] {
        CJuxArray<ContactListRef> items;
        return list->GetAccountItems(static_cast<unsigned>(again), items) && items.Count() == 2;
    }));
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(static_cast<unsigned>(again), items);
    CJuxString alias;
    // A group's own entry comes before its members, so Friends is item 0 and Ann is item 1.
    EXPECT_TRUE(list->GetString(items[1].contact, CJuxString(u"CL Alias"), alias));
    EXPECT_EQ(Utf8(alias), "Ann");
}

}  // namespace
