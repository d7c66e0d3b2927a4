// User search on a Vup account of the real program, headless at 192 dpi,
// against the scripted OSCAR server: the dialog opened from the main menu,
// the search pages' criteria as they reach the server, found users in the
// Result page, "Send message" opening a chat, and searches that send
// nothing ending at once. Saves screenshots of the pages and the dialog.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "CContactList.h"
#include "CMessageWindow.h"
#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CSearchDialog.h"
#include "CSettingsManager.h"
#include "CStatusToolbar.h"
#include "DialogScript.h"
#include "ProgramIds.h"
#include "ProgramTestSupport.h"
#include "SearchResultPage.h"
#include "ServiceGuids.h"
#include "VupProgramAccount.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;
using dialogtest::Later;
using OscarServerFrames::Bytes;

namespace {

// The same command starts a search and, sent again while one is running, stops it. The last test
// relies on both.
constexpr int kSearchCommand = 32774;
// The values double as page indices for SelectTab and PageWindow, so their order must follow the
// dialog's pages. The first test checks that there are five.
enum Tab { ByNumber, ByEmail, Global1, Global2, Result };

// Formats the half-open range [from, to) as spaced upper-case hex and cuts it at the end of the
// data, so a short frame gives a shorter string and a failed comparison, not a read past the end.
// Bytes 5F 05 become "5F 05".
std::string Hex(const Bytes& bytes, size_t from, size_t to)
{
    std::string out;
    char cell[4];
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
        out += (out.empty() ? "" : " ") + std::string(cell);
    }
    return out;
}

// One server serves the whole suite, while each test gets its own program folder, program run and
// account. The server's record and script therefore have to be set afresh in SetUp.
class VupSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("480x640@192");
        server = new CScriptedOscarServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // The order matters: the server is scripted first, the protocol's files are copied before the
    // program starts, and the account is added only once the program runs.
    void SetUp() override
    {
        server->Reset();
        CScriptedOscarServer::Account account;
        account.password = "secret";
        // Group "Friends" has id 1, and contact 20002 sits in it as item 1001 with its own name,
        // "Bob", in TLV 0x0131. The directory below calls the same number "Bobby", which lets a
        // test tell which of the two names wins.
        account.list = {{"Friends", 1, 0, 1, {}}, {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}}};
        OscarServerFrames::FoundUser zed;
        zed.number = 20003;
        zed.nickname = "Zed";
        zed.firstName = "Zoe";
        zed.lastName = "Zimmer";
        zed.email = "zed@example.org";
        zed.status = 1;
        zed.gender = 1;
        // Gender 1 with age 25 is what the result list shows as "F - 25". The other user has
        // gender 2 and no age, and shows as plain "M".
        zed.age = 25;
        OscarServerFrames::FoundUser bob;
        bob.number = 20002;
        bob.nickname = "Bobby";
        bob.gender = 2;
        account.directory = {{20002, bob}, {20003, zed}};
        server->SetAccount("10001", account);

        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        account_ = Program().Protocols()->AddAccount(VupProtocolGuid);
        ASSERT_NE(account_, 0);
        // The system picks the server's port when the suite starts, so the account can only be
        // pointed at it here, at run time.
        ConfigureScriptedVupAccount(*Program().Protocols(), account_, server->Port());
    }

    // The run is empty when SetUp failed before creating it. It is closed and released here, while
    // the folder it was started on still exists.
    void TearDown() override
    {
        if (run)
            run->Close();
        run.reset();
    }

    CProgram& Program() { return run->Program(); }

    // Asks for status 2 and waits until the status toolbar reports it, which takes the login and
    // start-up exchange with the server. A failed ASSERT leaves only this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE. On a timeout the message lists the frames the server
    // received.
    void GoOnline()
    {
        Program().Protocols()->SetStatus(account_, 2);
        ASSERT_TRUE(RunUntil([&] {
            AccountStatusInfo info;
            return Program().StatusToolbar().GetStatus(account_, info) && info.status == 2;
        }, 10000)) << ::testing::PrintToString(server->FrameNames());
    }

    // Opens the search dialog from the main menu's find entry and runs the
    // script inside it; the script closes it.
    void WithSearchDialog(const std::function<void(CSearchDialog&)>& script)
    {
        // Stays false if the delayed script found no dialog, so a test cannot pass without its
        // script having run.
        bool ran = false;
        // Has to be queued before the command below is sent: by the time that SendMessageW
        // returns, the script has run and the dialog is gone.
        Later([&] {
            CSearchDialog* dialog = CurrentSearchDialog();
            ASSERT_NE(dialog, nullptr);
            ran = true;
            jux::test::RunUntilIdle();
            script(*dialog);
            // A failed ASSERT inside the script returns only from the script, so this line still
            // closes the dialog and the test can go on to report.
            SendMessageW(dialog->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
        });
        SendMessageW(Program().MainWindow(), WM_COMMAND, ID_ACCOUNT_ENTRY_FIRST, 0);
        EXPECT_TRUE(ran);
        EXPECT_EQ(CurrentSearchDialog(), nullptr);
    }

    static std::string SoftKey(CSearchDialog& dialog)
    {
        CJuxString caption;
        dialog.GetSoftKeyCap(0, caption);
        return Utf8(caption);
    }

    // Presses "Search" and waits for the search to end.
    static void SearchAndWait(CSearchDialog& dialog)
    {
        SendMessageW(dialog.GetHwnd(), WM_COMMAND, kSearchCommand, 0);
        // Also holds at once for a search that ended within the command itself, so it serves
        // searches that send nothing too.
        EXPECT_TRUE(RunUntil([&] { return !dialog.IsSearching(); }, 5000));
        jux::test::RunUntilIdle();
    }

    static HWND Page(CSearchDialog& dialog, Tab tab) { return dialog.PageWindow(tab); }

    static void Shot(const char* what)
    {
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot((std::string("vup_search_") + what + "_192.png").c_str()));
    }

    // The search requests (15/02 with command 0x07D0) the server got.
    std::vector<Bytes> SearchRequests()
    {
        std::vector<Bytes> found;
        for (const CScriptedOscarServer::Frame& frame : server->Frames()) {
            // The SNAC header takes 10 bytes and the TLV header 4, so the meta block starts at 14
            // and its little-endian command at 20: D0 07 is 0x07D0. Requiring 26 bytes makes sure
            // the subtype at 24 is there, but its value is not compared, so every request with
            // this command counts.
            if (frame.Name() == "15/02" && frame.data.size() >= 26 && frame.data[20] == 0xD0 && frame.data[21] == 0x07)
                found.push_back(frame.data);
        }
        return found;
    }

    static inline CScriptedOscarServer* server = nullptr;
    // Declared before the run, so that it is destroyed after it.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    int account_ = 0;
};

