// Settings survive a program that is killed: changes made through the
// program (an option, an account and its contact list, every preferences
// page that its owner saves, the colour scheme and the message-window
// settings) reach the settings file while it runs, and the next start has
// them.
// A stranger's message is in his history and he is in the saved list as soon
// as he wrote.
// The killed program is this test binary run again with only the child case.
// The real program, asked to end by SIGTERM or SIGINT, ends as Quit ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CAppearanceManager.h"
#include "CColorSchemeDialog.h"
#include "CContactList.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CMsgSettingsSheet.h"
#include "CMsgWindowSettings.h"
#include "CNetworkManager.h"
#include "CNotificationsManager.h"
#include "CommonDialogIds.h"
#include "ContactListEvents.h"
#include "CPreferencesSheet.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CSoundsManager.h"
#include "DialogTestSupport.h"
#include "jux/TestScreen.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "ScriptedSheets.h"
#include "ServiceGuids.h"

extern char** environ;

namespace {

constexpr char kChildFolder[] = "JUX_KILL_TEST_FOLDER";


// Runs read on the settings as a program reading the file now would see
// them (from a copy: a store writes its file back when it goes).
template <class Read>
auto ReadStored(const std::string& folder, Read read)
{
    std::string copy = folder + "settings.copy";
    std::filesystem::remove(copy);
    std::error_code missing;
    std::filesystem::copy_file(folder + "settings.jux", copy, missing);
    Services::CServicesManager services;
    CSettingsManager reader(services, CJuxString(copy.c_str(), 65001));
    return read(reader);
}

int StoredOnlineOnly(const std::string& folder)
{
    return ReadStored(folder, [](CSettingsManager& reader) {
        char value = -1;
        return reader.ReadByte(GuiGuid, CJuxString(u"CL online only"), &value) ? value : -1;
    });
}

constexpr char kGroupName[] = "Made before the kill";

// What each page's change leaves in the file, as its owner writes it.
struct StoredByte {
    const char* page;
    JUX_GUID owner;
    const char16_t* key;
    int value;
};
const StoredByte kStoredBytes[] = {
    {"Events", GuiGuid, u"Sign on", 1},
    {"Sounds", SoundsGuid, u"Disable Vibrate", 1},
    {"Connection", NetworkServiceGuid, u"Proxy type", 3},
    {"Interface", AppearanceGuid, u"Text Smailes", 1},
};
constexpr int kSmileysInHistory = 42;
const COLORREF kFirstColour = RGB(1, 2, 3);

// The pages whose values are not yet in the file.
std::string PagesNotStored(const std::string& folder)
{
    return ReadStored(folder, [](CSettingsManager& reader) {
        std::string missing;
        for (const StoredByte& expected : kStoredBytes) {
            char value = -1;
            if (!reader.ReadByte(expected.owner, CJuxString(expected.key), &value) || value != expected.value)
                missing += std::string(expected.page) + " ";
        }
        int smileys = 0;
        if (!reader.ReadDword(GuiGuid, CJuxString(u"Smailes Num"), &smileys) || smileys != kSmileysInHistory)
            missing += "Message window ";
        return missing;
    });
}

// The colour editor, its chooser answering with one colour.
class TestColours : public CColorSchemeDialog {
public:
    using CColorSchemeDialog::CColorSchemeDialog;
    void OnInitDialog() override
    {
        CColorSchemeDialog::OnInitDialog();
        dialogtest::Later([this] {
            SendMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SCHEME_CHANGE_SELECTED, BN_CLICKED), 0);
            SendMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        });
    }

protected:
    int ChooseColor(COLORREF& color) override
    {
        color = kFirstColour;
        return 1;
    }
};

void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Changes one option on each page that an owner other than the settings
// store keeps, as a user would, and applies them.
void ChangeEveryPage(CProgram& program)
{
    TestPrefs sheet(program.MainWindow(), 0);
    bool ran = false;
    sheet.script = [&](TestPrefs& s) {
        ran = true;
        for (int i = 0; i < s.PageCount(); ++i)
            s.SelectTab(i);
        Check(s.PageWindow(2), 1058, true);  // Events: sign on
        Check(s.PageWindow(5), 1028, true);  // Sounds: disable vibration
        Check(s.PageWindow(6), 1044, true);  // Interface: text smileys
        HWND net = s.PageWindow(7);
        SendDlgItemMessageW(net, 1008, CB_SETCURSEL, 3, 0);
        SendMessageW(net, WM_COMMAND, MAKEWPARAM(1008, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(net, 1008)));
        SetDlgItemTextW(net, 1009, u"proxy.test");
        SetDlgItemTextW(net, 1010, u"1080");
        s.Command(IDOK);
    };
    sheet.DoModal();
    ASSERT_TRUE(ran);

    TestColours colours(program.MainWindow(), CJuxString(CAppearanceManager::DefaultSkin));
    colours.DoModal();

    TestMsgSheet msg(program.MainWindow(), program.MessageWindow()->GetSettings());
    ran = false;
    msg.script = [&](TestMsgSheet& s) {
        ran = true;
        s.SelectTab(2);
        SetDlgItemTextW(s.PageWindow(2), 1045, u"42");  // kSmileysInHistory
        s.Command(IDOK);
    };
    msg.DoModal();
    ASSERT_TRUE(ran);
}

