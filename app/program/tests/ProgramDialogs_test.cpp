// The dialogs the real program opens from its contact list and main menu,
// started headless with the test plug-in: copying a contact's name, a
// contact's and the own details with the account's pages and their reload
// when details arrive, an account's options, and "Don't sleep".
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CEventArgInt.h"
#include "CMessageWindow.h"
#include "CSearchDialog.h"
#include "CSearchResultEventArg.h"
#include "ContactListEvents.h"
#include "IClAlerts.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "SearchResultPage.h"
#include "ServiceGuids.h"
#include "jux/IdleTimer.h"
#include "jux/TestScreen.h"

namespace {

using dialogtest::ClipboardText;
using dialogtest::Later;
using Lines = std::vector<std::string>;

// StartWithContacts leaves the plug-in's "page template" at 0. A test that needs the account to
// supply a page writes this value afterwards, while the account options test keeps the 0 and so
// gets a sheet that closes by itself.
constexpr int kPageTemplate = 300;

// Each test gets a fresh fixture: its own folder, program, plug-in and account, so no test sees
// what another one stored. The dialogs are modal, so a test queues a script with Later, sends the
// opening command, and checks what the script collected once that call returns.
class ProgramDialogsTest : public ::testing::Test {
protected:
    // Runs once, before the first test starts a program, because the screen has to be in place by
    // then.
    static void SetUpTestSuite()
    {
        // SDL's dummy driver needs no sound device; the 1 replaces a value already set in the
        // environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("240x320@96");
    }

    // The program with one test account whose contacts are in the list.
    void StartWithContacts()
    {
        // An ASSERT here leaves only this method, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a null program or a
        // zero contact.
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        plugin = std::make_unique<TestPlugin>(folder.Path());
        plugin->Set("page template", 0);
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        account = Program().Protocols()->AddAccount(TestPlugin::Guid);
        ASSERT_GT(account, 0);
        CContactList* list = Program().ContactList();
        CJuxArray<ContactListRef> items;
        // The list may learn of the account later than AddAccount returns, so this polls until the
        // list answers for it; only then is it filled.
        ASSERT_TRUE(RunUntil([&] { return list->GetAccountItems(static_cast<unsigned>(account), items); }));
        plugin->FillList(account);
        ASSERT_TRUE(RunUntil([&] {
            CJuxArray<ContactListRef> filled;
            if (!list->GetAccountItems(static_cast<unsigned>(account), filled))
                return false;
            for (int i = 0; i < filled.Count(); ++i) {
                CJuxString alias;
                // Entries without a contact are passed over before their alias is asked for.
                if (filled[i].contact && list->GetString(filled[i].contact, CJuxString(ContactList::Keys::Alias), alias) &&
                    Utf8(alias) == "Bea")
                    bea = filled[i].contact;
            }
            // 0 stands for "not found yet", so the list is fetched afresh and searched again until
            // the filled contacts have arrived.
            return bea != 0;
        }));
        // Drops what start-up and filling logged, so the first log a test reads holds only what
        // the test caused.
        plugin->TakeLog();
    }

    CProgram& Program() { return run->Program(); }

    // Makes Bea the current item and returns the command of the entry of
    // her menu (the right soft key's) with that text.
    int BeaMenuCommand(const std::string& text) { return ItemMenuCommand(Program(), CCLItem::Kind::Contact, bea, text); }

    // The test plug-in's log lines that start with the prefix.
    Lines PluginLines(const std::string& prefix)
    {
        Lines lines;
        // Takes the whole log, so lines with another prefix are lost too. A test that wants both
        // kinds has to call TakeLog itself and search the text.
        std::string log = plugin->TakeLog();
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            // When the last line has no newline, end is npos and substr simply stops at the end of
            // the text, so that line still counts.
            std::string line = log.substr(start, end - start);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // plain "starts with" test.
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
            // npos + 1 would wrap to 0 and read the log again without end, hence the jump to its
            // size. For "page 0 7\nGet x" start goes 0, 9, 14 and the loop stops.
            start = end == std::string::npos ? log.size() : end + 1;
        }
        return lines;
    }