// Fills in criteria on three pages, starts the search from the last of them and compares the one
// request byte by byte, which shows that the criteria of pages no longer in front are sent as
// well.
TEST_F(VupSearchTest, WhitePagesSearchCarriesTheCriteriaOfEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    WithSearchDialog([&](CSearchDialog& dialog) {
        ASSERT_EQ(dialog.PageCount(), 5);
        EXPECT_EQ(SoftKey(dialog), "Search");
        Shot("by_number");
        dialog.SelectTab(ByEmail);
        SetDlgItemTextW(Page(dialog, ByEmail), 1109, u"ann@example.org");
        Shot("by_email");
        dialog.SelectTab(Global1);
        HWND global1 = Page(dialog, Global1);
        SetDlgItemTextW(global1, 1112, u"Ann");
        EXPECT_EQ(SendDlgItemMessageW(global1, 1118, CB_GETCOUNT, 0, 0), 3) << "empty, Female, Male";
        EXPECT_EQ(SendDlgItemMessageW(global1, 1120, CB_GETCOUNT, 0, 0), 8);
        // Index 7 is the last of the eight entries. It reaches the server as the range 60 to 231,
        // the bytes 3C 00 E7 00 below.
        SendDlgItemMessageW(global1, 1120, CB_SETCURSEL, 7, 0);  // "60 ..."
        Shot("global1");
        dialog.SelectTab(Global2);
        HWND global2 = Page(dialog, Global2);
        // A start index of -1 makes the combo box search from its first entry, and CB_ERR means
        // that no entry begins with "Art".
        ASSERT_NE(SendDlgItemMessageW(global2, 1128, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(u"Art")),
                  CB_ERR);
        SetDlgItemTextW(global2, 1130, u"chess");
        CheckDlgButton(global2, 1131, BST_CHECKED);
        Shot("global2");
        SearchAndWait(dialog);
        EXPECT_EQ(dialog.CurrentTab(), Result);
        // The dialog has moved on to the Result page but still remembers the page the search was
        // started from.
        EXPECT_EQ(dialog.ChosenPage(), Global2);
        EXPECT_EQ(SoftKey(dialog), "Search") << "nobody is called Ann: the end came";
    });
    std::vector<Bytes> requests = SearchRequests();
    ASSERT_EQ(requests.size(), 1u);
    const Bytes& data = requests[0];
    // TLV 1 and the meta header (the meta sequence left out), then the
    // white-pages search: nickname, e-mail, age 60 to 231, the interests
    // category "Art" (100) with its keywords, online only.
    EXPECT_EQ(Hex(data, 10, 22), "00 01 00 47 45 00 11 27 00 00 D0 07");
    // Each criterion is a little-endian type and length, then its value. Texts carry their own
    // length, which counts the closing zero: "Ann" is 04 00 41 6E 6E 00, six bytes, hence 06 00
    // before it. For the interests, 0A 00 covers the category 64 00 and "chess" with its length.
    EXPECT_EQ(Hex(data, 24, data.size()),
              "5F 05 "
              "54 01 06 00 04 00 41 6E 6E 00 "
              "5E 01 12 00 10 00 61 6E 6E 40 65 78 61 6D 70 6C 65 2E 6F 72 67 00 "
              "68 01 04 00 3C 00 E7 00 "
              "EA 01 0A 00 64 00 06 00 63 68 65 73 73 00 "
              "30 02 01 00 01");
}