// Whether the saved list holds the name (stored in UTF-8).
bool StoredListHas(const std::string& folder, const std::string& name)
{
    return ReadStored(folder, [&](CSettingsManager& reader) {
        int size = 0;
        if (!reader.ReadSize(ContactListGuid, CJuxString(u"CL data"), &size) || size <= 0)
            return false;
        std::string bytes(static_cast<size_t>(size), '\0');
        unsigned length = static_cast<unsigned>(size);
        return reader.ReadBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &length) &&
               bytes.find(name) != std::string::npos;
    });
}

constexpr char kStrangerName[] = "stranger@kill.test";
constexpr char16_t kStrangerText[] = u"Written before the kill";

// A stranger let through while the bot is off writes, as the plug-ins hand
// his message over; his chat is never opened.
void StrangerWrites(CProgram& program, int account)
{
    CContactList* list = program.ContactList();
    const CJuxString name(kStrangerName, 65001);
    list->DeleteNotInList(list->FindOrAddNotInList(static_cast<unsigned>(account), name));
    const int contact = list->AddStrangerContact(static_cast<unsigned>(account));
    list->SetString(contact, CJuxString(ContactList::Keys::AccountName), name);
    list->SetString(contact, CJuxString(ContactList::Keys::Alias), name);
    list->NotifyContactAdded(contact);
    MessageRecord message;
    message.contact = contact;
    message.text = CJuxString(kStrangerText);
    list->PostMessageReceived(contact, message);
}

