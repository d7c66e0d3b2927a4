/*
 * Runs the program inside a test process and drives it the way a user would, through window
 * messages, taps and menu commands. A temporary program folder with a test plug-in comes first,
 * then a run object that owns the program and records its start-up steps and popup menus, and then
 * the helpers that read or change the running program. The folder has to exist for as long as the
 * program runs, because the plug-in is loaded from it. Results that depend on queued or background
 * work are polled with RunUntil, which keeps the GUI going between checks.
 */
#include "ProgramTestSupport.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <commctrl.h>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CMenuItemInfo.h"
#include "CNotificationsManager.h"
#include "ContactListEvents.h"
#include "CProtocolsManager.h"
#include "ProgramIds.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

extern char** environ;

namespace fs = std::filesystem;

// Code page 65001 is UTF-8. The bytes are copied into the result before the buffer is given back,
// and a null buffer becomes an empty string.
std::string Utf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    std::string result = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return result;
}

TempProgramFolder::TempProgramFolder()
{
    // mkdtemp replaces the X characters in place, so the name has to be a writable array. The
    // slash added to the path lets later code append relative names directly.
    char name[] = "/tmp/jux_program_XXXXXX";
    m_path = std::string(mkdtemp(name)) + "/";
    fs::path from(JUX_TEST_PROGRAM_FOLDER);
    fs::create_directories(m_path + "Protos/Alpha");
    fs::copy_file(JUX_TEST_PLUGIN, m_path + "Protos/Alpha/Alpha.so");
    for (const char* shipped : {"Skins", "Langs"}) {
        // A resource folder that does not exist in the source is skipped, so the program then
        // starts without it.
        if (fs::exists(from / shipped))
            fs::copy(from / shipped, m_path + shipped, fs::copy_options::recursive);
    }
}

