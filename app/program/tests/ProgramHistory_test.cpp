// History in the real program: a contact of the test plug-in's account gets
// its file in the program folder's History, the viewer opens from the
// program's own resources and shows it, and the volume keys find their hook
// calls in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CChatLogView.h"
#include "CChatPage.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CHistoryDlg.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CMsgWindowSettings.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "CTime.h"
#include "CWnd.h"
#include "DialogScript.h"
#include "HistoryIds.h"
#include "ProgramTestSupport.h"
#include "ScriptedViewer.h"
#include "ServiceGuids.h"
#include "VolumeKeyHook.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace {

class ProgramHistoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }
    void TearDown() override
    {
        SetVolumeScrollTarget(nullptr);
        if (run)
            run->Close();
    }

    // Starts the program with the test plug-in's account and finds one of
    // its contacts (asked again until the contact list knows the account).
    void StartWithContact()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        CProgram& program = run->Program();
        int now = static_cast<int>(time(nullptr));
        program.Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        account = program.Protocols()->AddAccount(TestPlugin::Guid);
        ASSERT_NE(account, 0);
        TestPlugin plugin(folder.Path());
        contact = plugin.FillAndFindContact(program, account);
        ASSERT_NE(contact, 0);
    }

    // The contact with an account name, so that it has a history file.
    void StartWithNamedContact(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithContact());
        run->Program().ContactList()->SetString(contact, CJuxString(u"Account name"), CJuxString(name));
    }
    // Opens the contact's chat; its log.
    CChatLogView* OpenChatLog()
    {
        CMessageWindow* window = run->Program().MessageWindow();
        if (!window)
            return nullptr;
        window->OpenChat(contact, 0);
        jux::test::RunUntilIdle();
        CChatPage* page = window->GetChatPage(contact);
        return page ? page->GetLogView() : nullptr;
    }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    int account = 0;
    int contact = 0;
};

}  // namespace

TEST_F(ProgramHistoryTest, ContactHistoryIsSavedShownAndDeleted)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContact());
    CProgram& program = run->Program();
    jux::test::RunUntilIdle();

    // The test plug-in names its contacts only by alias: such a contact gets no file.
    CHistoryStore store(&program.Services(), folder.Dir());
    EXPECT_EQ(store.GetHistoryPath(contact).GetLength(), 0);
    EXPECT_EQ(store.SaveHistoryMessage(contact, 0, 1600000000, CJuxString(u"lost")), HistoryCannotOpen);
    program.ContactList()->SetString(contact, CJuxString(u"Account name"), CJuxString(u"bea/home"));
    std::string path = Utf8(store.GetHistoryPath(contact));
    std::string expected = folder.Path() + "History/" + Utf8(program.Protocols()->GetAccountProtocol(account).name) +
                           "_" + Utf8(program.Protocols()->GetAccountName(account, false)) + "_bea%2Fhome.jhx";
    EXPECT_EQ(path, expected);
    ASSERT_EQ(store.SaveHistoryMessage(contact, 0, 1600000000, CJuxString(u"kept for later")), HistoryOk);
    ASSERT_EQ(store.SaveHistoryMessage(contact, 1, 1600000060, CJuxString(u"and my answer")), HistoryOk);
    std::vector<HistoryItem> saved;
    ASSERT_EQ(store.LoadHistory(contact, saved, CJuxString(u"I")), HistoryOk);
    ASSERT_GE(saved.size(), 2u);

    HistoryViewerContext context;
    context.services = &program.Services();
    context.programDir = folder.Dir();
    ScriptedViewer viewer(program.MainWindow(), nullptr, contact, context);
    bool ran = false;
    viewer.script = [&](ScriptedViewer& v) {
        ran = true;
        EXPECT_EQ(v.GetTotal(), static_cast<int>(saved.size()));
        std::u16string text = v.GetView()->GetText();
        EXPECT_NE(text.find(u"kept for later"), std::u16string::npos);
        EXPECT_NE(text.find(u"and my answer"), std::u16string::npos);
        v.RunCommand(IDM_HISTORY_SAVE_AS);
        v.RunCommand(IDM_HISTORY_DELETE);
        EXPECT_EQ(v.GetTotal(), 0);
    };
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::string exported = path.substr(0, path.size() - 4) + ".txt";
    EXPECT_GT(std::filesystem::file_size(exported), 3u);

    // A message that arrives is written by the contact list through the
    // message window, and the window's "Message history" opens the viewer.
    MessageRecord message;
    message.contact = contact;
    message.text = CJuxString(u"arrived just now");
    program.ContactList()->PostMessageReceived(contact, message);
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(path); }));
    std::vector<HistoryItem> arrived;
    ASSERT_TRUE(RunUntil([&] {
        arrived.clear();
        store.LoadHistory(contact, arrived, CJuxString(u"I"));
        return arrived.size() == 1;
    }));
    EXPECT_EQ(Utf8(arrived[0].text), "arrived just now");
    ASSERT_NE(program.MessageWindow(), nullptr);
    static bool shown;
    shown = false;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        for (const auto& window : jux::test::ListWindows()) {
            if (!window.parent && window.visible && window.text == u"History") {
                KillTimer(nullptr, id);
                shown = true;
                PostMessageW(window.hwnd, WM_COMMAND, IDCANCEL, 0);
            }
        }
    });
    program.MessageWindow()->ShowHistory(program.MainWindow(), contact);
    EXPECT_TRUE(shown);

    // The hook calls come from the program itself, as from the device's core library.
    SetVolumeScrollTarget(program.MainWindow());
    EXPECT_TRUE(IsVolumeKeyHookInstalled());
    SetVolumeScrollTarget(nullptr);
    EXPECT_FALSE(IsVolumeKeyHookInstalled());
}

