// The contact list of the real program with the test plug-in's account: an
// account whose options change fills the list anew, strangers let through
// by the anti-spam bot or while it is off, and their history files, across
// a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "CAntiSpamBot.h"
#include "CChatLogView.h"
#include "CChatPage.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CEventArgInt.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "ContactListEvents.h"
#include "ProgramTestSupport.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

class ProgramContactListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }
    void TearDown() override
    {
        if (run)
            run->Close();
    }

    // Starts the program; the first start adds the test plug-in's account.
    void Start()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        if (!account)
            account = Program().Protocols()->AddAccount(TestPlugin::Guid);
        ASSERT_NE(account, 0);
        // Both the list and its control know the account.
        ASSERT_TRUE(RunUntil([&] {
            CJuxArray<ContactListRef> items;
            CCLAccountItem* item = nullptr;
            return List().GetAccountItems(static_cast<unsigned>(account), items) &&
                   Program().ContactListCtrl()->FindAccountItem(account, item);
        }));
    }
    void Restart()
    {
        run->Close();
        run.reset();
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    CProgram& Program() { return run->Program(); }
    CContactList& List() { return *Program().ContactList(); }

    // The names the list control shows under the account in group mode:
    // "<group>" and contact aliases, each with how often it is shown.
    std::map<std::string, int> Shown()
    {
        std::map<std::string, int> shown;
        CContactListCtrl* ctrl = Program().ContactListCtrl();
        CJuxLock lock(ctrl->TreeLock());
        CCLAccountItem* accountItem = nullptr;
        if (!ctrl->FindAccountItem(account, accountItem))
            return shown;
        for (CCLItem* g = accountItem->firstChild; g; g = g->next) {
            auto* group = static_cast<CCLGroupItem*>(g);
            if (group->group != 0)
                ++shown["<" + Utf8(group->name) + ">"];
            for (CCLItem* c = g->firstChild; c; c = c->next)
                ++shown[Utf8(static_cast<CCLContactItem*>(c)->alias)];
        }
        return shown;
    }

    // A contact as an account makes one: named, then announced.
    int AddContact(int group, const std::string& name)
    {
        int id = List().AddContact(static_cast<unsigned>(account), group);
        Name(id, name);
        List().NotifyContactAdded(id);
        return id;
    }
    // A stranger the screening let through, as the plug-ins make him.
    int LetStrangerIn(int notInList, const std::string& name)
    {
        if (notInList)
            List().DeleteNotInList(notInList);
        int id = List().AddStrangerContact(static_cast<unsigned>(account));
        Name(id, name);
        List().NotifyContactAdded(id);
        return id;
    }
    void Name(int id, const std::string& name)
    {
        List().SetString(id, CJuxString(ContactList::Keys::AccountName), CJuxString(name.c_str(), 65001));
        List().SetString(id, CJuxString(ContactList::Keys::Alias), CJuxString(name.c_str(), 65001));
    }
    void Receive(int contact, const char16_t* text)
    {
        MessageRecord message;
        message.contact = contact;
        message.text = CJuxString(text);
        List().PostMessageReceived(contact, message);
    }
    // The contact of the account with that "Account name", 0 when none.
    int Find(const std::string& name) { return FindContactNamed(&List(), account, name); }
    size_t HistoryFiles()
    {
        std::error_code error;
        size_t count = 0;
        for (const auto& file : fs::directory_iterator(folder.Path() + "History", error)) {
            (void)file;
            ++count;
        }
        return count;
    }
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    int account = 0;
};

}  // namespace

// Changed options empty the account's list inside a transaction; what the
// account then adds is shown once, top-level contacts and groups alike.
TEST_F(ProgramContactListTest, AnAccountWhoseOptionsChangedShowsItsNewListOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TestPlugin plugin(folder.Path());
    auto fill = [&] {
        plugin.FillList(account);
        AddContact(0, "top");
    };
    const std::map<std::string, int> once = {{"<Friends>", 1}, {"<Work>", 1}, {"Bea", 1}, {"ann", 1}, {"cid", 1},
                                             {"dan", 1},       {"eve", 1},    {"top", 1}};
    fill();
    ASSERT_TRUE(RunUntil([&] { return Shown() == once; })) << ::testing::PrintToString(Shown());

    Program().Services().PostEvent(Program().Protocols()->GetQueueId(), TestPlugin::Guid,
                                   CJuxString(Protocols::Events::AccountChanged), new CEventArgInt(account), nullptr,
                                   false);
    ASSERT_TRUE(RunUntil([&] { return Find("top") == 0; }));
    EXPECT_TRUE(RunUntil([&] { return Shown().empty(); })) << ::testing::PrintToString(Shown());

    fill();
    EXPECT_TRUE(RunUntil([&] { return Shown() == once; })) << ::testing::PrintToString(Shown());
}