TempProgramFolder::~TempProgramFolder()
{
    // The overload with an error code is used so that a failed removal cannot throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

const JUX_GUID TestPlugin::Guid = {0x11223337, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

TestPlugin::TestPlugin(const std::string& programDir) : m_path(programDir + "Protos/Alpha/Alpha.so") {}

// The plug-in is loaded only while the manager needs it: looked up per call,
// without keeping it loaded.
void* TestPlugin::Find(const char* symbol)
{
    // RTLD_NOLOAD gives a handle only if the plug-in is already in memory, and that handle counts
    // as a reference, which dlclose returns below. The address found is therefore usable only
    // while the program itself keeps the plug-in loaded.
    void* module = dlopen(m_path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    void* address = dlsym(module, symbol);
    dlclose(module);
    return address;
}

// An empty result means either that the log was empty or that the plug-in is not loaded at the
// moment.
std::string TestPlugin::TakeLog()
{
    auto take = reinterpret_cast<void (*)(char*, size_t)>(Find("TestPlugin_TakeLog"));
    if (!take)
        return "";
    // The 65536 bytes start as zeros, and the text returned ends at the first zero byte.
    std::vector<char> buffer(1 << 16);
    take(buffer.data(), buffer.size());
    return buffer.data();
}

// Gives -1 when the plug-in is not loaded.
int TestPlugin::Get(const char* what)
{
    auto get = reinterpret_cast<int (*)(const char*)>(Find("TestPlugin_Get"));
    return get ? get(what) : -1;
}

void TestPlugin::Set(const char* what, int value)
{
    if (auto set = reinterpret_cast<void (*)(const char*, int)>(Find("TestPlugin_Set")))
        set(what, value);
}

void TestPlugin::Connect(int account, int port, int proxyType, int proxyPort)
{
    if (auto connect = reinterpret_cast<void (*)(int, int, int, int)>(Find("TestPlugin_Connect")))
        connect(account, port, proxyType, proxyPort);
}

void TestPlugin::FillList(int account)
{
    if (auto fill = reinterpret_cast<void (*)(int)>(Find("TestPlugin_FillList")))
        fill(account);
}

// Asks the plug-in for list entries and polls the contact list until an item with a contact number
// turns up. Returns the first such number, or 0 if RunUntil gives up.
int TestPlugin::FillAndFindContact(CProgram& program, int account)
{
    int contact = 0;
    int asks = 0;
    RunUntil([&] {
        // Asks on polls 0, 20, 40 and so on. RunUntil pumps for 10 ms between polls, so the
        // request is repeated about every 200 ms instead of on each check.
        if (asks++ % 20 == 0)
            FillList(account);
        CJuxArray<ContactListRef> items;
        program.ContactList()->GetAccountItems(static_cast<unsigned>(account), items);
        for (int i = 0; i < items.Count() && !contact; ++i)
            contact = items[i].contact;
        return contact != 0;
    });
    return contact;
}

ProgramRun::ProgramRun(const TempProgramFolder& folder, bool preferencesAtStart)
    : ProgramRun(folder.Dir(), preferencesAtStart)
{
}

// The callbacks given to the program capture this object, so it has to stay at the same address
// until the program is destroyed.
ProgramRun::ProgramRun(const CJuxString& programDir, bool preferencesAtStart)
{
    ProgramOptions options;
    options.programDir = programDir;
    options.preferencesWithoutAccount = preferencesAtStart;
    options.log = [this](const char* step) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_steps.emplace_back(step);
    };
    // Popup menus are answered in one of two ways. With showMenus off, Track picks an entry by its
    // text and nothing appears. With it on, the real menu opens and its result is stored in
    // chosen; the program receives that result only if menusAct is set, and otherwise gets 0, as
    // if nothing had been picked.
    options.trackPopup = [this](HMENU menu, UINT flags, int x, int y, HWND owner) {
        if (!showMenus)
            return Track(menu);
        popups.push_back(DescribeMenu(menu));
        // TrackPopupMenuEx does not return until the menu closes, so shownMenu is set around the
        // call to let code that runs meanwhile find the open menu.
        shownMenu = menu;
        const auto command = static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
        shownMenu = nullptr;
        chosen.push_back(command);
        return menusAct ? command : 0u;
    };
    m_program = std::make_unique<CProgram>(m_services, std::move(options));
}

ProgramRun::~ProgramRun()
{
    // The program goes first, while the members its callbacks write to still exist; the messages
    // left by its shutdown are then handled.
    m_program.reset();
    jux::test::RunUntilIdle();
    // The main window's end posted the quit message for a loop that the test
    // does not run; the next test's modal loops must not see it.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

bool ProgramRun::Start()
{
    if (!m_program->InitInstance(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), SW_SHOW))
        return false;
    jux::test::RunUntilIdle();
    return true;
}

// Posts the close request so that it passes through the message queue, then waits until the main
// window is gone. Without a main window it returns at once.
void ProgramRun::Close()
{
    if (HWND main = m_program->MainWindow())
        PostMessageW(main, WM_CLOSE, 0, 0);
    RunUntil([this] { return m_program->MainWindow() == nullptr; });
}

std::vector<std::string> ProgramRun::Steps()
{
    // Shares the lock with the log callback and returns a copy, so the caller can read the steps
    // while more are being added.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_steps;
}

// Records the menu, then returns the command id of the first top-level entry whose text equals
// choose. Gives 0 when choose is empty or nothing matches; submenus are not searched.
UINT ProgramRun::Track(HMENU menu)
{
    popups.push_back(DescribeMenu(menu));
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && !choose.empty(); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        // The text comes from the CMenuItemInfo kept in the item data; entries without such data
        // cannot be chosen.
        auto* item = reinterpret_cast<const CMenuItemInfo*>(info.dwItemData);
        if (item && Utf8(item->text) == choose)
            return info.wID;
    }
    return 0;
}

namespace {

// Writes one line per entry, with submenu entries indented by two more spaces. A menu with Open
// (id 101), a separator and a submenu More holding Exit (id 102) gives "Open#101", "-", "More>", "
// Exit#102". An entry without item data shows "?" as its text.
void Describe(HMENU menu, const std::string& indent, std::vector<std::string>& out)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_TYPE;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            out.push_back(indent + "-");
            continue;
        }
        auto* item = reinterpret_cast<const CMenuItemInfo*>(info.dwItemData);
        std::string text = item ? Utf8(item->text) : "?";
        if (info.hSubMenu) {
            out.push_back(indent + text + ">");
            Describe(info.hSubMenu, indent + "  ", out);
        } else {
            out.push_back(indent + text + "#" + std::to_string(info.wID));
        }
    }
}

}  // namespace

std::vector<std::string> DescribeMenu(HMENU menu)
{
    std::vector<std::string> out;
    Describe(menu, "", out);
    return out;
}

