// An account and its contact list across a restart of the real program:
// a quit while the list is still taking the account in, and a settings file
// cut anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CContactList.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "ContactListEvents.h"
#include "ContactListTestHooks.h"
#include "CSettingsManager.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace {

constexpr char kGroupName[] = "Kept across restarts";

bool HasStep(ProgramRun& run, const std::string& step)
{
    for (const std::string& s : run.Steps()) {
        if (s == step)
            return true;
    }
    return false;
}

// A first run of the program in the folder: one account of the test plug-in
// with a group in its list, then quit.
void MakeAccountWithList(const TempProgramFolder& folder)
{
    ProgramRun run(folder);
    ASSERT_TRUE(run.Start());
    ASSERT_GT(AddAccountWithGroup(run.Program(), kGroupName), 0);
    run.Close();
}

using Bytes = std::vector<char>;

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Where the section of that owner starts and ends in a settings file.
std::pair<size_t, size_t> SectionRange(const Bytes& file, const JUX_GUID& owner)
{
    const std::string wanted = Utf8(owner.GetString());
    for (size_t pos = 0; pos + 5 <= file.size();) {
        const size_t n = static_cast<unsigned char>(file[pos]);
        const auto* length = reinterpret_cast<const unsigned char*>(&file[pos + 1 + n]);
        const size_t end = pos + 5 + n + (length[0] | length[1] << 8 | length[2] << 16 | size_t(length[3]) << 24);
        if (std::string(&file[pos + 1], n) == wanted)
            return {pos, end};
        pos = end;
    }
    return {0, 0};
}

}  // namespace

// A settings file cut anywhere, before, inside or after the accounts: the
// program starts with its account and the account's list whole, taken from
// the last whole copy, and the notice names what was taken.
TEST(ProgramRestart, SettingsFileCutAnywhereKeepsTheAccountAndItsList)
{
    UseSmallHeadlessScreen();
    TempProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(MakeAccountWithList(folder));
    const std::string settings = folder.Path() + "settings.jux";
    const Bytes file = ReadFile(settings);
    const Bytes copy = ReadFile(settings + ".bak");
    ASSERT_EQ(copy, file);
    const auto accounts = SectionRange(file, ProtocolsGuid);
    ASSERT_LT(accounts.first, accounts.second);

    for (size_t cut = 0; cut < file.size(); cut += 64) {
        WriteFile(settings, Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
        WriteFile(settings + ".bak", copy);
        ProgramRun run(folder);
        ASSERT_TRUE(run.Start()) << cut;
        CProgram& program = run.Program();
        CProtocolsManager* protocols = program.Protocols();
        // The saved accounts come back on the protocols manager's own queue.
        EXPECT_TRUE(RunUntil([&] { return protocols->GetAccountCount() == 1; })) << cut;
        const int account = protocols->GetAccountNo(0);
        EXPECT_TRUE(RunUntil([&] { return FindGroupNamed(program.ContactList(), account, kGroupName) != 0; })) << cut;
        EXPECT_TRUE(program.Settings()->LoadedDamagedFile()) << cut;
        const std::string notice = Utf8(program.Settings()->DamageNotice());
        EXPECT_NE(notice.find("settings.jux.bad"), std::string::npos) << cut << notice;
        if (cut < accounts.second) {
            EXPECT_NE(notice.find("last whole copy"), std::string::npos) << cut << notice;
            EXPECT_NE(notice.find("accounts"), std::string::npos) << cut << notice;
        }
        run.Close();
    }
}

// settings.jux replaced by another whole file (fewer sections, other
// values: a fresh one, restored or copied in) beside the older copy: the
// program starts with that file as it stands, without the copy's account,
// with no warning and nothing kept aside, and the copy follows it.
TEST(ProgramRestart, AnotherWholeSettingsFileBesideTheCopyIsTakenAsItStands)
{
    UseSmallHeadlessScreen();
    TempProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(MakeAccountWithList(folder));
    const std::string settings = folder.Path() + "settings.jux";
    const Bytes copy = ReadFile(settings + ".bak");
    ASSERT_NE(SectionRange(copy, ProtocolsGuid).second, 0u);
    {
        std::remove(settings.c_str());
        Services::CServicesManager services;
        CSettingsManager store(services, folder.Dir() + CJuxString(u"settings.jux"));
        const int now = static_cast<int>(time(nullptr));
        store.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        const int port = 3128;
        store.WriteDword(NetworkServiceGuid, CJuxString(u"Proxy port"), &port);
    }
    ASSERT_EQ(SectionRange(ReadFile(settings), ProtocolsGuid).second, 0u);
    WriteFile(settings + ".bak", copy);

    ProgramRun run(folder);
    ASSERT_TRUE(run.Start());
    CProgram& program = run.Program();
    EXPECT_FALSE(program.Settings()->LoadedDamagedFile());
    EXPECT_EQ(Utf8(program.Settings()->DamageNotice()), "");
    int port = 0;
    EXPECT_TRUE(program.Settings()->ReadDword(NetworkServiceGuid, CJuxString(u"Proxy port"), &port));
    EXPECT_EQ(port, 3128);
    int size = 0;
    EXPECT_FALSE(program.Settings()->ReadSize(ProtocolsGuid, CJuxString(u"Accounts data"), &size));
    jux::test::RunFor(1000);
    EXPECT_EQ(program.Protocols()->GetAccountCount(), 0);
    std::u16string title, html;
    EXPECT_FALSE(jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
        << Utf8(CJuxString(html.c_str()));
    run.Close();
    EXPECT_NE(access((settings + ".bad").c_str(), F_OK), 0);
    EXPECT_EQ(ReadFile(settings + ".bak"), ReadFile(settings)) << "the copy follows the file";
    EXPECT_NE(ReadFile(settings), copy);
}

// The list's queue is inside its handler of the account's report, holding
// the protocols manager it found, when the quit begins: the manager must stay
// until that handler is done (else it asks a destroyed manager).
TEST(ProgramRestart, QuitWhileTheListTakesInAnAccount)
{
    UseSmallHeadlessScreen();
    TempProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(MakeAccountWithList(folder));

    ProgramRun run(folder);
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<bool> managerGoneFirst{false};
    SetAccountKeyHook([&] {
        CContactList* list = CContactList::Instance();
        if (!list || !run.Program().Services().IsQueueThread(list->GetQueueId()) || held.exchange(true))
            return;
        // Until the quit stops the list's queue (its id goes) or has
        // destroyed the manager.
        for (int i = 0; i < 2000; ++i) {
            CContactList* now = CContactList::Instance();
            if (!now || now->GetQueueId() == 0)
                break;
            if (HasStep(run, "Protocols manager destroyed")) {
                managerGoneFirst = true;
                break;
            }
            usleep(5000);
        }
        released = true;
    });
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(RunUntil([&] { return held.load(); }));
    run.Close();
    SetAccountKeyHook({});
    EXPECT_TRUE(released);
    EXPECT_FALSE(managerGoneFirst) << "the protocols manager went while the list was taking in an account";
}