    // Members are destroyed in reverse order, so the plug-in and the program go before the folder
    // they were given. Keep the folder first.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<TestPlugin> plugin;
    int account = 0;
    int bea = 0;
};

TEST_F(ProgramDialogsTest, CopyContactNamePutsTheAliasOnTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    int copy = BeaMenuCommand("Copy contact name");
    ASSERT_NE(copy, 0);
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(copy), 0);
    EXPECT_EQ(ClipboardText(), u"Bea");
}

TEST_F(ProgramDialogsTest, ContactDetailsShowTheAccountsPagesAndReloadWhenDetailsArrive)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    plugin->Set("page template", kPageTemplate);
    int details = BeaMenuCommand("Contact details");
    ASSERT_NE(details, 0);
    std::string bid = std::to_string(bea);
    Lines seen;
    bool shown = false;
    // The script runs inside the dialog's message loop, while the SendMessageW below is still
    // waiting. That is why it may capture the test's locals by reference.
    Later([&] {
        shown = jux::test::FindWindowByText(u"Page of the test plug-in", u"STATIC") != nullptr;
        // Takes the line logged when the page was first loaded, so seen starts with one entry and
        // the two expected reloads bring it to three.
        seen = PluginLines("page");
        auto post = [&](const char16_t* event, int first, int second) {
            Program().Services().PostEvent(Program().GuiQueue(), ProtocolsGuid, CJuxString(event),
                                           new CEventArgInt(first), second ? new CEventArgInt(second) : nullptr,
                                           false);
        };
        // Another contact's details, and the own details: no reload.
        post(u"Contact details received", account, bea + 1000);
        // A second number of 0 is posted as a null argument, which is how the own details are told
        // from a contact's.
        post(u"Details received", account, 0);
        // Bea's, once of each kind: two reloads.
        post(u"Contact details received", account, bea);
        post(u"Details received", account, bea);
        RunUntil([&] {
            Lines more = PluginLines("page");
            seen.insert(seen.end(), more.begin(), more.end());
            return seen.size() >= 3;
        }, 2000);
        // Reaching three lines would not reveal a fourth; this extra time lets an unwanted reload
        // show up in the log.
        jux::test::RunFor(200);
        Lines more = PluginLines("page");
        seen.insert(seen.end(), more.begin(), more.end());
        jux::test::PressKey(VK_TSOFT2);  // Close: nothing stored
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(details), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seen, (Lines{"page 0 " + bid, "page 0 " + bid, "page 0 " + bid}));
    EXPECT_TRUE(PluginLines("page").empty());
    // With the dialog closed a report reaches no dialog.
    Program().Services().PostEvent(Program().GuiQueue(), ProtocolsGuid, CJuxString(u"Contact details received"),
                                   new CEventArgInt(account), new CEventArgInt(bea), false);
    // Gives the posted event time to be delivered; without it the empty log below would prove
    // nothing.
    jux::test::RunFor(100);
    EXPECT_TRUE(PluginLines("page").empty());
}

TEST_F(ProgramDialogsTest, OwnDetailsFromTheMainMenuStoreOnOk)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    plugin->Set("page template", kPageTemplate);
    std::string aid = std::to_string(account);
    Lines seen;
    Later([&] {
        seen = PluginLines("page");
        Program().Services().PostEvent(Program().GuiQueue(), ProtocolsGuid, CJuxString(u"Details received"),
                                       new CEventArgInt(account), nullptr, false);
        RunUntil([&] {
            Lines more = PluginLines("page");
            seen.insert(seen.end(), more.begin(), more.end());
            return seen.size() >= 2;
        }, 2000);
        // The title bar's OK stores every page.
        HWND label = jux::test::FindWindowByText(u"Page of the test plug-in", u"STATIC");
        ASSERT_TRUE(label);
        // The label's parent is the page and the page's parent is the sheet, which is the window
        // that handles IDOK.
        SendMessageW(GetParent(GetParent(label)), WM_COMMAND, IDOK, 0);
    });
    // The second entry of "View/change my details" with one account.
    SendMessageW(Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST + 1, 0);
    // The script has already taken the loading lines, so this holds only what OK and the closing
    // logged.
    Lines stored = PluginLines("page");
    EXPECT_EQ(seen, (Lines{"page 0 " + aid, "page 0 " + aid}));
    // The lines carry the account's number, where a contact's details carry the contact's, and
    // their order is part of the check.
    EXPECT_EQ(stored, (Lines{"page 2 " + aid, "page 1 " + aid}));
}