// Selects a list item, has the menu rebuilt for it and looks up the command id of the entry with
// the given text. The whole sequence is repeated until the entry appears, so the item may still be
// missing at the first try; 0 means it never appeared.
int ItemMenuCommand(CProgram& program, CCLItem::Kind kind, int id, const std::string& text, int account)
{
    CContactListCtrl* control = program.ContactListCtrl();
    int command = 0;
    RunUntil([&] {
        {
            // The lock covers both the search and the selection, so the item found is still the
            // one selected. The block ends before the rebuild message is sent, so the GUI work
            // below runs without the lock.
            CJuxLock lock(control->TreeLock());
            CCLItem* item = nullptr;
            if (kind == CCLItem::Kind::Group && id == 0) {
                // Found by its account: every account has a group 0.
                CCLItem* owner = control->FindByRef(CCLItem::Kind::Account, account);
                for (CCLItem* child = owner ? owner->firstChild : nullptr; child && !item; child = child->next) {
                    if (child->GetKind() == CCLItem::Kind::Group && child->GetId() == 0)
                        item = child;
                }
            } else {
                item = control->FindByRef(kind, id);
            }
            if (item)
                control->SetCurrentItem(item);
        }
        // The menus follow the current item through the GUI's queue; the
        // rebuild is asked for here so the menu read is the item's own.
        SendMessageW(program.MainWindow(), WM_REBUILD_MAIN_MENU, 0, 0);
        jux::test::RunUntilIdle();
        CMainWindow& window = program.Window();
        for (const std::string& entry : DescribeMenu(window.GetRightSoftKeyMenu(window.MenuBar()))) {
            // The entry must start with the text followed by "#": for "Open", "Open#101" matches
            // and yields 101, while "Open all#7" does not. Submenu entries begin with spaces,
            // which keeps them out.
            if (entry.rfind(text + "#", 0) == 0)
                command = std::stoi(entry.substr(text.size() + 1));
        }
        return command != 0;
    });
    return command;
}

int UnreadCount(CProgram& program, int contact)
{
    return program.ContactListCtrl()->GetUnreadCount(contact);
}

void OpenChatFromList(CProgram& program, int contact) { program.ContactListCtrl()->OpenChatWithPending(contact); }

bool ShownStatus(CProgram& program, int contact, ContactStatus& status)
{
    return program.ContactListCtrl()->GetShownStatus(contact, status);
}

// The condition is tested before the clock, so one that already holds returns true without
// waiting, and one that becomes true during the last pump still counts. Pumping instead of
// sleeping lets the messages the condition depends on be handled.
bool RunUntil(const std::function<bool()>& done, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        jux::test::RunFor(10);
    }
    return true;
}

// Returns the command id and item data of the buttons in toolbar order.
std::vector<std::pair<int, int>> ToolbarButtons(HWND toolbar)
{
    std::vector<std::pair<int, int>> buttons;
    int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        buttons.emplace_back(button.idCommand, static_cast<int>(button.dwData));
    }
    return buttons;
}

void TapToolbarButton(HWND toolbar, int command)
{
    // The rectangle is asked for by position, so the command id is turned into an index first.
    LRESULT index = SendMessageW(toolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
    RECT r{};
    SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    // The rectangle is in toolbar coordinates: one from 0,0 to 40,30 gives the point 20,15, which
    // is then moved to screen coordinates for the tap.
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(toolbar, &middle);
    jux::test::Tap(middle.x, middle.y);
    jux::test::RunUntilIdle();
}

// Starts this same test executable again with a filter, so that a case runs in its own process.
// Returns 0 if it could not be started; otherwise the caller collects the child with WaitForExit.
pid_t SpawnTestCase(const std::string& filter, const std::vector<std::string>& extraEnv)
{
    // The extra entries stand before the inherited ones, and a name present in both is not merged.
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // These pointers refer to the strings in env, so env must not change after this point. The
    // null pointer added below marks the end of the list.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // readlink writes no terminator; the zeroed buffer and the size reduced by one provide it.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 0;
    std::string option = "--gtest_filter=" + filter;
    char* argv[] = {self, option.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0)
        return 0;
    return pid;
}

// The dynamic loader reads this variable when a process starts, so the entry is meant for a
// child's environment.
std::string ProgramLibraryPathEntry(const std::string& programFolder)
{
    std::string entry = "LD_LIBRARY_PATH=" + programFolder;
    // An empty inherited value is left out, because an empty element in the search path stands for
    // the current directory.
    if (const char* inherited = std::getenv("LD_LIBRARY_PATH"); inherited && *inherited)
        entry += std::string(":") + inherited;
    return entry;
}

// Polls every 20 ms, so 100 ms allows five checks. The result is the raw wait status, in which
// exit code 3 appears as 768 and needs WEXITSTATUS to unpack. On timeout it gives -1 and the child
// is left running.
int WaitForExit(pid_t pid, int ms)
{
    int status = 0;
    for (int waited = 0; waited < ms; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(20000);
    }
    return -1;
}

// The largest difference among the three low bytes; the top byte is ignored. For 0x102030 and
// 0x10502F the differences are 1, 48 and 0, so the result is 48.
int PixelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// Takes screen coordinates, with the right and bottom edges excluded, so an empty rectangle has no
// ink. A pixel counts only if some channel differs from the background by more than 60.
bool HasInk(const RECT& r, uint32_t background)
{
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (PixelDistance(jux::test::ReadPixel(x, y), background) > 60)
                return true;
        }
    }
    return false;
}

