// Accounts: numbering, creation and deletion through the plug-ins, the
// account settings and "Accounts data" across restarts.
#include <algorithm>
#include <filesystem>
#include <thread>

#include "CPropertyBag.h"
#include "ProtocolsTestSupport.h"

using namespace ProtocolsTest;

namespace {

// Drives a real manager with test plug-ins and checks both its answers and what it leaves in the
// settings store. Tests create accounts, wait on the plug-in log or the event recorder, then read
// the saved bag back, often after a restart. Deletion finishes in the background, so its effects
// are polled for and not read at once. Numbers start again at kFirst after a restart, so accounts
// are told apart by an "Index" setting that the tests store themselves.
constexpr int kFirst = 0x10000001;

// Adds two readers to the fixture: one for the stored item names, one for the "Index" marker that
// identifies an account after renumbering.
class AccountsTest : public ProtocolsFixture {
protected:
    // The item names of the saved "Accounts data", in stored order.
    std::vector<std::string> SavedNames()
    {
        int size = 0;
        std::vector<std::string> names;
        if (!settings->ReadSize(ProtocolsGuid, CJuxString(u"Accounts data"), &size))
            return names;
        // The spare byte keeps the buffer non-empty even when the stored size is 0.
        std::vector<unsigned char> bytes(static_cast<size_t>(size) + 1);
        unsigned length = static_cast<unsigned>(bytes.size());
        settings->ReadBinary(ProtocolsGuid, CJuxString(u"Accounts data"), bytes.data(), &length);
        CPropertyBag bag;
        bag.Parse(bytes.data(), length);
        // GetAt gives null past the last item, which ends the loop.
        for (unsigned i = 0; const CPropertyItem* item = bag.GetAt(i); ++i)
            names.push_back(Utf8(item->GetName()));
        return names;
    }

    int Index(int accountNo)
    {
        // A failed read leaves the value alone, so -1 means that the account or its "Index" is
        // missing.
        int value = -1;
        manager->GetAccountDword(accountNo, CJuxString(u"Index"), &value);
        return value;
    }
};

TEST_F(AccountsTest, NumbersFromTheBaseAndNeverReusesThem)
{
    ProtocolsManagerHooks hooks;
    // This text must turn up as the argument of "Lang change" in the plug-in's log below.
    hooks.getLanguage = [] { return CJuxString(u"Czech"); };
    CProtocolsManager& protocols = Start(hooks);
    EXPECT_EQ(protocols.AddAccount(PluginGuid(0x01)), 0);  // not installed
    EXPECT_EQ(protocols.AddAccount(PluginGuid(0x50)), 0);  // lacks an export, so not registered
    int first = protocols.AddAccount(AlphaGuid);
    int second = protocols.AddAccount(BetaGuid);
    EXPECT_EQ(first, kFirst);
    EXPECT_EQ(second, kFirst + 1);

    // A new account hears "Create" and then "Lang change"; the rest learn of it by "Added".
    std::string log;
    EXPECT_TRUE(alpha.WaitForLine(std::to_string(first) + " Lang change(Czech,-)", &log));
    // Comparing the whole log, not just its last line, proves the order and that nothing else was
    // sent.
    EXPECT_EQ(log, std::to_string(first) + " Create(-,-)\n" + std::to_string(first) + " Lang change(Czech,-)\n");
    ASSERT_TRUE(recorder->WaitFor("Added", 2));

    protocols.DeleteAccount(first);
    // DeleteAccount returns before the account is gone, so the count is polled.
    ASSERT_TRUE(WaitUntil([&] { return protocols.GetAccountCount() == 1; }));
    // The deleted number is not filled again: with 0x10000001 and 0x10000002 handed out, the next
    // is 0x10000003.
    EXPECT_EQ(protocols.AddAccount(AlphaGuid), kFirst + 2);
    // Positions close up after a deletion while numbers stay: the second account moves to index 0
    // and keeps its number.
    EXPECT_EQ(protocols.GetAccountNo(0), second);
    EXPECT_EQ(protocols.GetAccountNo(1), kFirst + 2);
    // An index past either end gives 0, which is also what a failed AddAccount returns.
    EXPECT_EQ(protocols.GetAccountNo(2), 0);
    EXPECT_EQ(protocols.GetAccountNo(-1), 0);
}

TEST_F(AccountsTest, DeletionTellsTheOthersFirstThenDestroysTheAccount)
{
    CProtocolsManager& protocols = Start();
    int account = protocols.AddAccount(AlphaGuid);
    ASSERT_TRUE(recorder->WaitFor("Added"));
    // Drops the traces of creation, so that the first event seen below belongs to the deletion.
    alpha.TakeLog();
    recorder->Take();

    protocols.DeleteAccount(account);
    ASSERT_TRUE(alpha.WaitForLine(std::to_string(account) + " Destroy(-,-)"));
    ASSERT_TRUE(WaitUntil([&] { return protocols.GetAccountCount() == 0; }));
    std::vector<SeenEvent> seen = recorder->Take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].name, "Deleted");
    EXPECT_EQ(seen[0].first, account);
    // The count drops when the account is taken out; its plug-in destroys it after.
    EXPECT_TRUE(WaitUntil([&] { return alpha.Get("destroyed") == 1; }));
    EXPECT_EQ(alpha.Get("accounts"), 0);

    // An unknown number is announced all the same and changes nothing.
    protocols.DeleteAccount(0x7777);
    ASSERT_TRUE(recorder->WaitFor("Deleted"));
    EXPECT_EQ(recorder->Take()[0].first, 0x7777);
}