TEST_F(ProgramDialogsTest, UpdateAsksTheAccountAgainAndReloadsThePages)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    plugin->Set("page template", kPageTemplate);
    int details = BeaMenuCommand("Contact details");
    ASSERT_NE(details, 0);
    std::string log;
    Later([&] {
        // Drops the lines from opening the dialog, so the "page 0" found later must come from
        // Update.
        plugin->TakeLog();
        jux::test::PressKey(VK_TSOFT1);  // Update
        jux::test::RunUntilIdle();
        log = plugin->TakeLog();
        jux::test::PressKey(VK_TSOFT2);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(details), 0);
    EXPECT_NE(log.find("Get contact details dlg info"), std::string::npos) << log;
    EXPECT_NE(log.find("page 0 " + std::to_string(bea)), std::string::npos) << log;
}

TEST_F(ProgramDialogsTest, AccountOptionsAskTheAccountForItsPages)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    // Without a page of its own the sheet closes at once.
    Program().ContactListCtrl()->Dialogs()->ShowAccountOptions(Program().MainWindow(), account);
    std::string log = plugin->TakeLog();
    EXPECT_NE(log.find(std::to_string(account) + " Get options dlg info"), std::string::npos) << log;
}

// A "Search result" as the protocols manager fires it to the GUI client.
void PostSearchResult(CProgram& program, int account, const SearchResultInfo* found)
{
    // A null result is posted as a null second argument and marks the end of the search.
    program.Services().PostEvent(program.GuiQueue(), ProtocolsGuid, CJuxString(u"Search result"),
                                 new CEventArgInt(account), found ? CreateSearchResultEventArg(*found) : nullptr,
                                 false);
}

SearchResultInfo Found(int contact, BYTE gender, WORD age)
{
    SearchResultInfo found;
    found.contact = contact;
    found.accountName = CJuxString(u"42");
    found.gender = gender;
    found.age = age;
    return found;
}