namespace {

// The open history viewer, nullptr when none is up.
HWND OpenViewer()
{
    for (const auto& window : jux::test::ListWindows()) {
        if (!window.parent && window.visible && window.text == u"History")
            return window.hwnd;
    }
    return nullptr;
}

// The viewer's log view.
CChatLogView* ViewerLog(HWND viewer)
{
    for (const auto& window : jux::test::ListWindows()) {
        if (viewer && window.className == CWnd::kClassName && IsChild(viewer, window.hwnd)) {
            auto* wnd = reinterpret_cast<CWnd*>(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA));
            if (auto* log = dynamic_cast<CChatLogView*>(wnd))
                return log;
        }
    }
    return nullptr;
}

}  // namespace

// The viewer opened from a chat outlives the chat page: the contact moves to
// another group (its page closes) and the message window's fonts change while
// the viewer is open; typing and quoting then reach no page, and a page opened
// again takes the quote.
TEST_F(ProgramHistoryTest, ViewerOutlivesItsChatPageAndTheWindowsFonts)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContact());
    CProgram& program = run->Program();
    CContactList* list = program.ContactList();
    list->SetString(contact, CJuxString(u"Account name"), CJuxString(u"bea"));
    CHistoryStore store(&program.Services(), folder.Dir());
    ASSERT_EQ(store.SaveHistoryMessage(contact, 0, 1600000000, CJuxString(u"quote me")), HistoryOk);
    int otherGroup = 0;
    CJuxArray<ContactListRef> items;
    ASSERT_TRUE(RunUntil([&] {
        list->GetAccountItems(static_cast<unsigned>(account), items);
        for (int i = 0; i < items.Count() && !otherGroup; ++i) {
            if (!items[i].contact && items[i].group && items[i].group != list->GetContactGroup(contact))
                otherGroup = items[i].group;
        }
        return otherGroup != 0;
    }));
    CMessageWindow* window = program.MessageWindow();
    ASSERT_NE(window, nullptr);
    window->OpenChat(contact, 0);
    ASSERT_TRUE(RunUntil([&] { return window->GetChatPage(contact) != nullptr; }));

    bool ran = false;
    std::u16string input;
    auto script = [&](HWND viewer) {
        CChatLogView* log = ViewerLog(viewer);
        ASSERT_NE(log, nullptr);
        std::thread([&] { list->MoveContact(contact, otherGroup); }).join();
        ASSERT_TRUE(RunUntil([&] { return window->GetChatPage(contact) == nullptr; }));
        CMsgWindowSettings* settings = window->GetSettings();
        LOGFONTW bigger = settings->textFont;
        bigger.lfHeight = bigger.lfHeight < 0 ? bigger.lfHeight - 4 : bigger.lfHeight + 4;
        settings->SetTextFont(bigger);
        settings->SetHeadFont(bigger);
        settings->SetHead2Font(bigger);
        InvalidateRect(*log, nullptr, TRUE);
        jux::test::RunUntilIdle();

        RECT area{};
        GetWindowRect(*log, &area);
        jux::test::Drag(area.left + 2, area.top + 2, area.right - 4, area.bottom - 4);
        jux::test::RunUntilIdle();
        ASSERT_TRUE(log->HasSelection());
        SendMessageW(*log, WM_CHAR, u'x', 0);
        log->Quote();
        window->OpenChat(contact, 0);
        jux::test::RunUntilIdle();
        log->Quote();
        if (CChatPage* page = window->GetChatPage(contact))
            input = std::u16string(page->PeekInputText().GetUnits(), page->PeekInputText().GetLength());
        ran = true;
    };
    dialogtest::Later([&] {
        HWND viewer = OpenViewer();
        script(viewer);
        PostMessageW(viewer, WM_COMMAND, IDCANCEL, 0);
    });
    window->ShowHistory(program.MainWindow(), contact);
    EXPECT_TRUE(ran);
    EXPECT_NE(input.find(u"> "), std::u16string::npos) << Utf8(CJuxString(input.c_str()));
    EXPECT_NE(input.find(u"quote me"), std::u16string::npos);
}