TEST_F(AccountsTest, DestroyingRunsOutsideTheAccountsLock)
{
    // The account is still busy in a handler that needs the accounts lock
    // when its plug-in destroys it; waiting for it must not stall deletion.
    CProtocolsManager& protocols = Start();
    // This is the account that will be destroyed while its handler is still running.
    int account = protocols.AddAccount(AlphaGuid);
    protocols.AddAccount(AlphaGuid);  // keeps the library loaded for the controls
    // Must be set before the deletion, since it is what makes the plug-in stay in its handler.
    alpha.Set("linger", 1);

    auto start = std::chrono::steady_clock::now();
    protocols.DeleteAccount(account);
    ASSERT_TRUE(alpha.WaitForLine(std::to_string(account) + " linger done"));
    ASSERT_TRUE(WaitUntil([&] { return protocols.GetAccountCount() == 1; }));
    // If the lock were held during destruction, the handler and the deletion would wait for each
    // other. The time limit makes a wait that ends late fail as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(WaitUntil([&] { return alpha.Get("destroyed") == 1; }));
}

TEST_F(AccountsTest, SettingsKeepTheirWidthAndUnknownAccountsGetNothing)
{
    CProtocolsManager& protocols = Start();
    int account = protocols.AddAccount(AlphaGuid);
    CJuxString key(u"Key");
    // On a little-endian machine 0x68 'h' is stored before 0x69 'i', so the string and binary
    // reads below see the letters in this order.
    short word = 0x6968;  // "hi" in UTF-8
    protocols.SetAccountWord(account, key, &word);

    int dword = 5;
    // The stored value has two bytes and a dword needs four, so the read fails and the 5 stays.
    EXPECT_FALSE(protocols.GetAccountDword(account, key, &dword));
    EXPECT_EQ(dword, 5);
    CJuxString text;
    // A string read takes the raw bytes whatever setter wrote them.
    EXPECT_TRUE(protocols.GetAccountString(account, key, text));
    EXPECT_EQ(Utf8(text), "hi");
    int size = 0;
    EXPECT_TRUE(protocols.GetAccountValueSize(account, key, &size));
    EXPECT_EQ(size, 2);

    unsigned char buffer[2] = {};
    // One byte less than the value needs: the read must fail as a whole, with no shortened copy
    // and no change to the capacity.
    unsigned capacity = 1;
    EXPECT_FALSE(protocols.GetAccountBinary(account, key, buffer, &capacity));
    EXPECT_EQ(capacity, 1u);
    capacity = 2;
    EXPECT_TRUE(protocols.GetAccountBinary(account, key, buffer, &capacity));
    EXPECT_EQ(buffer[0], 'h');

    // Writing a longer text and then four bytes over it shows that a new value replaces the old
    // one with its length; leftover bytes would make the dword read below fail.
    protocols.SetAccountString(account, key, CJuxString(u"long text"));
    dword = 0x01020304;
    protocols.SetAccountDword(account, key, &dword);
    dword = 0;
    EXPECT_TRUE(protocols.GetAccountDword(account, key, &dword));
    EXPECT_EQ(dword, 0x01020304);
    char byte = 0;
    // The width has to match exactly: a wider value is not cut down to one byte.
    EXPECT_FALSE(protocols.GetAccountByte(account, key, &byte));

    // Unknown account: getters false and untouched, setters do nothing.
    int unknown = account + 100;
    protocols.SetAccountDword(unknown, key, &dword);
    // A fresh value, so that an output touched by the failing getter would show.
    dword = 9;
    EXPECT_FALSE(protocols.GetAccountDword(unknown, key, &dword));
    EXPECT_EQ(dword, 9);
    EXPECT_FALSE(protocols.GetAccountValueSize(unknown, key, &size));

    // Names come from the account; with the protocol they carry its GUID text first.
    EXPECT_EQ(Utf8(protocols.GetAccountName(account, false)), "Test account");
    // The GUID text and the name are joined without a separator.
    EXPECT_EQ(Utf8(protocols.GetAccountName(account, true)), Utf8(AlphaGuid.GetString()) + "Test account");
    EXPECT_EQ(protocols.GetAccountName(unknown, true).GetLength(), 0);
    EXPECT_TRUE(protocols.GetAccountProtocol(account).guid == AlphaGuid);
    EXPECT_TRUE(protocols.GetAccountProtocol(unknown).guid == JUX_GUID{});
}