// Follows two found users through "Send message": Zed, who is not in the contact list, and Bob,
// who is. The contact ids are kept outside the script so that the list and the chats can be
// checked after the dialog has closed.
TEST_F(VupSearchTest, FoundUserListsAndSendMessageOpensAChat)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    CContactList* list = Program().ContactList();
    int found = 0;
    int bob = 0;
    WithSearchDialog([&](CSearchDialog& dialog) {
        SetDlgItemTextW(Page(dialog, ByNumber), 1107, u"20003");
        SendMessageW(dialog.GetHwnd(), WM_COMMAND, kSearchCommand, 0);
        // "Stop" while searching; a fast answer may have ended it already.
        const std::string key = SoftKey(dialog);
        EXPECT_TRUE(key == "Stop" || !dialog.IsSearching()) << key;
        ASSERT_TRUE(RunUntil([&] { return !dialog.IsSearching(); }));
        jux::test::RunUntilIdle();
        HWND rows = dialog.ResultList();
        ASSERT_EQ(ListView_GetItemCount(rows), 1);
        EXPECT_EQ(ListView_GetNextItem(rows, -1, LVNI_SELECTED), 0) << "the first result is selected";
        CSearchDialog::Result zed;
        ASSERT_TRUE(dialog.GetResult(0, zed));
        EXPECT_EQ(Utf8(zed.texts[0]), "20003");
        EXPECT_EQ(Utf8(zed.texts[1]), "Zed");
        EXPECT_EQ(Utf8(zed.texts[4]), "zed@example.org");
        EXPECT_EQ(Utf8(zed.texts[5]), "F - 25");
        // A found user already has a contact id, but one marked as not in the list. Sending a
        // message is what changes that further down.
        EXPECT_TRUE(list->IsNotInList(zed.contact));
        Shot("result");

        // Tap and hold on the row: "Send message".
        RECT row{};
        ListView_GetItemRect(rows, 0, &row, LVIR_BOUNDS);
        POINT centre{row.left + 40, (row.top + row.bottom) / 2};  // the row runs past the screen
        ClientToScreen(rows, &centre);
        // Names the entry to be picked from the popup menu that the long press opens. The popups
        // are cleared first so that exactly one is recorded.
        run->choose = "Send message";
        run->popups.clear();
        jux::test::PressAndHold(centre.x, centre.y);
        jux::test::RunUntilIdle();
        ASSERT_EQ(run->popups.size(), 1u);
        // The row's items, the account's own after a separator, and "Clear".
        std::vector<std::string> texts;
        // Keeps the part before '#'. An entry without one stays whole, since substr accepts npos
        // as a length.
        for (const std::string& entry : run->popups[0])
            texts.push_back(entry.substr(0, entry.find('#')));
        EXPECT_EQ(texts, (std::vector<std::string>{"Copy contact name", "Send message", "Contact details", "-",
                                                   "Add contact", "Clear"}));
        // The row is read again because adding the user gave it a different contact id. The id in
        // zed is out of date from here on.
        CSearchDialog::Result added;
        ASSERT_TRUE(dialog.GetResult(0, added));
        found = added.contact;
        EXPECT_NE(found, zed.contact) << "a contact of the list now";

        // A user already in the list: the chat opens with that contact.
        SetDlgItemTextW(Page(dialog, ByNumber), 1107, u"20002");
        dialog.SelectTab(ByNumber);
        SearchAndWait(dialog);
        CSearchDialog::Result bobby;
        ASSERT_EQ(dialog.ResultCount(), 1);
        ASSERT_TRUE(dialog.GetResult(0, bobby));
        EXPECT_EQ(Utf8(bobby.texts[5]), "M");
        bob = bobby.contact;
        // Runs the command directly, without the popup. Bob's contact id must stay the same, as he
        // needs no adding.
        SearchResultPage::RunCommand(dialog, Page(dialog, Result), SearchResultPage::kSendMessage, 0);
        ASSERT_TRUE(dialog.GetResult(0, bobby));
        EXPECT_EQ(bobby.contact, bob);
        run->choose.clear();
    });
    ASSERT_NE(found, 0);
    EXPECT_FALSE(list->IsNotInList(found));
    CJuxString name;
    EXPECT_TRUE(list->GetString(found, CJuxString(u"Account name"), name));
    EXPECT_EQ(Utf8(name), "20003");
    EXPECT_TRUE(list->GetString(found, CJuxString(u"CL Alias"), name));
    EXPECT_EQ(Utf8(name), "Zed");
    EXPECT_TRUE(Program().MessageWindow()->HasChat(found));
    EXPECT_FALSE(list->IsNotInList(bob));
    EXPECT_TRUE(list->GetString(bob, CJuxString(u"CL Alias"), name));
    EXPECT_EQ(Utf8(name), "Bob") << "a contact of the list keeps its name";
    EXPECT_TRUE(Program().MessageWindow()->HasChat(bob));
}

