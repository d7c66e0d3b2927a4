// The message window in the real program, with the real contact list and
// the protocols manager's test plug-in: incoming messages open blinking
// tabs, selecting a tab reads them, Enter sends through the account, the
// picker inserts a code, a double tap closes a tab, and the history file
// holds both directions. Screenshots at the density of this test program.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CAppearanceManager.h"
#include "CChatPage.h"
#include "CImageButton.h"
#include "CLayoutHeader.h"
#include "CLayoutMessage.h"
#include "CAnimatedImageWnd.h"
#include "CLayoutImage.h"
#include "CLayoutLine.h"
#include "CLayoutMessageText.h"
#include "CMsgToolbar.h"
#include "CSmiliesBar.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CHistoryStore.h"
#include "CMessageWindow.h"
#include "CMsgWindowSettings.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CSelectSmiliesDialog.h"
#include "CSettingsManager.h"
#include "ContactListEvents.h"
#include "MessageRecord.h"
#include "MsgWindowMessages.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "jux/Notifications.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::u16string Text(HWND window)
{
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

class MessageWindowProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen(SCREEN_MODE);
    }
    void SetUp() override
    {
        // The shipped smiley set, for the bar, the picker and the log.
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Smilies", folder.Path() + "Smilies",
                 fs::copy_options::recursive);
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        window = Program().MessageWindow();
        ASSERT_NE(window, nullptr);
        plugin = std::make_unique<TestPlugin>(folder.Path());

        account = Program().Protocols()->AddAccount(TestPlugin::Guid);
        ASSERT_GT(account, 0);
        SetOnline(true);
        auto fill = reinterpret_cast<void (*)(int)>(Export("TestPlugin_FillList"));
        ASSERT_NE(fill, nullptr);
        // The contact list learns of the account on its own thread.
        ASSERT_TRUE(RunUntil([&] {
            CJuxArray<ContactListRef> refs;
            return Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), refs);
        }));
        fill(account);
        ASSERT_TRUE(RunUntil([&] { return plugin->TakeLog().find("list filled") != std::string::npos; }, 10000));
        ASSERT_TRUE(RunUntil([&] {
            FindContacts();
            return contacts.size() == 5 && Pending(contacts["Bea"]) == 1;
        }));
        // The plug-in names its contacts by alias only; history files need the account name.
        for (const auto& [name, contact] : contacts)
            Program().ContactList()->SetString(contact, CJuxString(ContactList::Keys::AccountName), CJuxString(name.c_str(), 65001));
    }
    void TearDown() override
    {
        if (run)
            run->Close();
        run.reset();
    }

    CProgram& Program() { return run->Program(); }
    void* Export(const char* name)
    {
        void* module = dlopen((folder.Path() + "Protos/Alpha/Alpha.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
        void* address = module ? dlsym(module, name) : nullptr;
        if (module)
            dlclose(module);
        return address;
    }
    void SetOnline(bool online)
    {
        Program().Protocols()->SetStatus(account, online ? 2 : 0);
        ASSERT_TRUE(RunUntil([&] {
            int status = -1;
            Program().Protocols()->GetStatus(account, &status);
            return status == (online ? 2 : 0);
        }));
    }
    void FindContacts()
    {
        CJuxArray<ContactListRef> refs;
        Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), refs);
        for (const ContactListRef& ref : refs) {
            CJuxString alias;
            if (ref.contact && Program().ContactList()->GetString(ref.contact, CJuxString(ContactList::Keys::Alias), alias))
                contacts[Utf8(alias)] = ref.contact;
        }
    }
    int Pending(int contact) { return UnreadCount(Program(), contact); }
    void Receive(int contact, const char16_t* text)
    {
        MessageRecord message;
        message.contact = contact;
        message.text = CJuxString(text);
        Program().ContactList()->PostMessageReceived(contact, message);
    }
    CChatPage* Page(int contact) { return window->GetChatPage(contact); }
    std::u16string Log(int contact)
    {
        CChatPage* page = Page(contact);
        return page && page->GetLogView() ? page->GetLogView()->GetText() : u"";
    }
    bool LogHas(int contact, const std::u16string& part) { return Log(contact).find(part) != std::u16string::npos; }
    CLayoutMessage* LastMessage(int contact)
    {
        CLayoutDocument* document = Page(contact)->GetLogView()->GetDocument();
        for (int i = document->GetCount() - 1; i >= 0; --i) {
            if (document->GetEntry(i)->GetType() == 2)
                return static_cast<CLayoutMessage*>(document->GetEntry(i));
        }
        return nullptr;
    }
    // n of the "<prefix>n" an entry holds; -1 when it holds none.
    static int Numbered(CLayoutDocument* document, int entry, const std::u16string& prefix)
    {
        std::u16string text;
        document->GetEntry(entry)->AppendText(text);
        const size_t at = text.find(prefix);
        return at == std::u16string::npos ? -1 : std::stoi(std::string(text.begin() + at + prefix.size(), text.end()));
    }
    POINT TabPoint(int contact)
    {
        const RECT& strip = window->GetStripRect();
        int index = window->FindTab(Page(contact));
        int x = strip.left;
        for (int i = window->GetFirstVisible(); i < index; ++i)
            x += window->GetTabWidth(i);
        POINT p{x + window->GetTabWidth(index) / 2, (strip.top + strip.bottom) / 2};
        ClientToScreen(window->GetHwnd(), &p);
        return p;
    }
    void Type(int contact, const std::u16string& text)
    {
        SetFocus(Page(contact)->GetInput());
        jux::test::TypeText(text);
        jux::test::RunUntilIdle();
    }
    std::string Shot(const char* what)
    {
        return std::string("msgwindow_") + what + "_" + std::to_string(SCREEN_DPI) + ".png";
    }

    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<TestPlugin> plugin;
    CMessageWindow* window = nullptr;
    int account = 0;
    std::map<std::string, int> contacts;
};