void UseSmallHeadlessScreen()
{
    // SDL reads this when it opens audio, so the call belongs before the program starts. An
    // existing value is replaced.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    jux::test::UseHeadlessScreen("240x320@96");
}

int AddAccountWithGroup(CProgram& program, const std::string& alias)
{
    int account = program.Protocols()->AddAccount(TestPlugin::Guid);
    CContactList* list = program.ContactList();
    CJuxArray<ContactListRef> items;
    // A new account's list may not be available yet, so this waits until GetAccountItems succeeds.
    // A failed account or a timeout returns 0 before any group is made.
    if (account <= 0 || !RunUntil([&] { return list->GetAccountItems(static_cast<unsigned>(account), items); }))
        return 0;
    int group = list->AddGroup(static_cast<unsigned>(account));
    // The name is stored before the group is announced, so whoever reacts to the notification can
    // already read it.
    list->SetString(group, CJuxString(ContactList::Keys::Alias), CJuxString(alias.c_str(), 65001));
    list->NotifyGroupAdded(group);
    return account;
}

int FindGroupNamed(CContactList* list, int account, const std::string& alias)
{
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(static_cast<unsigned>(account), items);
    for (int i = 0; i < items.Count(); ++i) {
        CJuxString text;
        // An item whose contact is 0 stands for the group itself; the others are contacts and are
        // passed over.
        if (items[i].contact == 0 && list->GetString(items[i].group, CJuxString(ContactList::Keys::Alias), text) &&
            Utf8(text) == alias)
            return items[i].group;
    }
    return 0;
}

// The Protos folder must already exist in the target, because the copy creates just the last
// folder of the path. Files already there make the copy throw.
void CopyProtocolPlugins(const std::string& from, const std::string& to)
{
    for (const char* plugin : {"Vup", "Jabber"})
        fs::copy(fs::path(from) / "Protos" / plugin, fs::path(to) / "Protos" / plugin, fs::copy_options::recursive);
}

// A rectangle from 0,0 to 240,320 reads "0,0..240,320".
std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The counterpart of FindGroupNamed for contacts, with the caller choosing which stored string is
// compared. Returns the first match, or 0.
int FindContactNamed(CContactList* list, int account, const std::string& name, const char16_t* key)
{
    CJuxArray<ContactListRef> items;
    list->GetAccountItems(static_cast<unsigned>(account), items);
    for (int i = 0; i < items.Count(); ++i) {
        CJuxString text;
        if (items[i].contact && list->GetString(items[i].contact, CJuxString(key), text) && Utf8(text) == name)
            return items[i].contact;
    }
    return 0;
}

int CountWarnings(CProgram& program, const std::string& part)
{
    int count = 0;
    // Each record adds at most one, however often the text occurs in it.
    for (const NotificationRecord& record : program.Notifications()->GetQueue())
        count += Utf8(record.html).find(part) != std::string::npos;
    std::u16string title, html;
    // The bubble on screen is checked apart from the queue and adds its own match to the count.
    if (jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
        count += Utf8(CJuxString(html.c_str())).find(part) != std::string::npos;
    return count;
}