namespace {

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A history file cut inside its header: the next message received moves it
// aside as it is, starts a new file, and the user is told once.
TEST_F(ProgramHistoryTest, ADamagedFileIsMovedAsideAndTheUserToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContact());
    CProgram& program = run->Program();
    program.ContactList()->SetString(contact, CJuxString(u"Account name"), CJuxString(u"dora"));
    CHistoryStore store(&program.Services(), folder.Dir());
    std::string path = Utf8(store.GetHistoryPath(contact));
    const std::vector<unsigned char> damaged = {'J', 'H', 'X', 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }

    ASSERT_NE(program.MessageWindow(), nullptr);
    program.MessageWindow()->SaveHistoryMessage(contact, 0, 1600000000, CJuxString(u"first after the damage"));
    program.MessageWindow()->SaveHistoryMessage(contact, 1, 1600000060, CJuxString(u"and the answer"));
    EXPECT_EQ(FileBytes(path + ".bad"), damaged);
    std::vector<HistoryItem> items;
    ASSERT_EQ(store.LoadHistory(contact, items, CJuxString(u"I")), HistoryOk);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Utf8(items[0].text), "first after the damage");
    EXPECT_EQ(Utf8(items[1].text), "and the answer");

    const std::string fileName = path.substr(path.rfind('/') + 1) + ".bad";
    ASSERT_TRUE(RunUntil([&] { return CountWarnings(program, fileName) > 0; }));
    jux::test::RunUntilIdle();
    EXPECT_EQ(CountWarnings(program, fileName), 1);
}

// A long message whose later record a damaged file lost: the chat shows it
// marked as cut, and so does the new file the next message carries it into.
TEST_F(ProgramHistoryTest, ALongMessageCutByDamageIsMarkedAsCut)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"dora"));
    CProgram& program = run->Program();
    CHistoryStore store(&program.Services(), folder.Dir());
    const std::string path = Utf8(store.GetHistoryPath(contact));
    ASSERT_NE(program.MessageWindow(), nullptr);
    const CJuxString longText(std::string(70000, 'L').c_str(), 65001);
    program.MessageWindow()->SaveHistoryMessage(contact, 0, 1600000000, longText);
    std::vector<unsigned char> bytes = FileBytes(path);
    bytes.resize(bytes.size() - 3);  // into the second of its two records
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The first message as the chat shows it: its length and its end.
    auto shown = [&](size_t count) {
        std::vector<HistoryItem> items;
        store.LoadHistory(contact, items, CJuxString(u"I"));
        EXPECT_EQ(items.size(), count);
        std::u16string text;
        if (!items.empty())
            text.assign(items[0].text.GetUnits(), static_cast<size_t>(items[0].text.GetLength()));
        const std::u16string end = text.substr(std::min<size_t>(text.size(), 65530));
        return std::to_string(text.size()) + " " + Utf8(CJuxString(end.c_str()));
    };
    EXPECT_EQ(shown(1), "65537 LLLLL \u2026");

    program.MessageWindow()->SaveHistoryMessage(contact, 1, 1600000060, CJuxString(u"next"));
    EXPECT_EQ(FileBytes(path + ".bad"), bytes);
    EXPECT_EQ(shown(2), "65537 LLLLL \u2026");
}

