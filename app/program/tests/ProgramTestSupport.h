// Runs the real program in the test's process, headless, in a temporary
// program folder holding the protocols manager's test plug-in, the default
// skin and the language packs.
#pragma once

#include <sys/types.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CCLItem.h"
#include "CProgram.h"
#include "CServicesManager.h"
#include "ContactListEvents.h"
#include "ContactStatus.h"
#include "JUX_GUID.h"

class CContactList;

std::string Utf8(const CJuxString& text);

// A program folder of its own, removed at the end.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    const std::string& Path() const { return m_path; }  // with a trailing '/'
    CJuxString Dir() const { return CJuxString(m_path.c_str(), 65001); }

private:
    std::string m_path;
};

// The test plug-in's GUID, log and controls, through its exports.
class TestPlugin {
public:
    static const JUX_GUID Guid;
    explicit TestPlugin(const std::string& programDir);
    std::string TakeLog();
    int Get(const char* what);
    void Set(const char* what, int value);
    // The account opens a connection to 127.0.0.1:port, through a proxy of
    // that type on 127.0.0.1:proxyPort when proxyType is not 0.
    void Connect(int account, int port, int proxyType = 0, int proxyPort = 0);
    // The account fills the contact list (two groups, five contacts, a message).
    void FillList(int account);
    // Fills the list, asking again until the contact list knows the account,
    // and returns its first contact (0 when none came in time).
    int FillAndFindContact(CProgram& program, int account);

private:
    void* Find(const char* symbol);
    std::string m_path;
};

class ProgramRun {
public:
    // preferencesAtStart: with no account the preferences open once the
    // test runs messages (tests that do not drive them keep it off).
    explicit ProgramRun(const TempProgramFolder& folder, bool preferencesAtStart = false);
    explicit ProgramRun(const CJuxString& programDir, bool preferencesAtStart = false);
    ~ProgramRun();

    bool Start();
    // Closes the main window and runs messages until the loop would end.
    void Close();
    CProgram& Program() { return *m_program; }
    std::vector<std::string> Steps();
    // Popup menus opened by the program, described, and what to choose in
    // the next ones (the first entry whose text matches; empty: nothing).
    std::vector<std::vector<std::string>> popups;
    std::string choose;
    // Popup menus show on the screen (and are recorded, not chosen from).
    bool showMenus = false;
    // With showMenus: the menu on the screen now, and what was chosen from
    // each; with menusAct false the program is told nothing was chosen.
    HMENU shownMenu = nullptr;
    std::vector<UINT> chosen;
    bool menusAct = true;

private:
    UINT Track(HMENU menu);

    Services::CServicesManager m_services;
    std::unique_ptr<CProgram> m_program;
    std::mutex m_lock;
    std::vector<std::string> m_steps;
};

// "text#id" per entry, "-" for separators, "text>" then the entries of a
// sub-menu indented with two spaces; the entries' descriptions are the
// program's menu data.
std::vector<std::string> DescribeMenu(HMENU menu);
// The small headless screen, without sound: for tests that run the program
// more than once or in a child.
void UseSmallHeadlessScreen();
// A new account of the test plug-in with one group of that alias in its
// list, as a plug-in adds one; the account, 0 when it could not be made.
// Copies the Vup and Jabber plug-ins of a built program folder into another.
void CopyProtocolPlugins(const std::string& from, const std::string& to);

// A rectangle as "left,top..right,bottom", for failure messages.
std::string Describe(const RECT& r);

int AddAccountWithGroup(CProgram& program, const std::string& alias);
// The group of that alias in the account's list, 0 when there is none.
int FindGroupNamed(CContactList* list, int account, const std::string& alias);
// The account's contact whose "Account name" (or the given key) is name, 0
// when there is none.
int FindContactNamed(CContactList* list, int account, const std::string& name,
                     const char16_t* key = ContactList::Keys::AccountName);
// Runs the test thread's messages until done() or the time is up.
bool RunUntil(const std::function<bool()>& done, int ms = 5000);
// Buttons of the status toolbar: command and account number.
std::vector<std::pair<int, int>> ToolbarButtons(HWND toolbar);
// Taps the middle of a toolbar button.
void TapToolbarButton(HWND toolbar, int command);
// Makes the contact list's item current and gives the command of the entry
// of its menu (the right soft key's) with that text; 0 when there is none.
// The group 0 ("Not in list") is the one of the account given.
int ItemMenuCommand(CProgram& program, CCLItem::Kind kind, int id, const std::string& text, int account = 0);
// The contact's unread messages that the contact list holds.
int UnreadCount(CProgram& program, int contact);
// Opens the contact's chat from the contact list, as a tap on its row does.
void OpenChatFromList(CProgram& program, int contact);
// The status the contact list shows for the contact; false when it has none yet.
bool ShownStatus(CProgram& program, int contact, ContactStatus& status);
// Warnings queued or on screen whose text holds part.
int CountWarnings(CProgram& program, const std::string& part);

// Runs this test program again with only the case named by the gtest filter,
// its environment with the extra entries before it; 0 when it did not start.
pid_t SpawnTestCase(const std::string& filter, const std::vector<std::string>& extraEnv);
// The child's wait status, or -1 when it has not ended within ms.
int WaitForExit(pid_t pid, int ms);
// How far apart two screen pixels (0xAARRGGBB) are: the largest difference of a colour channel.
int PixelDistance(uint32_t a, uint32_t b);
// Whether any pixel of the screen rectangle stands out (by more than 60) from background.
bool HasInk(const RECT& r, uint32_t background);
// "LD_LIBRARY_PATH=..." for a copy of the program file alone: the libraries
// of the program folder it was copied from, then the inherited path.
std::string ProgramLibraryPathEntry(const std::string& programFolder);