TEST_F(ProgramDialogsTest, SearchDialogListsWhatArrivesWhileASearchRuns)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    plugin->Set("page template", kPageTemplate);
    std::string log;
    std::vector<std::string> ages;
    // ListView_GetNextItem answers -1 when nothing is selected, so -2 still shows that the script
    // never got that far.
    int selected = -2;
    int rowsAfterLangChange = 0;
    std::string softKey;
    Later([&] {
        CSearchDialog* dialog = CurrentSearchDialog();
        ASSERT_NE(dialog, nullptr);
        // An ASSERT leaves only this inner lambda, so the IDCANCEL after it is still sent.
        // Otherwise a failed check would leave the modal dialog open and the test hanging.
        [&] {
            ASSERT_EQ(dialog->PageCount(), 2) << "the plug-in's page and Result";
            // While idle a result is dropped.
            SearchResultInfo early = Found(bea, 1, 20);
            PostSearchResult(Program(), account, &early);
            // Lets the early result be delivered while no search runs; if it were still queued,
            // the count of 0 would say nothing.
            jux::test::RunFor(100);
            EXPECT_EQ(dialog->ResultCount(), 0);

            plugin->TakeLog();
            SendMessageW(dialog->GetHwnd(), WM_COMMAND, CAppModalDialog::kApplyCommand, 0);
            log = plugin->TakeLog();
            EXPECT_EQ(dialog->CurrentTab(), 1) << "the Result page shows";
            // Gender 2 without an age, no gender with 40, age 1000 not shown,
            // F with 25; then the end.
            for (const SearchResultInfo& found : {Found(bea, 2, 0), Found(bea, 0, 40), Found(bea, 0, 1000), Found(bea, 1, 25)})
                PostSearchResult(Program(), account, &found);
            PostSearchResult(Program(), account, nullptr);
            RunUntil([&] { return !dialog->IsSearching() && ListView_GetItemCount(dialog->ResultList()) == 4; });
            jux::test::RunUntilIdle();
            for (int i = 0; i < dialog->ResultCount(); ++i) {
                CSearchDialog::Result result;
                dialog->GetResult(i, result);
                // Text 5 joins gender and age: gender 1 with 25 gives "F - 25", gender 2 with age
                // 0 gives "M", and gender 0 with 1000 gives an empty text.
                ages.push_back(Utf8(result.texts[5]));
            }
            selected = ListView_GetNextItem(dialog->ResultList(), -1, LVNI_SELECTED);
            CJuxString caption;
            dialog->GetSoftKeyCap(0, caption);
            softKey = Utf8(caption);
            // A language change reloads the pages; the rows stay.
            SendMessageW(dialog->GetHwnd(), WM_LANG_CHANGED, 0, 0);
            rowsAfterLangChange = ListView_GetItemCount(dialog->ResultList());
            // "Send message" on a contact of the list opens its chat.
            SearchResultPage::RunCommand(*dialog, dialog->PageWindow(1), SearchResultPage::kSendMessage, 0);
        }();
        SendMessageW(dialog->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST, 0);
    EXPECT_NE(log.find("Search(0,"), std::string::npos) << log;
    EXPECT_EQ(ages, (std::vector<std::string>{"M", "40", "", "F - 25"}));
    EXPECT_EQ(selected, 0) << "the first row stays selected";
    EXPECT_EQ(softKey, "Search");
    EXPECT_EQ(rowsAfterLangChange, 4);
    EXPECT_TRUE(Program().MessageWindow()->HasChat(bea));
    EXPECT_FALSE(Program().ContactList()->IsNotInList(bea)) << "no second contact for Bea";
    EXPECT_EQ(CurrentSearchDialog(), nullptr);
}

TEST_F(ProgramDialogsTest, SearchFromTheResultPageFirstAsksForACriteriaPage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    plugin->Set("page template", kPageTemplate);
    bool warned = false;
    // Starts as true, and warned as false, so the test fails if the script never runs.
    bool searching = true;
    std::string log;
    Later([&] {
        CSearchDialog* dialog = CurrentSearchDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->SelectTab(1);
        plugin->TakeLog();
        // The warning blocks the SendMessageW below until it is dismissed, so the script that
        // presses Return has to be queued first.
        Later([&] {
            warned = jux::test::FindWindowByText(u"Please, click need tab for search and try again") != nullptr;
            jux::test::PressKey(VK_RETURN);
        });
        SendMessageW(dialog->GetHwnd(), WM_COMMAND, CAppModalDialog::kApplyCommand, 0);
        searching = dialog->IsSearching();
        log = plugin->TakeLog();
        SendMessageW(dialog->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST, 0);
    EXPECT_TRUE(warned);
    EXPECT_FALSE(searching);
    EXPECT_EQ(log.find("Search("), std::string::npos) << log;
}

TEST_F(ProgramDialogsTest, DontSleepKeepsResettingTheIdleTimer)
{
    ASSERT_NO_FATAL_FAILURE(StartWithContacts());
    unsigned before = jux::IdleTimerResetCount();
    // With the setting off the count must stand still for this long, which shows that a later rise
    // comes from the setting.
    jux::test::RunFor(1500);
    EXPECT_EQ(jux::IdleTimerResetCount(), before);
    char on = 1;
    Program().Settings()->WriteByte(GuiGuid, CJuxString(u"Don't sleep"), &on);
    // The setting is written while the program runs, so this also checks that it takes effect
    // without a restart.
    EXPECT_TRUE(RunUntil([&] { return jux::IdleTimerResetCount() > before; }, 5000));
}

}  // namespace