namespace {

std::string Marker(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "msg-%04d", i);
    return text;
}

// Every marker of a text, in order.
std::vector<int> MarkersIn(const std::u16string& text)
{
    const std::string utf8 = Utf8(CJuxString(text.c_str()));
    std::vector<int> found;
    for (size_t at = utf8.find("msg-"); at != std::string::npos; at = utf8.find("msg-", at + 1))
        found.push_back(std::atoi(utf8.c_str() + at + 4));
    return found;
}

// The markers of the messages the document holds now, in order.
std::vector<int> MarkersShown(CLayoutDocument* document)
{
    std::u16string text;
    for (int i = 0; i < document->GetCount(); ++i)
        document->GetEntry(i)->AppendText(text);
    return MarkersIn(text);
}

std::vector<int> Numbers(int from, int to)
{
    std::vector<int> numbers;
    for (int i = from; i < to; ++i)
        numbers.push_back(i);
    return numbers;
}

// Scrolls the log to its top until no older message is left to load. Each
// step's window must hold consecutive messages, once each; answers every
// message seen on the way, oldest first.
std::set<int> ScrollToFirst(CChatLogView* log)
{
    std::set<int> seen;
    for (int step = 0; step < 100; ++step) {
        const std::vector<int> shown = MarkersShown(log->GetDocument());
        if (!shown.empty())
            EXPECT_EQ(shown, Numbers(shown.front(), shown.front() + static_cast<int>(shown.size()))) << step;
        seen.insert(shown.begin(), shown.end());
        if (log->GetStoredFirst() == 0 && log->GetPosition() == 0)
            break;
        SendMessageW(*log, WM_VSCROLL, SB_TOP, 0);
        jux::test::RunUntilIdle();
    }
    return seen;
}

}  // namespace

// A long chat with texts too long for one record each, scrolled back to its
// first message, shows every message once and in order; the viewer on the
// same contact holds them all likewise and opens with the newest in sight.
TEST_F(ProgramHistoryTest, LongTextsKeepTheChatAndTheViewerInOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"long"));
    CProgram& program = run->Program();
    CChatLogView* log = OpenChatLog();
    ASSERT_NE(log, nullptr);
    const int before = log->GetStoredTotal();

    constexpr int kMessages = 700;
    const std::set<int> longOnes = {3, 250, 251, 420, 697};
    for (int i = 0; i < kMessages; ++i) {
        MessageRecord message;
        message.contact = contact;
        message.time = CTime(static_cast<DWORD>(1600000000 + i));
        std::string text = Marker(i) + (longOnes.count(i) ? " " + std::string(70000, 'x') : std::string(" short"));
        message.text = CJuxString(text.c_str(), 65001);
        program.ContactList()->PostMessageReceived(contact, message);
    }
    ASSERT_TRUE(RunUntil([&] { return log->GetStoredTotal() == before + kMessages; }, 120000));
    jux::test::RunUntilIdle();

    const std::set<int> seen = ScrollToFirst(log);
    EXPECT_EQ(log->GetStoredFirst(), 0);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), Numbers(0, kMessages));
    const std::vector<int> first = MarkersShown(log->GetDocument());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, Numbers(0, static_cast<int>(first.size())));
    EXPECT_EQ(MarkersIn(log->GetText()), Numbers(0, kMessages));

    HistoryViewerContext context;
    context.services = &program.Services();
    context.programDir = folder.Dir();
    context.settings = program.MessageWindow()->GetSettings();
    ScriptedViewer viewer(program.MainWindow(), nullptr, contact, context);
    bool ran = false;
    viewer.script = [&](ScriptedViewer& v) {
        ran = true;
        EXPECT_EQ(v.GetTotal(), kMessages);
        CChatLogView* view = v.GetView();
        // The newest message whole in sight, above the soft keys.
        CLayoutDocument* document = view->GetDocument();
        ASSERT_GT(document->GetCount(), 0);
        const RECT newest = document->GetEntry(document->GetCount() - 1)->GetRect();
        RECT client{};
        GetClientRect(*view, &client);
        EXPECT_GE(newest.top, view->GetPosition());
        EXPECT_LE(newest.bottom, view->GetPosition() + client.bottom);
        RECT area{}, keys{};
        GetWindowRect(*view, &area);
        GetWindowRect(v.GetMenuBar(), &keys);
        EXPECT_LE(area.bottom, keys.top);
        EXPECT_EQ(MarkersShown(document).back(), kMessages - 1);

        const std::set<int> viewed = ScrollToFirst(view);
        EXPECT_EQ(std::vector<int>(viewed.begin(), viewed.end()), Numbers(0, kMessages));
        EXPECT_EQ(MarkersIn(view->GetText()), Numbers(0, kMessages));
    };
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
}