// Covers a number of 0, an empty e-mail, a search stopped by hand and a search while offline,
// counting the requests the server recorded.
TEST_F(VupSearchTest, SearchesThatSendNothingEndAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    WithSearchDialog([&](CSearchDialog& dialog) {
        // Number 0, then an empty e-mail.
        SetDlgItemTextW(Page(dialog, ByNumber), 1107, u"0");
        SearchAndWait(dialog);
        EXPECT_EQ(SoftKey(dialog), "Search");
        dialog.SelectTab(ByEmail);
        SearchAndWait(dialog);
        EXPECT_EQ(SoftKey(dialog), "Search");
        EXPECT_EQ(dialog.ChosenPage(), ByEmail);

        // "Search" twice: the second press stops, nothing more is sent.
        dialog.SelectTab(ByNumber);
        SetDlgItemTextW(Page(dialog, ByNumber), 1107, u"20003");
        // Muting holds back only the answer; the request is still recorded. Without a reply the
        // search cannot end by itself, so the soft key must read "Stop" after the first press.
        server->Mute("15/02", true);
        SendMessageW(dialog.GetHwnd(), WM_COMMAND, kSearchCommand, 0);
        EXPECT_EQ(SoftKey(dialog), "Stop");
        SendMessageW(dialog.GetHwnd(), WM_COMMAND, kSearchCommand, 0);
        EXPECT_EQ(SoftKey(dialog), "Search");
        server->Mute("15/02", false);
    });
    // The server records frames on its own thread, so the request may arrive after the dialog has
    // closed. The count is compared only after this wait.
    EXPECT_TRUE(RunUntil([&] { return !SearchRequests().empty(); }));
    EXPECT_EQ(SearchRequests().size(), 1u) << "only the stopped search by number";

    // Offline: the search ends without a request.
    Program().Protocols()->SetStatus(account_, 0);
    // The search below must start when the account is really offline, and the status change takes
    // effect only some time after the call.
    ASSERT_TRUE(RunUntil([&] {
        AccountStatusInfo info;
        return Program().StatusToolbar().GetStatus(account_, info) && info.status == 0;
    }));
    WithSearchDialog([&](CSearchDialog& dialog) {
        SetDlgItemTextW(Page(dialog, ByNumber), 1107, u"20003");
        SearchAndWait(dialog);
        EXPECT_EQ(SoftKey(dialog), "Search");
        EXPECT_EQ(dialog.ResultCount(), 0);
    });
    // Still the one request from before, so the offline search added none.
    EXPECT_EQ(SearchRequests().size(), 1u);
}

}  // namespace