TEST_F(AccountsTest, AccountsDataComesBackGroupedByProtocolAndRenumbered)
{
    CProtocolsManager& first = Start();
    // The order of creation, Beta, Beta, Alpha, differs on purpose from the order of the GUID
    // texts, so the restart has something to regroup.
    int vup1 = first.AddAccount(BetaGuid);
    int vup2 = first.AddAccount(BetaGuid);
    int jabber = first.AddAccount(AlphaGuid);
    for (int account : {vup1, vup2, jabber}) {
        // Gives 1, 2 and 3 in order of creation; for the Alpha account 0x10000003 - 0x10000001 + 1
        // = 3.
        int index = account - kFirst + 1;
        first.SetAccountDword(account, CJuxString(u"Index"), &index);
        first.SetAccountString(account, CJuxString(u"Name"), CJuxString(u"Saved name"));
    }

    // From here on only the new manager is used; the reference to the first one belongs to the run
    // that has ended.
    CProtocolsManager& second = Restart();
    std::string beta = Utf8(BetaGuid.GetString());
    std::string alphaText = Utf8(AlphaGuid.GetString());
    // An item name is the GUID text followed by the account's ordinal at the save. Alpha sorts
    // first by its GUID but keeps ordinal 3, as it was created last.
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{alphaText + "3", beta + "1", beta + "2"}));

    ASSERT_EQ(second.GetAccountCount(), 3);
    EXPECT_EQ(second.GetAccountNo(0), kFirst);
    EXPECT_TRUE(second.GetAccountProtocol(kFirst).guid == AlphaGuid);
    // Numbers follow the stored order, so the account created third comes back with the lowest
    // number, and its marker 3 proves that it is the same one.
    EXPECT_EQ(Index(kFirst), 3);
    EXPECT_EQ(Index(kFirst + 1), 1);
    EXPECT_EQ(Index(kFirst + 2), 2);
    // What the account stored during "Destroy" was saved, and "Create" read its settings.
    CJuxString saved;
    EXPECT_TRUE(second.GetAccountString(kFirst, CJuxString(u"Saved"), saved));
    EXPECT_EQ(Utf8(saved), "yes");
    EXPECT_EQ(Utf8(second.GetAccountName(kFirst, false)), "Saved name");

    // Deleted accounts are gone from the next save.
    second.DeleteAccount(kFirst + 1);
    ASSERT_TRUE(WaitUntil([&] { return second.GetAccountCount() == 2; }));
    Restart();
    // Ordinals count the accounts that are left, not their numbers: the other Beta account had
    // number kFirst + 2 but is now second, so it is saved with 2.
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{alphaText + "1", beta + "2"}));
}