namespace {

void Receive(CProgram& program, int contact, int i, const std::string& rest = " short")
{
    MessageRecord message;
    message.contact = contact;
    message.time = CTime(static_cast<DWORD>(1600000000 + i));
    message.text = CJuxString((Marker(i) + rest).c_str(), 65001);
    program.ContactList()->PostMessageReceived(contact, message);
}

}  // namespace

// With the contact's history file not writable, incoming messages still show
// in the chat, the user is told once which file failed, and the chat keeps
// them in their places however far it scrolls and reloads afterwards.
TEST_F(ProgramHistoryTest, UnsavedMessagesStayInTheChatInTheirPlaces)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"dora"));
    CProgram& program = run->Program();
    CHistoryStore store(&program.Services(), folder.Dir());
    CChatLogView* log = OpenChatLog();
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 3; ++i)
        Receive(program, contact, i);
    ASSERT_TRUE(RunUntil([&] { return log->GetStoredTotal() == 3; }));

    // The file becomes a folder: nothing can write it, not even root.
    const std::string path = Utf8(store.GetHistoryPath(contact));
    std::vector<HistoryItem> items;
    store.LoadHistory(contact, items, CJuxString(u"I"));  // a read lets the writer's file go
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(std::rename(path.c_str(), (path + ".away").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    Receive(program, contact, 3, " not saved");
    Receive(program, contact, 4, " not saved either");
    ASSERT_TRUE(RunUntil([&] { return log->GetStoredTotal() == 5; }));
    EXPECT_NE(log->GetText().find(u"msg-0003 not saved"), std::u16string::npos);
    const std::string fileName = path.substr(path.rfind('/') + 1);
    ASSERT_TRUE(RunUntil([&] { return CountWarnings(program, fileName) > 0; }));
    ASSERT_EQ(rmdir(path.c_str()), 0);
    ASSERT_EQ(std::rename((path + ".away").c_str(), path.c_str()), 0);

    constexpr int kMessages = 605;
    for (int i = 5; i < kMessages; ++i)
        Receive(program, contact, i);
    ASSERT_TRUE(RunUntil([&] { return log->GetStoredTotal() == kMessages; }, 60000));
    jux::test::RunUntilIdle();
    EXPECT_EQ(CountWarnings(program, fileName), 1);
    items.clear();
    store.LoadHistory(contact, items, CJuxString(u"I"));
    EXPECT_EQ(items.size(), static_cast<size_t>(kMessages - 2));

    const std::set<int> seen = ScrollToFirst(log);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), Numbers(0, kMessages));
    EXPECT_EQ(MarkersIn(log->GetText()), Numbers(0, kMessages));
    EXPECT_NE(log->GetText().find(u"msg-0004 not saved either"), std::u16string::npos);
}

namespace {

// Markers as runs of consecutive numbers: "0-99 150-299 100-149".
std::string Runs(const std::vector<int>& markers)
{
    std::string runs;
    for (size_t i = 0; i < markers.size();) {
        size_t end = i + 1;
        while (end < markers.size() && markers[end] == markers[end - 1] + 1)
            ++end;
        runs += (runs.empty() ? "" : " ") + std::to_string(markers[i]) + "-" + std::to_string(markers[end - 1]);
        i = end;
    }
    return runs;
}

}  // namespace