// A stranger who answered the bot's question stays a contact after a
// restart, with his history: in the list, so the accounts do not screen his
// next message.
TEST_F(ProgramContactListTest, AStrangerWhoAnsweredTheBotIsStillAContactAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Program().ContactList()->AntiSpam().SetEnabled(true);
    int asking = List().FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"new@friend"));
    MessageRecord message;
    message.contact = asking;
    for (const char16_t* text : {u"hi", u"MANGO"}) {
        message.text = CJuxString(text);
        EXPECT_FALSE(List().CheckAntiSpam(asking, message));
    }
    message.text = CJuxString(u"hello");
    ASSERT_TRUE(List().CheckAntiSpam(asking, message));
    int contact = LetStrangerIn(asking, "new@friend");
    Receive(contact, u"hello");
    ASSERT_TRUE(RunUntil([&] { return UnreadCount(Program(), contact) == 1; }));

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(RunUntil([&] { return Find("new@friend") != 0; }));
    int kept = Find("new@friend");
    EXPECT_EQ(List().GetContactGroup(kept), 0);
    EXPECT_FALSE(List().IsNotInList(kept));
    EXPECT_EQ(List().FindOrAddNotInList(static_cast<unsigned>(account), CJuxString(u"new@friend")), kept);
    EXPECT_EQ(HistoryFiles(), 1u);
    EXPECT_TRUE(RunUntil([&] { return Shown().count("new@friend") == 1; }));
}

// With the bot off a stranger's message is in his history as soon as it
// arrives, his chat never opened, and he is still in the list after a
// restart, as a contact is.
TEST_F(ProgramContactListTest, AStrangersMessageIsKeptAsAContactsIs)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int stranger = LetStrangerIn(0, "new@stranger");
    Receive(stranger, u"first words");
    auto saved = [&](int contact) {
        std::vector<HistoryItem> items;
        CHistoryStore(&Program().Services(), folder.Dir()).LoadHistory(contact, items, CJuxString(u"I"));
        return items.size() == 1 && Utf8(items[0].text) == "first words";
    };
    EXPECT_TRUE(RunUntil([&] { return saved(stranger); })) << "written as it arrived";
    // The history is written before the message is counted unread.
    EXPECT_TRUE(RunUntil([&] { return UnreadCount(Program(), stranger) == 1; }));
    EXPECT_FALSE(Program().MessageWindow()->HasChat(stranger));

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(RunUntil([&] { return Find("new@stranger") != 0; }));
    const int kept = Find("new@stranger");
    EXPECT_EQ(List().GetContactGroup(kept), 0);
    EXPECT_FALSE(List().IsNotInList(kept));
    EXPECT_TRUE(saved(kept));
    EXPECT_TRUE(RunUntil([&] { return Shown().count("new@stranger") == 1; }));
}

// With the bot off a flood of strangers gets through; past the cap the
// oldest whose chats were never opened go with their history files, and
// the user is told once how many. The one whose chat was opened stays.
TEST_F(ProgramContactListTest, AFloodOfStrangersLeavesAtMostTheCapOfHistoryFiles)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int answered = LetStrangerIn(0, "s0@spam");
    Receive(answered, u"Authorization request: please");
    ASSERT_TRUE(RunUntil([&] { return UnreadCount(Program(), answered) == 1; }));
    OpenChatFromList(Program(), answered);
    jux::test::RunUntilIdle();
    // Closed again: no tab opens behind it for the flood.
    Program().MessageWindow()->CloseChat(answered);
    ASSERT_TRUE(RunUntil([&] { return !Program().MessageWindow()->IsShown(); }));
    const int strangers = static_cast<int>(CContactListCtrl::MaxStrangers) + 50;
    int last = 0;
    for (int n = 1; n <= strangers; ++n) {
        last = LetStrangerIn(0, "s" + std::to_string(n) + "@spam");
        Receive(last, u"Authorization request: please");
    }
    ASSERT_TRUE(RunUntil([&] { return UnreadCount(Program(), last) == 1; }, 30000));
    const size_t kept = CContactListCtrl::MaxStrangers + 1;
    EXPECT_TRUE(RunUntil([&] { return HistoryFiles() == kept; })) << HistoryFiles();
    const std::string told = "the 50 who wrote first";
    EXPECT_TRUE(RunUntil([&] { return CountWarnings(Program(), told) == 1; }, 10000));

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(HistoryFiles(), kept);
    ASSERT_TRUE(RunUntil([&] { return Find("s" + std::to_string(strangers) + "@spam") != 0; }));
    EXPECT_NE(Find("s0@spam"), 0) << "his chat was opened";
    EXPECT_EQ(Find("s1@spam"), 0);
    EXPECT_EQ(Find("s50@spam"), 0);
    EXPECT_NE(Find("s51@spam"), 0);
    CJuxArray<ContactListRef> items;
    List().GetAccountItems(static_cast<unsigned>(account), items);
    EXPECT_EQ(static_cast<size_t>(items.Count()), kept);
    EXPECT_EQ(CountWarnings(Program(), told), 0);
}