TEST_F(AccountsTest, ElevenAccountsReturnInTheTextOrderOfTheirOrdinals)
{
    CProtocolsManager& first = Start();
    // Eleven is enough to give ordinals of two digits, where text order and number order part.
    for (int i = 1; i <= 11; ++i) {
        int account = first.AddAccount(AlphaGuid);
        first.SetAccountDword(account, CJuxString(u"Index"), &i);
    }
    CProtocolsManager& second = Restart();
    std::vector<int> order;
    for (int i = 0; i < second.GetAccountCount(); ++i) {
        // The numbers themselves stay consecutive; only which account gets which one changes.
        EXPECT_EQ(second.GetAccountNo(i), kFirst + i);
        order.push_back(Index(second.GetAccountNo(i)));
    }
    // As text "10" and "11" sort before "2", so the account created tenth returns as the second,
    // with number kFirst + 1.
    EXPECT_EQ(order, (std::vector<int>{1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The store has the accounts as soon as they change, not only at exit, so the
// settings file written soon after keeps them through a crash.
TEST_F(AccountsTest, AccountsReachTheStoreWhenTheyChange)
{
    CProtocolsManager& protocols = Start();
    int first = protocols.AddAccount(AlphaGuid);
    int second = protocols.AddAccount(BetaGuid);
    ASSERT_NE(first, 0);
    // Read without waiting: both accounts must be in the store by the time AddAccount returns.
    EXPECT_EQ(SavedNames().size(), 2u);
    int index = 42;
    protocols.SetAccountDword(second, CJuxString(u"Index"), &index);
    // Changing a setting saves the accounts again but leaves the item's name as it was.
    EXPECT_EQ(SavedNames().back(), Utf8(BetaGuid.GetString()) + "2");
    protocols.DeleteAccount(first);
    // Here polling is needed, because the save follows a deletion that runs in the background.
    ASSERT_TRUE(WaitUntil([&] { return SavedNames().size() == 1; }));

    int stored = 0;
    ASSERT_TRUE(settings->ReadSize(ProtocolsGuid, CJuxString(u"Accounts data"), &stored));
    std::vector<unsigned char> bytes(static_cast<size_t>(stored));
    unsigned length = static_cast<unsigned>(stored);
    ASSERT_TRUE(settings->ReadBinary(ProtocolsGuid, CJuxString(u"Accounts data"), bytes.data(), &length));
    CPropertyBag all;
    all.Parse(bytes.data(), length);
    ASSERT_NE(all.GetAt(0), nullptr);
    CPropertyBag account;
    // The data is nested: each item of the outer bag holds one account's settings as a serialized
    // bag of its own.
    account.Parse(all.GetAt(0)->GetData(), all.GetAt(0)->GetLength());
    ASSERT_NE(account.Find(CJuxString(u"Index")), nullptr);
    // The marker was set after the account had been added, so finding 42 shows that the later
    // change was saved too.
    EXPECT_EQ(account.Find(CJuxString(u"Index"))->GetDword(), 42u);
}

// One start with a missing or refused plug-in must not lose its accounts:
// their items are saved back byte for byte, and a warning names the plug-in.
TEST_F(AccountsTest, AccountsOfPluginsThatDidNotLoadAreKeptAsStored)
{
    // Builds by hand what an earlier run would have stored for one account.
    CPropertyBag settingsOfOne;
    int index = 7;
    settingsOfOne.Insert(CPropertyItem(CJuxString(u"Index"), &index, 4));
    std::vector<unsigned char> value(settingsOfOne.GetSerializedSize());
    settingsOfOne.Serialize(value.data(), static_cast<unsigned>(value.size()));
    const unsigned char odd[] = {0xff, 0x00, 0x12};  // kept even when it is no bag

    // The GUID belongs to no installed plug-in; the ordinal 2 must survive, as this item is never
    // renumbered.
    CJuxString missing = PluginGuid(0x01).GetString() + CJuxString(u"2");
    CPropertyBag all;
    all.Insert(CPropertyItem(AlphaGuid.GetString() + CJuxString(u"1"), value.data(), static_cast<int>(value.size())));
    all.Insert(CPropertyItem(missing, odd, sizeof(odd)));
    // An item whose name holds no GUID is not kept; it is absent from the names expected at the
    // end.
    all.Insert(CPropertyItem(CJuxString(u"not a guid"), value.data(), static_cast<int>(value.size())));
    std::vector<unsigned char> bytes(all.GetSerializedSize());
    all.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
    int size = static_cast<int>(bytes.size());
    // Has to be stored before Start, which recreates the accounts from it.
    settings->WriteBinary(ProtocolsGuid, CJuxString(u"Accounts data"), bytes.data(), &size);

    // A plug-in folder that the trust check refuses.
    namespace fs = std::filesystem;
    fs::path refused = fs::path(ProgramDir()) / "Protos" / "Refused";
    fs::create_directories(refused);
    // The library bears its folder's name, so the folder's mode is the only reason left to refuse
    // it.
    fs::copy_file(alpha.Path(), refused / "Refused.so", fs::copy_options::overwrite_existing);
    ::chmod(refused.c_str(), 0777);

    WarningLog warnings;
    auto warned = [&] { return warnings.Get(); };
    CProtocolsManager& protocols = Start(warnings.Hooks());
    // The warning arrives later than Start returns; the folder may be removed only once it is
    // there.
    ASSERT_TRUE(WaitUntil([&] { return !warned().empty(); }));
    fs::remove_all(refused);
    // Items kept for absent plug-ins do not count as accounts.
    ASSERT_EQ(protocols.GetAccountCount(), 1);
    EXPECT_EQ(Index(kFirst), 7);
    ASSERT_EQ(warned().size(), 1u);
    EXPECT_NE(warned()[0].find("Refused"), std::string::npos) << warned()[0];

    // Twice through a start with and without the plug-in: nothing is lost.
    Restart(warnings.Hooks());
    // Stopping first makes sure that the last save has been done before the store is read.
    Stop();
    // The kept item takes its place by GUID text, here before Alpha, and still carries its 2.
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{Utf8(missing), Utf8(AlphaGuid.GetString()) + "1"}));
    int saved = 0;
    ASSERT_TRUE(settings->ReadSize(ProtocolsGuid, CJuxString(u"Accounts data"), &saved));
    std::vector<unsigned char> again(static_cast<size_t>(saved));
    unsigned length = static_cast<unsigned>(saved);
    settings->ReadBinary(ProtocolsGuid, CJuxString(u"Accounts data"), again.data(), &length);
    CPropertyBag reread;
    reread.Parse(again.data(), length);
    const CPropertyItem* kept = reread.Find(missing);
    ASSERT_NE(kept, nullptr);
    // The three bytes were never a valid bag, so equality shows that they were carried through
    // without being parsed and rebuilt.
    EXPECT_EQ(std::vector<unsigned char>(kept->GetData(), kept->GetData() + kept->GetLength()),
              std::vector<unsigned char>(odd, odd + sizeof(odd)));
}

TEST_F(AccountsTest, MalformedAccountsDataCreatesNoAccount)
{
    const unsigned char garbage[] = {40, 'x', 1, 2};  // a name longer than the data
    int size = sizeof(garbage);
    settings->WriteBinary(ProtocolsGuid, CJuxString(u"Accounts data"), garbage, &size);
    CProtocolsManager& protocols = Start();
    EXPECT_EQ(protocols.GetAccountCount(), 0);
    // The rejected data must not use up a number either.
    EXPECT_EQ(protocols.AddAccount(AlphaGuid), kFirst);
}

TEST_F(AccountsTest, ConcurrentCreationGivesDistinctNumbers)
{
    CProtocolsManager& protocols = Start();
    // Sized in advance, so each thread writes an element of its own and needs no lock.
    std::vector<int> numbers(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < numbers.size(); ++i)
        threads.emplace_back([&, i] { numbers[i] = protocols.AddAccount(i % 2 ? AlphaGuid : BetaGuid); });
    // The numbers may be read only after all threads have finished.
    for (std::thread& thread : threads)
        thread.join();
    // Which thread gets which number is open. Once sorted, the eight must run from 0x10000001 to
    // 0x10000008, so a duplicate or a gap shows as a mismatch.
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], kFirst + static_cast<int>(i));
}

}  // namespace