// Messages to a closed chat while its history file could not be written for
// a while: the history and the chat opened afterwards have every message in
// the order they came.
TEST_F(ProgramHistoryTest, MessagesUnsavedForAWhileKeepTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"gus"));
    CProgram& program = run->Program();
    CContactListCtrl* ctrl = program.ContactListCtrl();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(program.MessageWindow(), nullptr);
    CHistoryStore store(&program.Services(), folder.Dir());
    const std::string path = Utf8(store.GetHistoryPath(contact));
    auto receive = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            Receive(program, contact, i);
        ASSERT_TRUE(RunUntil([&] { return ctrl->GetPendingCount(contact) == to; }, 60000));
    };
    auto saved = [&] {
        std::vector<HistoryItem> items;
        store.LoadHistory(contact, items, CJuxString(u"I"));  // a read lets the writer's file go
        std::u16string text;
        for (const HistoryItem& item : items)
            text += std::u16string(item.text.GetUnits(), item.text.GetLength()) + u" ";
        return MarkersIn(text);
    };

    ASSERT_NO_FATAL_FAILURE(receive(0, 100));
    ASSERT_EQ(Runs(saved()), "0-99");
    ASSERT_EQ(std::rename(path.c_str(), (path + ".away").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_NO_FATAL_FAILURE(receive(100, 150));
    ASSERT_EQ(rmdir(path.c_str()), 0);
    ASSERT_EQ(std::rename((path + ".away").c_str(), path.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(receive(150, 300));
    EXPECT_EQ(Runs(saved()), "0-299");

    ctrl->OpenChatWithPending(contact);
    jux::test::RunUntilIdle();
    CChatPage* page = program.MessageWindow()->GetChatPage(contact);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Runs(MarkersIn(page->GetLogView()->GetText())), "0-299");
}

// A header whose count was damaged hides no message: the chat shows the
// records that read, the next message carries them into a new file beside
// the damaged one (kept as ".bad"), and they stay in view when the chat opens again.
TEST_F(ProgramHistoryTest, ADamagedCountKeepsTheReadableMessages)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"erin"));
    CProgram& program = run->Program();
    CHistoryStore store(&program.Services(), folder.Dir());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(store.SaveHistoryMessage(contact, i % 2, 1600000000 + i, CJuxString(Marker(i).c_str(), 65001)),
                  HistoryOk);
    std::vector<HistoryItem> items;
    store.LoadHistory(contact, items, CJuxString(u"I"));  // a read lets the writer's file go
    const std::string path = Utf8(store.GetHistoryPath(contact));
    std::vector<unsigned char> damaged = FileBytes(path);
    std::fill(damaged.begin() + 34, damaged.begin() + 38, 0xFF);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }

    CChatLogView* log = OpenChatLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(MarkersIn(log->GetText()), Numbers(0, 3));
    Receive(program, contact, 3);
    ASSERT_TRUE(RunUntil([&] { return MarkersIn(log->GetText()) == Numbers(0, 4); }));
    EXPECT_EQ(FileBytes(path + ".bad"), damaged);
    const std::string fileName = path.substr(path.rfind('/') + 1) + ".bad";
    ASSERT_TRUE(RunUntil([&] { return CountWarnings(program, fileName) > 0; }));
    EXPECT_GT(CountWarnings(program, "with the 3 messages that could be read"), 0);

    program.MessageWindow()->CloseChat(contact);
    log = OpenChatLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(MarkersIn(log->GetText()), Numbers(0, 4));
    items.clear();
    EXPECT_EQ(store.LoadHistory(contact, items, CJuxString(u"I")), HistoryOk);
    EXPECT_EQ(items.size(), 4u);
}

// A history file of another version is not damage: it stays byte for byte,
// nobody is warned, and the chat's new messages go to a file beside it.
TEST_F(ProgramHistoryTest, AnotherVersionsFileStaysAndNewMessagesStillReachAFile)
{
    ASSERT_NO_FATAL_FAILURE(StartWithNamedContact(u"fay"));
    CProgram& program = run->Program();
    CHistoryStore store(&program.Services(), folder.Dir());
    const std::string path = Utf8(store.GetHistoryPath(contact));
    const std::vector<unsigned char> other = {'J', 'H', 'X', 2, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    CChatLogView* log = OpenChatLog();
    ASSERT_NE(log, nullptr);
    Receive(program, contact, 0);
    ASSERT_TRUE(RunUntil([&] { return MarkersIn(log->GetText()) == Numbers(0, 1); }));
    std::vector<HistoryItem> items;
    ASSERT_TRUE(RunUntil([&] {
        items.clear();
        return store.LoadHistory(contact, items, CJuxString(u"I")) == HistoryOk && items.size() == 1;
    }));
    EXPECT_EQ(FileBytes(path), other);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    jux::test::RunUntilIdle();
    EXPECT_EQ(CountWarnings(program, path.substr(path.rfind('/') + 1)), 0);
}