// The real program copied into the folder (unless it is there already),
// headless, its debug log going to "log" and its start reported in "started".
pid_t SpawnProgram(const std::string& folder)
{
    std::string copy = folder + "Jux";
    if (!std::filesystem::exists(copy))
        std::filesystem::copy_file(JUX_EXE, copy);
    // Leaks are other tests' concern; a report would change the exit status
    // that this one checks.
    std::vector<std::string> env = {"JUX_HEADLESS=1", "SDL_AUDIODRIVER=dummy", "JUX_DEBUG=1",
                                    "JUX_STARTED_FILE=" + folder + "started", ProgramLibraryPathEntry(std::filesystem::path(JUX_EXE).parent_path())};
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
            asan = entry + ":detect_leaks=0";
        else if (entry.rfind("JUX_", 0) != 0 && entry.rfind("LD_LIBRARY_PATH=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(asan);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = folder + "log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {copy.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, copy.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts the real program in the folder, waits until it reports its start and
// sends it the signal; its wait status, or -1 when it did not end within a
// minute (it is then killed). started: whether it reported its start.
int StartThenSignal(const std::string& folder, int signal, bool& started)
{
    pid_t pid = SpawnProgram(folder);
    if (pid <= 0)
        return -1;
    for (int i = 0; i < 1200 && !started; ++i) {
        usleep(50000);
        started = access((folder + "started").c_str(), F_OK) == 0;
    }
    kill(pid, signal);
    int status = WaitForExit(pid, 60000);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return status;
}

}  // namespace

// The child: starts the program, changes an option through its menu command
// and runs until it is killed.
TEST(ProgramKillChild, RunsUntilKilled)
{
    const char* folder = std::getenv(kChildFolder);
    if (!folder)
        GTEST_SKIP() << "run by ProgramKill only";
    UseSmallHeadlessScreen();
    ProgramRun run(CJuxString(folder, 65001));
    ASSERT_TRUE(run.Start());
    int now = static_cast<int>(time(nullptr));
    run.Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    SendMessageW(run.Program().MainWindow(), WM_COMMAND, ID_OFFLINE_CONTACTS, 0);
    // A group added to a new account's list, as a plug-in adds one.
    const int account = AddAccountWithGroup(run.Program(), kGroupName);
    ASSERT_GT(account, 0);
    StrangerWrites(run.Program(), account);
    ASSERT_NO_FATAL_FAILURE(ChangeEveryPage(run.Program()));
    std::ofstream(std::string(folder) + "changed") << "1";
    RunUntil([] { return false; }, 600000);
}

TEST(ProgramKill, ChangeMadeBeforeAKillIsThereAtTheNextStart)
{
    TempProgramFolder folder;
    pid_t pid = SpawnTestCase("ProgramKillChild.RunsUntilKilled", {std::string(kChildFolder) + "=" + folder.Path()});
    ASSERT_GT(pid, 0);

    // Until the option is on disk, not merely in the running program.
    bool changed = false;
    bool stored = false;
    std::string pagesMissing;
    for (int i = 0; i < 600 && !stored; ++i) {
        usleep(50000);
        changed = changed || access((folder.Path() + "changed").c_str(), F_OK) == 0;
        if (!changed)
            continue;
        pagesMissing = PagesNotStored(folder.Path());
        stored = StoredOnlineOnly(folder.Path()) == 1 && StoredListHas(folder.Path(), kGroupName) &&
                 StoredListHas(folder.Path(), kStrangerName) && pagesMissing.empty();
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(changed) << "the child program did not start";
    EXPECT_TRUE(stored) << "the changes never reached the settings file; pages missing: " << pagesMissing;

    UseSmallHeadlessScreen();
    ProgramRun next(folder.Dir());
    ASSERT_TRUE(next.Start());
    char onlineOnly = -1;
    ASSERT_TRUE(next.Program().Settings()->ReadByte(GuiGuid, CJuxString(u"CL online only"), &onlineOnly));
    EXPECT_EQ(onlineOnly, 1);
    // Each page's owner has its value back.
    CProgram& program = next.Program();
    EXPECT_EQ(program.Notifications()->GetOptions().signOn, 1);
    EXPECT_EQ(program.Sounds()->GetOptions().disableVibrate, 1);
    EXPECT_EQ(program.Appearance()->GetSettings().textSmileys, 1);
    EXPECT_EQ(program.Network()->GetDefaultSettings().proxyHost, CJuxString(u"proxy.test"));
    EXPECT_EQ(program.Network()->GetDefaultSettings().proxyPort, 1080);
    COLORREF colours[21] = {};
    ASSERT_TRUE(program.Appearance()->GetSkinColors(CJuxString(CAppearanceManager::DefaultSkin), colours));
    EXPECT_EQ(colours[0], kFirstColour);
    EXPECT_EQ(program.MessageWindow()->GetSettings()->smilies.maxSmileys, kSmileysInHistory);
    // The account comes back with its list.
    CProtocolsManager* protocols = next.Program().Protocols();
    ASSERT_TRUE(RunUntil([&] { return protocols->GetAccountCount() == 1; }));
    int account = protocols->GetAccountNo(0);
    EXPECT_TRUE(RunUntil([&] { return FindGroupNamed(next.Program().ContactList(), account, kGroupName) != 0; }));
    // The stranger who wrote is still in it, his message in his history.
    CContactList* list = next.Program().ContactList();
    ASSERT_TRUE(RunUntil([&] { return FindContactNamed(list, account, kStrangerName) != 0; }));
    const int stranger = FindContactNamed(list, account, kStrangerName);
    EXPECT_EQ(list->GetContactGroup(stranger), 0);
    std::vector<HistoryItem> items;
    CHistoryStore(&next.Program().Services(), folder.Dir()).LoadHistory(stranger, items, CJuxString(u"I"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, CJuxString(kStrangerText));
}

TEST(ProgramSignals, TermAndInterruptEndTheProgramThroughItsNormalExit)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempProgramFolder folder;
        {
            // No update check on the network.
            Services::CServicesManager services;
            CSettingsManager settings(services, CJuxString((folder.Path() + "settings.jux").c_str(), 65001));
            int now = static_cast<int>(time(nullptr));
            settings.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        }
        bool started = false;
        int status = StartThenSignal(folder.Path(), signal, started);
        ASSERT_NE(status, -1) << "the program did not end";
        ASSERT_TRUE(started);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream logFile(folder.Path() + "log");
        std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find("Settings written"), std::string::npos) << log;
    }
}

// A copy of the whole program folder runs on the libraries in it, not on
// those of the build tree.
TEST(ProgramFolder, ACopyRunsOnItsOwnLibraries)
{
    TempProgramFolder folder;
    std::filesystem::copy(JUX_TEST_PROGRAM_FOLDER, folder.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    {
        Services::CServicesManager services;
        CSettingsManager settings(services, CJuxString((folder.Path() + "settings.jux").c_str(), 65001));
        int now = static_cast<int>(time(nullptr));
        settings.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }
    // The loader's own account of where each library comes from.
    std::string trace = "LD_TRACE_LOADED_OBJECTS=1 '" + folder.Path() + "Jux'";
    FILE* pipe = popen(trace.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string libraries;
    char line[1024];
    while (fgets(line, sizeof line, pipe))
        libraries += line;
    pclose(pipe);
    int own = 0;
    for (const char* name : {"libjux_common.so", "libjux_kernel.so", "libjux_ui.so", "libjux_gdi.so",
                             "libjux_controls.so", "libjux_commctrl.so", "libjux_shell.so", "libjux_media.so",
                             "libjux_net.so"}) {
        std::string expected = std::string(name) + " => " + folder.Path() + name;
        EXPECT_NE(libraries.find(expected), std::string::npos) << expected << "\n" << libraries;
        own += libraries.find(expected) != std::string::npos;
    }
    EXPECT_EQ(own, 9);

    bool started = false;
    int status = StartThenSignal(folder.Path(), SIGTERM, started);
    EXPECT_TRUE(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