// A chat opens with the status the contact list shows and its recent
// history while the account is too busy to answer.
TEST_F(MessageWindowProgramTest, AChatOpensWhileTheAccountIsBusy)
{
    const int ann = contacts["ann"];
    ContactStatus shown;
    ASSERT_TRUE(RunUntil([&] { return ShownStatus(Program(), ann, shown); }));
    ASSERT_GT(shown.statusImages.Count(), 0);
    window->SaveHistoryMessage(ann, 0, static_cast<unsigned>(time(nullptr)), CJuxString(u"kept from before"));
    auto gate = reinterpret_cast<void (*)(int)>(Export("TestPlugin_Gate"));
    ASSERT_NE(gate, nullptr);
    gate(1);
    window->OpenChat(ann, 0);
    const CJuxArray<int>* pictures = window->GetTabPictures(window->FindTab(Page(ann)));
    std::vector<int> tab;
    for (int i = 0; pictures && i < pictures->Count(); ++i)
        tab.push_back((*pictures)[i]);
    const bool history = LogHas(ann, u"kept from before");
    gate(0);
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0], shown.statusImages[0][0]);
    EXPECT_TRUE(history);
}

// Chooses the first smiley in the picker once its modal loop runs.
void PickFirstSmiley(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    jux::test::PressKey(VK_RETURN);
}