// A stranger's messages reach the history while nobody looks, more of them
// than the waiting list keeps whole. His chat, once opened, shows every one
// once and in order, the next message after them, and the history holds
// them all in the same order.
TEST_F(ProgramContactListTest, AStrangersMessagesShowInOrderWhenHisChatOpens)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int stranger = LetStrangerIn(0, "talker@spam");
    const int count = 20;
    auto text = [](int n) { return "held " + std::to_string(n) + ";"; };
    for (int n = 0; n < count; ++n) {
        const std::string one = text(n);
        Receive(stranger, std::u16string(one.begin(), one.end()).c_str());
    }
    ASSERT_TRUE(RunUntil([&] { return UnreadCount(Program(), stranger) == count; }, 30000));
    EXPECT_EQ(HistoryFiles(), 1u);

    OpenChatFromList(Program(), stranger);
    jux::test::RunUntilIdle();
    CChatPage* page = Program().MessageWindow()->GetChatPage(stranger);
    ASSERT_NE(page, nullptr);
    CChatLogView* log = page->GetLogView();
    EXPECT_EQ(log->GetStoredTotal(), count);
    Receive(stranger, u"after;");
    ASSERT_TRUE(RunUntil([&] { return log->GetStoredTotal() == count + 1; }));

    std::vector<std::string> expected;
    for (int n = 0; n < count; ++n)
        expected.push_back(text(n));
    expected.push_back("after;");
    // Each once, in that order.
    auto inOrder = [&](const std::string& all) {
        size_t at = 0;
        for (const std::string& one : expected) {
            at = all.find(one, at);
            if (at == std::string::npos || all.find(one, at + 1) != std::string::npos)
                return false;
            at += one.size();
        }
        return true;
    };
    const std::string shown = Utf8(CJuxString(log->GetText().c_str()));
    EXPECT_TRUE(inOrder(shown)) << shown;
    CHistoryStore store(&Program().Services(), folder.Dir());
    std::vector<HistoryItem> items;
    store.LoadHistory(stranger, items, CJuxString(u"I"));
    std::string saved;
    for (const HistoryItem& item : items)
        saved += Utf8(item.text) + "\n";
    EXPECT_TRUE(inOrder(saved)) << saved;
    EXPECT_EQ(items.size(), expected.size());
}

// A message that comes while the chats are on the screen opens its chat
// behind the current one. When the chats were hidden before the GUI got to
// that, the message waits in the list and the chats stay hidden.
TEST_F(ProgramContactListTest, AChatToOpenBehindStaysClosedWhenTheChatsWereHiddenMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int shown = AddContact(0, "shown");
    const int writer = AddContact(0, "writer");
    ASSERT_TRUE(RunUntil([&] { return Shown().count("writer") == 1; }));
    CMessageWindow* chats = Program().MessageWindow();
    chats->OpenChat(shown, 0);
    ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == chats->GetHwnd(); }));

    // The list's thread asks for the chat behind, and the GUI is not there yet.
    Receive(writer, u"hi");
    HWND list = Program().ContactListCtrl()->GetHwnd();
    MSG waiting{};
    for (int waited = 0;
         waited < 10000 && !PeekMessageW(&waiting, list, WM_CL_CHAT_ITEM, WM_CL_CHAT_ITEM, PM_NOREMOVE);
         waited += 10)
        Sleep(10);
    ASSERT_EQ(waiting.message, static_cast<UINT>(WM_CL_CHAT_ITEM));
    SendMessageW(chats->GetHwnd(), WM_CLOSE, 0, 0);  // hides the chats
    jux::test::RunUntilIdle();

    EXPECT_FALSE(IsWindowVisible(chats->GetHwnd()));
    EXPECT_EQ(GetForegroundWindow(), Program().MainWindow());
    EXPECT_FALSE(chats->HasChat(writer));
    EXPECT_EQ(UnreadCount(Program(), writer), 1);
}