TEST_F(MessageWindowProgramTest, ConversationFromIncomingMessagesToHistory)
{
    const int bea = contacts["Bea"];
    const int ann = contacts["ann"];
    // Bea's message came while no chat was open: the window stays hidden.
    EXPECT_FALSE(IsWindowVisible(window->GetHwnd()));
    EXPECT_FALSE(window->HasChat(bea));

    // Opening Bea from the list shows her unread message and reads it.
    OpenChatFromList(Program(), bea);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(window->HasChat(bea));
    EXPECT_TRUE(IsWindowVisible(window->GetHwnd()));
    EXPECT_EQ(window->GetCurrentContact(), bea);
    EXPECT_TRUE(LogHas(bea, u"hello"));
    EXPECT_EQ(Pending(bea), 0);

    // A message from ann opens her tab behind Bea's, blinking.
    Receive(ann, u"hi :-) see http://example.com/jux");
    ASSERT_TRUE(RunUntil([&] { return window->HasChat(ann) && window->IsBlinking(Page(ann)); }));
    EXPECT_EQ(window->GetCurrentContact(), bea);
    EXPECT_TRUE(LogHas(ann, u"see http://example.com/jux"));
    EXPECT_EQ(Pending(ann), 1);

    // Selecting it stops the blink and reads the message.
    POINT tab = TabPoint(ann);
    jux::test::Tap(tab.x, tab.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(window->GetCurrentContact(), ann);
    EXPECT_FALSE(window->IsBlinking(Page(ann)));
    EXPECT_EQ(window->GetBlinkCount(), 0);
    EXPECT_EQ(Pending(ann), 0);

    // Typing and Enter send through the account; "Message sent" puts it in the log.
    plugin->TakeLog();
    Type(ann, u"fine ;-) thanks\r");
    ASSERT_TRUE(RunUntil([&] { return plugin->TakeLog().find("Send message(fine ;-) thanks,-)") != std::string::npos; }));
    EXPECT_EQ(Text(Page(ann)->GetInput()), u"");
    ASSERT_TRUE(RunUntil([&] { return LogHas(ann, u"fine ;-) thanks"); }));
    // The account's acknowledgement changes the sent message's picture.
    CLayoutMessage* sent = LastMessage(ann);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetHeader()->GetImage(), 23);
    Program().ContactList()->PostMessageAck(ann, sent->GetMessageId());
    ASSERT_TRUE(RunUntil([&] { return sent->GetHeader()->GetImage() == 24; }));

    // The picker inserts the chosen smiley's first code.
    CSelectSmiliesDialog::SetLastChosen(0);
    run->choose = "Smilies";
    SetTimer(nullptr, 0, 100, &PickFirstSmiley);
    PostMessageW(window->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    ASSERT_TRUE(RunUntil([&] { return Text(Page(ann)->GetInput()) == u":-)"; }));
    ASSERT_FALSE(run->popups.empty());
    run->choose.clear();

    jux::test::RunFor(300);
    jux::test::SaveScreenshot(Shot("conversation").c_str());

    // Once painted, the smiley's window stands on its picture run.
    {
        CChatLogView* view = Page(ann)->GetLogView();
        CLayoutDocument* document = view->GetDocument();
        CLayoutImage* picture = nullptr;
        for (int i = 0; i < document->GetCount() && !picture; ++i) {
            auto* message = document->GetEntry(i)->GetType() == 2 ? static_cast<CLayoutMessage*>(document->GetEntry(i)) : nullptr;
            if (!message || message->GetBody()->GetSmileyCount() == 0)
                continue;
            for (const auto& line : message->GetBody()->GetLines())
                for (const auto& run : line->GetRuns())
                    if (run->GetType() == 6)
                        picture = static_cast<CLayoutImage*>(run.get());
        }
        ASSERT_NE(picture, nullptr);
        RECT placed{};
        GetWindowRect(*picture->GetWindow(), &placed);
        POINT origin{0, 0};
        ClientToScreen(*view, &origin);
        EXPECT_EQ(placed.left - origin.x, picture->GetRect().left + 1);
        EXPECT_EQ(placed.top - origin.y, picture->GetRect().top - view->GetPosition() + 1);
    }

    // A double tap on ann's tab closes it; Bea's stays.
    tab = TabPoint(ann);
    jux::test::Tap(tab.x, tab.y);
    jux::test::Tap(tab.x, tab.y);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(window->HasChat(ann));
    EXPECT_TRUE(window->HasChat(bea));
    EXPECT_EQ(window->GetCurrentContact(), bea);

    // The history file holds both directions.
    std::vector<HistoryItem> items;
    CHistoryStore(&Program().Services(), folder.Dir()).LoadHistory(ann, items, CJuxString(u"I"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(Utf8(items[0].text), "hi :-) see http://example.com/jux");
    EXPECT_EQ(items[1].kind, 1);
    EXPECT_EQ(Utf8(items[1].text), "fine ;-) thanks");

    // Opening ann again shows that history, then a separator.
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(LogHas(ann, u"fine ;-) thanks"));
    EXPECT_EQ(window->GetCurrentContact(), ann);

    // "Message history" opens the viewer over the window; Cancel closes it.
    static HWND viewer;
    viewer = nullptr;
    run->choose = "Message history";
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        viewer = GetActiveWindow();
        PostMessageW(viewer, WM_COMMAND, IDCANCEL, 0);
    });
    PostMessageW(window->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    ASSERT_TRUE(RunUntil([&] { return viewer != nullptr; }));
    EXPECT_NE(viewer, window->GetHwnd());
    run->choose.clear();
    jux::test::RunUntilIdle();
    EXPECT_TRUE(window->HasChat(ann));
}

// A long conversation keeps a bounded window of the chat laid out; what
// left it comes back from the history file, in order, when scrolled to.
TEST_F(MessageWindowProgramTest, LongChatKeepsABoundedWindowAndScrollsBackThroughTheHistory)
{
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(window->HasChat(ann));
    const int count = 700;
    for (int i = 0; i < count; ++i) {
        const std::string text = "flood " + std::to_string(i);
        Receive(ann, std::u16string(text.begin(), text.end()).c_str());
    }
    CChatLogView* view = Page(ann)->GetLogView();
    CLayoutDocument* document = view->GetDocument();
    const std::string lastText = "flood " + std::to_string(count - 1);
    ASSERT_TRUE(RunUntil([&] { return view->GetStoredTotal() == count; }, 60000));
    EXPECT_LE(document->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);
    EXPECT_GT(view->GetStoredFirst(), 0);
    EXPECT_EQ(Ascii(LastMessage(ann)->GetBody()->GetText()), lastText);

    auto number = [&](int entry) { return Numbered(document, entry, u"flood "); };
    for (int steps = 0; view->GetStoredFirst() > 0 && steps < 20; ++steps) {
        SendMessageW(*view, WM_VSCROLL, SB_TOP, 0);
        jux::test::RunUntilIdle();
    }
    EXPECT_EQ(view->GetStoredFirst(), 0);
    ASSERT_GT(document->GetCount(), 1);
    EXPECT_EQ(number(0), 0);
    for (int i = 1; i < document->GetCount(); ++i)
        ASSERT_EQ(number(i), number(i - 1) + 1) << i;
    EXPECT_LE(document->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);

    // Back at the end, and a new message lands after the last one.
    SendMessageW(*view, WM_VSCROLL, SB_BOTTOM, 0);
    Receive(ann, u"after the flood");
    ASSERT_TRUE(RunUntil([&] { return view->GetStoredTotal() == count + 1; }));
    EXPECT_EQ(number(document->GetCount() - 2), count - 1);
    EXPECT_EQ(Ascii(LastMessage(ann)->GetBody()->GetText()), "after the flood");
}

// With history off the log is the only copy of a chat: 700 messages in it
// can all be scrolled to, found and copied.
TEST_F(MessageWindowProgramTest, WithoutHistoryALongChatKeepsEveryMessage)
{
    const int ann = contacts["ann"];
    CHistoryStore history(&Program().Services());
    history.SetHistoryEnabled(0, false);
    history.SetHistoryEnabled(1, false);
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(window->HasChat(ann));
    const int count = 700;
    for (int i = 0; i < count; ++i) {
        const std::string text = "kept " + std::to_string(i) + (i == 3 ? " needle" : "");
        Receive(ann, std::u16string(text.begin(), text.end()).c_str());
    }
    CChatLogView* view = Page(ann)->GetLogView();
    CLayoutDocument* document = view->GetDocument();
    ASSERT_TRUE(RunUntil([&] { return view->GetStoredTotal() == count; }, 60000));
    EXPECT_LE(document->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);

    auto number = [&](int entry) { return Numbered(document, entry, u"kept "); };
    // Scrolled to: the oldest come back, in order.
    for (int steps = 0; view->GetStoredFirst() > 0 && steps < 20; ++steps) {
        SendMessageW(*view, WM_VSCROLL, SB_TOP, 0);
        jux::test::RunUntilIdle();
    }
    ASSERT_EQ(view->GetStoredFirst(), 0);
    for (int i = 0; i < document->GetCount(); ++i)
        ASSERT_EQ(number(i), i);

    // Found from the end of the log.
    SendMessageW(*view, WM_VSCROLL, SB_BOTTOM, 0);
    for (int steps = 0; view->GetStoredFirst() + document->GetCount() < count && steps < 20; ++steps)
        SendMessageW(*view, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_GT(view->GetStoredFirst(), 3);
    view->Find(u"needle", FindOptions{0, 0});
    ASSERT_GE(document->GetFindEntry(), 0);
    EXPECT_EQ(number(document->GetFindEntry()), 3);

    // "Copy all" holds every one, in order.
    view->CopyAll();
    ASSERT_TRUE(OpenClipboard(*view));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    const std::u16string copied(reinterpret_cast<const char16_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = "kept " + std::to_string(i) + (i == 3 ? " needle" : "");
        at = copied.find(std::u16string(text.begin(), text.end()), at);
        ASSERT_NE(at, std::u16string::npos) << text;
    }
}

// Messages to a closed chat wait as counts; the chat, once opened, shows
// every one of them from the history, in order.
TEST_F(MessageWindowProgramTest, AFloodToAClosedChatIsShownWhenItOpens)
{
    const int ann = contacts["ann"];
    ASSERT_FALSE(window->HasChat(ann));
    const int count = 1500;
    for (int i = 0; i < count; ++i) {
        const std::string text = "waiting " + std::to_string(i) + ";";
        Receive(ann, std::u16string(text.begin(), text.end()).c_str());
    }
    ASSERT_TRUE(RunUntil([&] { return Pending(ann) == count; }, 60000));
    ASSERT_FALSE(window->HasChat(ann));
    int whole = 0;
    for (const PendingEntry& entry : Program().ContactListCtrl()->GetPending())
        whole += entry.contact == ann;
    EXPECT_EQ(whole, static_cast<int>(CPendingMessages::KeptWhole));

    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(window->HasChat(ann));
    CChatLogView* view = Page(ann)->GetLogView();
    EXPECT_EQ(view->GetStoredTotal(), count);
    EXPECT_LE(view->GetDocument()->GetCount(), CChatLogView::kWindowEntries + CChatLogView::kReloadStep);
    const std::u16string all = view->GetText();
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = "waiting " + std::to_string(i) + ";";
        at = all.find(std::u16string(text.begin(), text.end()), at);
        ASSERT_NE(at, std::u16string::npos) << text;
    }
    EXPECT_EQ(all.find(u"waiting 0;", at), std::u16string::npos) << "shown once";
    EXPECT_TRUE(RunUntil([&] { return Pending(ann) == 0; }));
}

TEST_F(MessageWindowProgramTest, NothingIsSentOfflineOrBlank)
{
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    ASSERT_TRUE(window->HasChat(ann));
    plugin->TakeLog();

    // Offline: the text stays and the log says why.
    SetOnline(false);
    Type(ann, u"kept\r");
    EXPECT_EQ(Text(Page(ann)->GetInput()), u"kept");
    EXPECT_TRUE(LogHas(ann, u"Not sent"));

    // Online again, blanks and line breaks alone send nothing.
    SetOnline(true);
    SetWindowTextW(Page(ann)->GetInput(), u"  \r\n  ");
    window->Send();
    jux::test::RunUntilIdle();
    EXPECT_EQ(plugin->TakeLog().find("Send message"), std::string::npos);

    // The kept text goes once the account is back.
    SetWindowTextW(Page(ann)->GetInput(), u"kept");
    window->Send();
    ASSERT_TRUE(RunUntil([&] { return plugin->TakeLog().find("Send message(kept,-)") != std::string::npos; }));

    // Closing the only tab hides the window.
    window->CloseChat(ann);
    EXPECT_FALSE(IsWindowVisible(window->GetHwnd()));
}

TEST_F(MessageWindowProgramTest, InputToolbarAndKeysFollowTheSettings)
{
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    CChatPage* page = Page(ann);
    ASSERT_NE(page, nullptr);
    CMsgWindowSettings* settings = window->GetSettings();

    // Without Send on Enter the input grows to three lines, then scrolls.
    EditorOptions editor = settings->editor;
    editor.sendOnEnter = 0;
    settings->SetEditorOptions(editor);
    const int oneLine = page->GetInputHeight();
    Type(ann, u"one\rtwo\r");
    EXPECT_EQ(page->GetLineCount(), 3);
    EXPECT_EQ(page->GetInputHeight(), oneLine + 2 * page->GetLineHeight());
    EXPECT_FALSE(page->InputHasScrollBar());
    Type(ann, u"three\rfour");
    EXPECT_EQ(page->GetInputHeight(), oneLine + 2 * page->GetLineHeight());
    EXPECT_TRUE(page->InputHasScrollBar());
    // A final line break is cut when the text is sent.
    SetWindowTextW(page->GetInput(), u"last\r\n");
    plugin->TakeLog();
    window->Send();
    ASSERT_TRUE(RunUntil([&] { return plugin->TakeLog().find("Send message(last,-)") != std::string::npos; }));
    EXPECT_EQ(page->GetInputHeight(), oneLine);

    // Toolbar without the smilies button: Send sits right after the bar.
    ToolbarOptions toolbar = settings->toolbar;
    toolbar.showSmiliesButton = 0;
    toolbar.showSendButton = 1;
    settings->SetToolbarOptions(toolbar);
    jux::test::RunUntilIdle();
    CMsgToolbar* bar = window->GetToolbar();
    ASSERT_NE(bar, nullptr);
    RECT smilies{};
    RECT send{};
    GetWindowRect(*bar->GetSmiliesBar(), &smilies);
    GetWindowRect(*bar->GetSendButton(), &send);
    EXPECT_FALSE(IsWindowVisible(*bar->GetSmiliesButton()));
    EXPECT_TRUE(IsWindowVisible(*bar->GetSendButton()));
    EXPECT_EQ(send.left, smilies.right - (SCREEN_DPI + 48) / 96);

    // The toolbar's Send button clicks only when the stylus is pressed and
    // released on it: not for a press on a smiley released over it, nor for a
    // press on it released outside.
    SetWindowTextW(page->GetInput(), u"via button");
    plugin->TakeLog();
    POINT down{(send.left + send.right) / 2, (send.top + send.bottom) / 2};
    jux::test::StylusDown(smilies.left + 2, down.y);
    jux::test::RunUntilIdle();
    jux::test::StylusMove(down.x, down.y);
    jux::test::StylusUp(down.x, down.y);
    jux::test::RunUntilIdle();
    std::u16string withSmiley = Text(page->GetInput());
    ASSERT_NE(withSmiley, u"via button");  // the press chose a smiley
    jux::test::StylusDown(down.x, down.y);
    jux::test::RunUntilIdle();  // the button holds the stylus from here on
    jux::test::StylusMove(down.x - 60, down.y - 60);
    jux::test::StylusUp(down.x - 60, down.y - 60);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Text(page->GetInput()), withSmiley);
    EXPECT_EQ(plugin->TakeLog().find("Send message("), std::string::npos);
    jux::test::Tap(down.x, down.y);
    std::string sent;
    ASSERT_TRUE(RunUntil([&] {
        sent += plugin->TakeLog();
        return sent.find("Send message(") != std::string::npos;
    })) << sent;
    EXPECT_EQ(Text(page->GetInput()), u"");

    // Smileys shown as text: the bar empties and the menu drops "Smilies".
    ASSERT_GT(bar->GetSmiliesBar()->GetCount(), 0);
    AppearanceSettings look = CAppearanceManager::Instance()->GetSettings();
    look.textSmileys = 1;
    CAppearanceManager::Instance()->ApplySettings(look);
    jux::test::RunUntilIdle();
    EXPECT_EQ(bar->GetSmiliesBar()->GetCount(), 0);
    run->popups.clear();
    PostMessageW(window->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    jux::test::RunUntilIdle();
    ASSERT_EQ(run->popups.size(), 1u);
    std::string menu;
    for (const std::string& line : run->popups[0])
        menu += line + "|";
    EXPECT_EQ(menu.find("Smilies"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Send"), std::string::npos) << menu;

    // No toolbar: the strip moves down to the bottom.
    toolbar.showToolbar = 0;
    settings->SetToolbarOptions(toolbar);
    jux::test::RunUntilIdle();
    EXPECT_EQ(window->GetToolbar(), nullptr);
    RECT client{};
    GetClientRect(window->GetHwnd(), &client);
    EXPECT_EQ(window->GetStripRect().bottom, client.bottom);

    // Left key "Close" with the keys reversed: the right key closes every tab.
    ControlOptions control = settings->control;
    control.leftKey = 3;
    control.reverseKeys = 1;
    settings->SetControlOptions(control);
    PostMessageW(window->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    jux::test::RunUntilIdle();
    EXPECT_FALSE(window->HasChat(ann));
    EXPECT_FALSE(IsWindowVisible(window->GetHwnd()));
}

// Six chats: every tab is as wide as its picture and title need, so the
// titles show whole (nothing of a title runs into the padding at its tab's
// right end), and the current tab stays clear of the scroll arrows.
TEST_F(MessageWindowProgramTest, SixChatTabsShowTheirTitlesWhole)
{
    CContactList* list = Program().ContactList();
    list->BeginTransaction();
    const int group = list->AddGroup(static_cast<unsigned>(account));
    const int frank = list->AddContact(static_cast<unsigned>(account), group);
    list->SetString(frank, CJuxString(ContactList::Keys::Alias), CJuxString(u"frank"));
    list->EndTransaction();
    ASSERT_NE(frank, 0);
    for (const char* name : {"Bea", "ann", "cid", "dan", "eve"})
        window->OpenChat(contacts[name], 0);
    window->OpenChat(frank, 0);
    jux::test::RunUntilIdle();
    ASSERT_EQ(window->GetTabCount(), 6);
    jux::test::RunFor(200);
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("six_tabs").c_str()));

    const RECT& strip = window->GetStripRect();
    POINT origin{0, 0};
    ClientToScreen(window->GetHwnd(), &origin);
    const int padding = 4 * SCREEN_DPI / 96;
    const int icon = 16 * SCREEN_DPI / 96;
    const uint32_t face = jux::test::ReadPixel(origin.x + strip.right - 1, origin.y + strip.bottom - 2);
    int x = strip.left;
    int shown = 0;
    for (int i = window->GetFirstVisible(); i < window->GetTabCount(); ++i) {
        const int right = x + window->GetTabWidth(i);
        if (right > strip.right - 3 * icon - padding)
            break;  // under the arrows
        if (i != window->GetCurrentIndex()) {
            RECT pad{origin.x + right - padding + 1, origin.y + strip.top + 2, origin.x + right - 1,
                     origin.y + strip.bottom - 2};
            EXPECT_FALSE(HasInk(pad, face)) << "tab " << i << " ends at " << right;
        }
        ++shown;
        x = right;
    }
    EXPECT_GE(shown, 3);
    // The current tab is the last one opened, and it is in the clear.
    EXPECT_EQ(window->GetCurrentIndex(), 5);
    int end = strip.left;
    for (int i = window->GetFirstVisible(); i <= window->GetCurrentIndex(); ++i)
        end += window->GetTabWidth(i);
    EXPECT_LE(end, strip.right - 3 * icon - padding);
}

// A tapped link opens with no text cursor left in the read-only log; when no
// program can open it the user is told, in the user's language.
TEST_F(MessageWindowProgramTest, TappedLinkLeavesNoCursorAndAFailureIsTold)
{
    AppearanceSettings look = CAppearanceManager::Instance()->GetSettings();
    look.language = u"Russian";
    CAppearanceManager::Instance()->ApplySettings(look);
    const std::string opener = folder.Path() + "no-such-opener";
    setenv("JUX_URL_OPENER", opener.c_str(), 1);
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    Receive(ann, u"see http://example.com/jux");
    ASSERT_TRUE(RunUntil([&] { return LogHas(ann, u"http://example.com/jux"); }));
    jux::test::RunUntilIdle();

    CChatLogView* view = Page(ann)->GetLogView();
    CLayoutMessage* message = LastMessage(ann);
    ASSERT_NE(message, nullptr);
    RECT link{};
    for (const auto& line : message->GetBody()->GetLines())
        for (const auto& run : line->GetRuns())
            if (run->GetType() == 8)
                link = run->GetRect();
    ASSERT_FALSE(IsRectEmpty(&link));
    POINT tap{(link.left + link.right) / 2, (link.top + link.bottom) / 2 - view->GetPosition()};
    ClientToScreen(*view, &tap);
    jux::test::Tap(tap.x, tap.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(GetFocus(), static_cast<HWND>(*view));
    EXPECT_NE(jux::test::ShownCaret(), static_cast<HWND>(*view));

    // Bea's message may be shown first: other bubbles are put away.
    std::string told;
    EXPECT_TRUE(RunUntil([&] {
        std::u16string title, html;
        if (!jux::test::GetNotificationText(NotificationClsid, CNotificationsManager::BubbleId, title, html))
            return false;
        told = Utf8(CJuxString(html.c_str()));
        if (told.find("Нет программы, которая открыла бы ссылку http://example.com/jux") != std::string::npos)
            return true;
        PostMessageW(Program().Notifications()->GetTargetWindow(), WM_COMMAND, NotificationCmdHide, 0);
        return false;
    })) << told;
    jux::test::RunUntilIdle();
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("link_warning_russian").c_str()));
    unsetenv("JUX_URL_OPENER");

    // A tap beside the link is a place in the text again: the cursor shows.
    POINT beside{2, (link.top + link.bottom) / 2 - view->GetPosition()};
    ClientToScreen(*view, &beside);
    jux::test::Tap(beside.x, beside.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(jux::test::ShownCaret(), static_cast<HWND>(*view));
}

// The smiley picker's body is painted all over: no black around the smileys.
TEST_F(MessageWindowProgramTest, SmileyPickerBodyIsPainted)
{
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    jux::test::RunUntilIdle();
    static int black, pixels;
    static std::string shot;
    black = pixels = 0;
    shot = Shot("smiley_picker");
    run->choose = "Smilies";
    static HWND chat;
    chat = window->GetHwnd();
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND picker = GetForegroundWindow();
        // Looks again until the picker's dialog is in front with nothing left to paint.
        WCHAR cls[16] = {};
        if (!picker || picker == chat || !GetClassNameW(picker, cls, 16) || std::u16string(cls) != u"#32770" ||
            GetUpdateRect(picker, nullptr, FALSE))
            return;
        KillTimer(nullptr, id);
        RECT body{};
        GetClientRect(picker, &body);
        MapWindowPoints(picker, nullptr, reinterpret_cast<POINT*>(&body), 2);
        for (int y = body.top; y < body.bottom; ++y) {
            for (int x = body.left; x < body.right; ++x) {
                ++pixels;
                black += (jux::test::ReadPixel(x, y) & 0xFFFFFF) == 0;
            }
        }
        jux::test::SaveScreenshot(shot.c_str());
        jux::test::PressKey(VK_ESCAPE);
    });
    PostMessageW(window->GetHwnd(), WM_COMMAND, IDM_MSG_MENUKEY, 0);
    ASSERT_TRUE(RunUntil([&] { return pixels > 0; }));
    run->choose.clear();
    jux::test::RunUntilIdle();
    EXPECT_LT(black * 20, pixels) << black << " of " << pixels << " pixels black";
}

// Whether fontconfig knows a font for the language ("zh", "ja", "ko").
bool HasFontFor(const char* language)
{
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return found;
}

// The pixels one character leaves in the font, drawn black on white.
std::vector<uint32_t> Glyph(HFONT font, char16_t character)
{
    const int side = 4 * SCREEN_DPI / 96 * 8;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, side, side};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 1, 1, &character, 1);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// A chat in Chinese, Japanese and Korean shows their glyphs, not the boxes
// of characters the font lacks.
TEST_F(MessageWindowProgramTest, ChineseJapaneseAndKoreanShowTheirGlyphs)
{
    for (const char* language : {"zh", "ja", "ko"}) {
        if (!HasFontFor(language))
            GTEST_SKIP() << "no font for \"" << language << "\" is installed (a CJK font package is needed)";
    }
    const int ann = contacts["ann"];
    OpenChatFromList(Program(), ann);
    Receive(ann, u"中文 日本語 ひらがな 한국어");
    ASSERT_TRUE(RunUntil([&] { return LogHas(ann, u"한국어"); }));
    jux::test::RunFor(200);
    jux::test::RunUntilIdle();
    EXPECT_TRUE(jux::test::SaveScreenshot(Shot("cjk").c_str()));

    // Drawn in the chat's text font, each character differs from the box of
    // a character no font has, and from the others.
    HFONT font = window->GetSettings()->GetTextFontHandle();
    ASSERT_NE(font, nullptr);
    const std::vector<uint32_t> box = Glyph(font, u'\u0378');
    std::vector<std::vector<uint32_t>> seen;
    for (char16_t c : std::u16string(u"中日語ひ한국")) {
        std::vector<uint32_t> glyph = Glyph(font, c);
        EXPECT_NE(glyph, box) << "U+" << std::hex << static_cast<int>(c) << " is drawn as a box";
        for (const auto& other : seen)
            EXPECT_NE(glyph, other) << "U+" << std::hex << static_cast<int>(c);
        seen.push_back(glyph);
    }
}

}  // namespace
