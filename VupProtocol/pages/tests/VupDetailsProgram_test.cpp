// The Vup details pages in the real program, headless at 192 dpi, with the
// plug-in from the program folder and an account on the scripted OSCAR
// server: own details arrive, fill the pages and go back as exact save
// requests; offline they cannot be edited; a contact's details asked for
// from its menu show on the read-only pages. Screenshots of every page are
// kept in JUX_SHOTS_DIR when it is set.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CAccountDetailsDialog.h"
#include "CAppearanceManager.h"
#include "CContactDetailsDialog.h"
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CSettingsManager.h"
#include "CTime.h"
#include "ContactListEvents.h"
#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "VupProgramAccount.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;
using OscarServerFrames::Bytes;
using OscarServerFrames::UserDetails;

namespace {

constexpr int kNote = 1040;
constexpr int kOfflineNote = 1110;
constexpr uint32_t kOwner = 10001;

// The own-details dialog driven by a script: DoModal blocks, so a test acts on the dialog from
// `script`, which gets the open dialog.
class OwnDialog : public dialogtest::Scripted<CAccountDetailsDialog, OwnDialog> {
public:
    using Scripted::Scripted;
};

class ContactDialog : public dialogtest::Scripted<CContactDetailsDialog, ContactDialog> {
public:
    using Scripted::Scripted;
};

// A script that closes its dialog when an assertion stopped it early, so
// that a failure never leaves the test waiting in the dialog's loop.
template <class Dialog>
std::function<void(Dialog&)> Guarded(std::function<void(Dialog&)> body)
{
    // An ASSERT returns from the lambda it stands in and no further, so DoModal would go on
    // waiting. The body is captured by value because the returned function outlives the argument.
    return [body](Dialog& d) {
        body(d);
        if (::testing::Test::HasFatalFailure())
            d.Command(IDCANCEL);
    };
}

std::u16string Str(const CJuxString& s) { return std::u16string(s.GetUnits() ? s.GetUnits() : u"", s.GetLength()); }

std::u16string Item(HWND page, int id) { return dialogtest::DlgItemText(page, id); }

// Returns -1 without a selection, so that this differs from the empty item, whose code is 0.
int ComboCode(HWND page, int id)
{
    LRESULT selected = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
    return selected < 0 ? -1 : static_cast<int>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, selected, 0));
}

std::string Hex(const Bytes& bytes, size_t from = 0)
{
    std::string out;
    char cell[4];
    for (size_t i = from; i < bytes.size(); ++i) {
        // A cell holds two digits, a space and the terminating zero. The last byte gets no space,
        // so the result compares equal to a literal such as "EA 01".
        snprintf(cell, sizeof cell, i + 1 < bytes.size() ? "%02X " : "%02X", bytes[i]);
        out += cell;
    }
    return out;
}

// The account's details as the server answers them. The three cities differ, so a value shown on
// the wrong page is noticed, and just two languages and two interests are set, so that empty rows
// are covered too.
UserDetails OwnDetails()
{
    UserDetails d;
    d.nickname = "Ann";
    d.firstName = "Anna";
    d.lastName = "Smith";
    d.email = "ann@mail.org";
    d.homeCity = "Berlin";
    d.homeState = "BE";
    d.homePhone = "030 1234";
    d.homeAddress = "Main street 1";
    d.cellPhone = "0170 555";
    d.homeZip = "10115";
    d.homeCountry = 49;
    d.workCity = "Potsdam";
    d.workState = "BB";
    d.workPhone = "0331 77";
    d.workZip = "14467";
    d.workCountry = 49;
    d.company = "Harbour Works";
    d.department = "Mobile";
    d.position = "Engineer";
    d.occupation = 5;
    d.workPage = "works.example.org";
    d.age = 36;
    d.gender = 1;
    d.homePage = "ann.example.org";
    d.birthYear = 1990;
    d.birthMonth = 5;
    d.birthDay = 17;
    d.languages[0] = 12;
    d.languages[1] = 19;
    d.city = "Hamburg";
    d.state = "HH";
    d.country = 49;
    d.maritalStatus = 20;
    d.about = "Hello there";
    d.interests = {{113, "jazz"}, {120, "chess"}};
    return d;
}

// Values chosen for the display's edge cases: beside the two marked ones, languages[1] stays unset
// between two set entries, so the joined text must skip it.
UserDetails BobDetails()
{
    UserDetails d;
    d.nickname = "Bobby";
    d.firstName = "Robert";
    d.lastName = "Brown";
    d.email = "bob@mail.org";
    d.homeCity = "London";
    d.homeCountry = 44;
    d.workCountry = 777;  // no name in the file
    d.occupation = 14;
    d.age = 41;
    d.gender = 2;
    d.birthYear = 1984;
    d.birthMonth = 13;  // no date
    d.birthDay = 2;
    d.languages[0] = 12;
    d.languages[2] = 38;
    d.country = 1;
    d.maritalStatus = 10;
    d.about = "Hi";
    d.interests = {{104, "linux"}};
    return d;
}

class VupDetailsProgramTest : public ::testing::Test {
protected:
    // The server is shared by the suite and SetUp resets it for each test; the screen and the
    // audio driver are chosen before the program first starts.
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("480x640@192");
        server = new CScriptedOscarServer();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->IsListening());
        server->Reset();
        // The plug-in has to lie in the temporary program folder before ProgramRun starts, since
        // the program loads it from there.
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        CScriptedOscarServer::Account account;
        account.password = "secret";
        // Entries give name, group id, item id, type and extra fields. The first is the group;
        // 20003 has no alias field and so appears under its number, and 10001 puts the user's own
        // number in the list.
        account.list = {{"Friends", 1, 0, 1, {}},
                        {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}},
                        {"20003", 1, 1002, 0, {}},
                        {"10001", 1, 1003, 0, {{0x0131, OscarServerFrames::Text("Me")}}}};
        account.details[kOwner] = OwnDetails();
        account.details[20002] = BobDetails();
        account.details[20003].nickname = "Carl";
        server->SetAccount("10001", account);

        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        account_ = Program().Protocols()->AddAccount(VupProtocolGuid);
        ASSERT_NE(account_, 0);
        ConfigureScriptedVupAccount(Protocols(), account_, server->Port());
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at an assertion, and `run` may then still be null.
        if (run)
            run->Close();
        run.reset();
    }

    CProgram& Program() { return run->Program(); }
    CProtocolsManager& Protocols() { return *Program().Protocols(); }


    int Status()
    {
        int status = -1;
        Protocols().GetStatus(account_, &status);
        return status;
    }

    // Online with the list in the contact list.
    void GoOnline()
    {
        // Being online and having the list are separate steps, so both are waited for; a test that
        // looked up Bob on the status alone could get 0.
        Protocols().SetStatus(account_, 2);
        ASSERT_TRUE(RunUntil([&] { return Status() == 2 && Contact("Bob") != 0; }, 10000))
            << ::testing::PrintToString(server->FrameNames());
    }

    // Walks the account's items and returns the first contact whose alias equals the text exactly,
    // or 0. Items with contact 0 are passed over. The result is the reference the property calls
    // take, not the Vup number.
    int Contact(const std::string& alias)
    {
        CContactList* list = Program().ContactList();
        CJuxArray<ContactListRef> items;
        if (!list->GetAccountItems(static_cast<unsigned>(account_), items))
            return 0;
        for (int i = 0; i < items.Count(); ++i) {
            CJuxString name;
            if (items[i].contact && list->GetString(items[i].contact, CJuxString(ContactList::Keys::Alias), name) &&
                Utf8(name) == alias)
                return items[i].contact;
        }
        return 0;
    }

    std::string Setting(const char16_t* key)
    {
        CJuxString value;
        // The marker tells a key that was never stored from one stored as empty text; the tests
        // rely on both.
        return Protocols().GetAccountString(account_, CJuxString(key), value) ? Utf8(value) : "<none>";
    }

    std::string Property(int contact, const char16_t* key)
    {
        CJuxString value;
        return Program().ContactList()->GetString(contact, CJuxString(key), value) ? Utf8(value) : "<none>";
    }

    // The data of every meta request of that subcommand among the frames.
    static std::vector<Bytes> MetaOf(const std::vector<CScriptedOscarServer::Frame>& frames, uint16_t subcommand)
    {
        std::vector<Bytes> found;
        for (const auto& frame : frames) {
            const Bytes& d = frame.data;
            // Bytes 24 and 25 hold the subcommand, low byte first: 3A 0C is 0x0C3A. The size test
            // comes before them so that a short frame is not read past its end.
            if (frame.Name() == "15/02" && d.size() >= 26 && (d[24] | d[25] << 8) == subcommand)
                found.push_back(d);
        }
        return found;
    }
    std::vector<Bytes> MetaRequests(uint16_t subcommand) { return MetaOf(server->Frames(), subcommand); }

    // The save request's bytes as they must be, around the random request id
    // and meta sequence the frame carries.
    static std::string ExpectedSave(const Bytes& frame, const std::string& tlvs)
    {
        // Each byte is written as three characters but the last as two: "EA 01 05" has 8
        // characters, and (8 + 1) / 3 gives 3.
        const size_t tlvBytes = (tlvs.size() + 1) / 3;
        // Twelve fixed bytes stand between the first length and the fields. The first length is
        // high byte first; the second, low byte first, leaves out its own two bytes. With the 20
        // field bytes of the e-mail save they are 32 and 30, written 00 20 and 1E 00.
        const size_t inner = 12 + tlvBytes;
        char head[160];
        snprintf(head, sizeof head,
                 "00 15 00 02 00 00 %02X %02X %02X %02X 00 01 %02X %02X %02X %02X 11 27 00 00 D0 07 %02X %02X 3A 0C ",
                 frame[6], frame[7], frame[8], frame[9], static_cast<unsigned>(inner >> 8),
                 static_cast<unsigned>(inner & 0xFF), static_cast<unsigned>((inner - 2) & 0xFF),
                 static_cast<unsigned>((inner - 2) >> 8), frame[22], frame[23]);
        return head + tlvs;
    }

    void Shot(const std::string& name)
    {
        // Pending paint messages are handled first, or the picture could show the state before the
        // last change.
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(("vup_details_" + name + "_192.png").c_str()));
    }

    static CScriptedOscarServer* server;
    // Declared before `run`, so the folder is destroyed after the program that uses it.
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    int account_ = 0;
};

CScriptedOscarServer* VupDetailsProgramTest::server = nullptr;

TEST_F(VupDetailsProgramTest, OwnDetailsArriveFillThePagesAndChangesGoBackPageByPage)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    OwnDialog dialog(Program().MainWindow(), account_);
    dialog.script = Guarded<OwnDialog>([&](OwnDialog& d) {
        ASSERT_EQ(d.PageCount(), 9);
        // The account asked for its details when the pages were asked for;
        // they are stored as it settings, and the dialog reloads.
        ASSERT_TRUE(RunUntil([&] { return Setting(u"Vup: about") == "Hello there"; }, 5000));
        // The message is posted, so the reload happens while RunUntilIdle pumps the queue; without
        // that call the reads below would see the old fields.
        PostMessageW(d.GetHwnd(), CDetailsDialog::kReloadMessage, static_cast<WPARAM>(account_), 0);
        jux::test::RunUntilIdle();

        HWND general = d.PageWindow(0);
        EXPECT_EQ(Item(general, 1056), u"Account name");
        EXPECT_EQ(Item(general, 1002), u"10001");
        EXPECT_EQ(Item(general, 1003), u"Ann");
        EXPECT_EQ(Item(general, 1006), u"ann@mail.org");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(general, kOfflineNote)));
        HWND home = d.PageWindow(1);
        EXPECT_EQ(ComboCode(home, 1007), 49);
        EXPECT_EQ(Item(home, 1007), u"Germany");
        EXPECT_EQ(Item(home, 1008), u"Berlin");
        EXPECT_EQ(Item(d.PageWindow(2), 1015), u"14467");
        EXPECT_EQ(ComboCode(d.PageWindow(3), 1019), 5);
        HWND personal = d.PageWindow(5);
        EXPECT_EQ(Item(personal, 1028), u"Female");
        EXPECT_EQ(Item(personal, 1030), u"Married");
        EXPECT_EQ(ComboCode(personal, 1045), 12);
        EXPECT_EQ(ComboCode(personal, 1046), 19);
        // The third language is unset: its combo stands on the empty item, code 0, and not at -1.
        EXPECT_EQ(ComboCode(personal, 1047), 0);
        SYSTEMTIME birthday{};
        ASSERT_EQ(DateTime_GetSystemtime(GetDlgItem(personal, 1032), &birthday), static_cast<DWORD>(GDT_VALID));
        EXPECT_EQ(birthday.wYear * 10000 + birthday.wMonth * 100 + birthday.wDay, 19900517);
        // Ids repeat between pages: 1032 is the birthday on page 5 and the country here, so a
        // control is named by page and id.
        EXPECT_EQ(Item(d.PageWindow(6), 1032), u"Germany");
        HWND interests = d.PageWindow(7);
        EXPECT_EQ(Item(interests, 1039), u"Music");
        EXPECT_EQ(Item(interests, 1037), u"chess");
        EXPECT_EQ(ComboCode(interests, 1041), 0);
        EXPECT_EQ(Item(d.PageWindow(8), 1039), u"Hello there");
        for (int i = 0; i < 9; ++i) {
            d.SelectTab(i);
            Shot("own_" + std::to_string(i));
        }

        // An e-mail on the first page, the city on the second, the third
        // row's keywords: one request per page, in page order.
        SetDlgItemTextW(general, 1006, u"ann@home.org");
        SetDlgItemTextW(home, 1008, u"Hamburg");
        SetDlgItemTextW(interests, 1038, u"go");
        d.Command(IDOK);
    });
    dialog.DoModal();
    // The requests travel over a connection, so they may arrive after DoModal has returned.
    ASSERT_TRUE(server->WaitFor([&](const auto& frames) { return MetaOf(frames, 0x0C3A).size() == 3; }));
    std::vector<Bytes> saves = MetaRequests(0x0C3A);
    // The field's length 10 00 is 16: two bytes that give the text size 13, the 12 characters with
    // their zero, and one byte more at the end.
    EXPECT_EQ(Hex(saves[0]), ExpectedSave(saves[0], "5E 01 10 00 0D 00 61 6E 6E 40 68 6F 6D 65 2E 6F 72 67 00 00"));
    EXPECT_EQ(Hex(saves[1]), ExpectedSave(saves[1], "90 01 0A 00 08 00 48 61 6D 62 75 72 67 00"));
    // Changing one row sends all four, each with its code and keywords: 71 00 is 113 and 78 00 is
    // 120. The third row has keywords but code 0, and the empty fourth has a text of just the
    // zero.
    EXPECT_EQ(Hex(saves[2]), ExpectedSave(saves[2], "EA 01 09 00 71 00 05 00 6A 61 7A 7A 00 "
                                                    "EA 01 0A 00 78 00 06 00 63 68 65 73 73 00 "
                                                    "EA 01 07 00 00 00 03 00 67 6F 00 "
                                                    "EA 01 05 00 00 00 01 00 00"));
    // Storing also writes the edits to the account's settings, without waiting for them to come
    // back from the server.
    EXPECT_EQ(Setting(u"Vup: home city"), "Hamburg");
    EXPECT_EQ(Setting(u"Vup: interest keys3"), "go");

    // Opened again, the network's values come back over the edits; storing
    // them unchanged sends nothing.
    OwnDialog again(Program().MainWindow(), account_);
    again.script = Guarded<OwnDialog>([&](OwnDialog& d) {
        // The server still answers with the values of OwnDetails, so the change from "Hamburg" to
        // "Berlin" proves that a fresh reply has arrived.
        ASSERT_TRUE(RunUntil([&] { return Setting(u"Vup: home city") == "Berlin"; }, 5000));
        ASSERT_TRUE(RunUntil([&] { return Setting(u"Vup: interest keys3").empty(); }, 5000));
        PostMessageW(d.GetHwnd(), CDetailsDialog::kReloadMessage, static_cast<WPARAM>(account_), 0);
        jux::test::RunUntilIdle();
        EXPECT_EQ(Item(d.PageWindow(1), 1008), u"Berlin");
        d.Command(IDOK);
    });
    again.DoModal();
    // That nothing is sent cannot be waited for, so an unwanted request gets some time to show up
    // before the count is taken.
    jux::test::RunFor(300);
    EXPECT_EQ(MetaRequests(0x0C3A).size(), 3u);
    EXPECT_EQ(MetaRequests(0x04D0).size(), 2u);
}

TEST_F(VupDetailsProgramTest, OfflineTheOwnDetailsAreShownButOnlyTheNoteCanChange)
{
    // The account does not go online here, so the details to show are written straight into its
    // settings.
    Protocols().SetAccountString(account_, CJuxString(u"Vup: nick name"), CJuxString(u"Ann"));
    const short unknownCountry = 4242;
    Protocols().SetAccountWord(account_, CJuxString(u"Vup: home country code"), &unknownCountry);
    OwnDialog dialog(Program().MainWindow(), account_);
    dialog.script = Guarded<OwnDialog>([&](OwnDialog& d) {
        HWND general = d.PageWindow(0);
        EXPECT_EQ(Item(general, 1003), u"Ann");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(general, 1003)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(general, kOfflineNote)));
        EXPECT_EQ(Item(general, kOfflineNote), u"Your details can be changed only while the account is online.");
        // A code the lookup file lacks shows as itself.
        EXPECT_EQ(Item(d.PageWindow(1), 1007), u"4242");
        EXPECT_EQ(ComboCode(d.PageWindow(1), 1007), 4242);
        HWND about = d.PageWindow(8);
        // The note is the user's own and no part of the network's details, so it stays editable
        // and is stored without a connection.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(about, kNote)));
        SetDlgItemTextW(about, kNote, u"my own note");
        Shot("own_offline");
        d.Command(IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(Setting(u"Vup: notes"), "my own note");
    EXPECT_EQ(Setting(u"Vup: nick name"), "Ann");
    short country = 0;
    EXPECT_TRUE(Protocols().GetAccountWord(account_, CJuxString(u"Vup: home country code"), &country));
    EXPECT_EQ(country, 4242);
    // No connection was accepted, so neither showing nor storing the pages contacted the server.
    EXPECT_EQ(server->Accepted(), 0);
}

TEST_F(VupDetailsProgramTest, TheOfflineNoteIsInTheUsersLanguage)
{
    AppearanceSettings russian = Program().Appearance()->GetSettings();
    russian.language = CJuxString(u"Russian");
    Program().Appearance()->ApplySettings(russian);
    // The status text comes from the plug-in, so its change to Russian shows that the plug-in has
    // taken the new language; a dialog opened earlier could still be in English.
    ASSERT_TRUE(RunUntil([&] {
        AccountStatusInfo offline;
        Protocols().GetStatusInfo(account_, 0, &offline);
        return offline.text == u"Не в сети";
    })) << "the plug-in speaks Russian";
    OwnDialog dialog(Program().MainWindow(), account_);
    dialog.script = Guarded<OwnDialog>([&](OwnDialog& d) {
        EXPECT_EQ(Item(d.PageWindow(0), kOfflineNote), u"Данные можно изменить, только пока учётная запись в сети.");
        d.Command(IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(VupDetailsProgramTest, AnEditThatCanNoLongerBeSentIsRefusedWithTheReason)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    OwnDialog dialog(Program().MainWindow(), account_);
    bool refused = false;
    dialog.script = Guarded<OwnDialog>([&](OwnDialog& d) {
        ASSERT_TRUE(RunUntil([&] { return Setting(u"Vup: about") == "Hello there"; }, 5000));
        PostMessageW(d.GetHwnd(), CDetailsDialog::kReloadMessage, static_cast<WPARAM>(account_), 0);
        jux::test::RunUntilIdle();
        // The edit is made while online and the account goes offline afterwards, so the field is
        // already changed when storing finds that nothing can be sent.
        SetDlgItemTextW(d.PageWindow(0), 1003, u"Annie");
        Protocols().SetStatus(account_, 0);
        ASSERT_TRUE(RunUntil([&] { return Status() == 0; }));
        // The refusal's message blocks the OK command below, so the check of its text and the key
        // that closes it are scheduled beforehand.
        dialogtest::Later([&] {
            refused = jux::test::FindWindowByText(u"Your details can be changed only while the account is online.",
                                                  u"STATIC") != nullptr;
            jux::test::PressKey(VK_RETURN);
        });
        d.Command(IDOK);  // refused: the dialog stays
        EXPECT_EQ(d.CurrentTab(), 0);
        d.Command(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(refused);
    EXPECT_EQ(Setting(u"Vup: nick name"), "Ann");
    EXPECT_TRUE(MetaRequests(0x0C3A).empty());
}

TEST_F(VupDetailsProgramTest, ContactDetailsFromTheContactMenuShowOnTheReadOnlyPages)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    const int bob = Contact("Bob");
    // A reply that answers no request of the account is dropped.
    const std::vector<Bytes> stray = OscarServerFrames::DetailsReplies(kOwner, 0x7777, BobDetails());
    // The reply carries the owner's number and Bob's details. If it were accepted, the account's
    // own nickname would become "Bobby"; the last check of the test expects it unset.
    server->Push(true, 2, stray.front());

    CContactListCtrl* control = Program().ContactListCtrl();
    int command = 0;
    // The menu depends on the current item, so selecting Bob and reading the menu repeat until the
    // entry appears.
    ASSERT_TRUE(RunUntil([&] {
        {
            // The lock ends with this block, so the tree is not locked while RunUntilIdle below
            // handles messages.
            CJuxLock lock(control->TreeLock());
            if (CCLItem* item = control->FindByRef(CCLItem::Kind::Contact, bob))
                control->SetCurrentItem(item);
        }
        jux::test::RunUntilIdle();
        CMainWindow& window = Program().Window();
        for (const std::string& entry : DescribeMenu(window.GetRightSoftKeyMenu(window.MenuBar()))) {
            // "Contact details#" has 16 characters, so the rest of the entry is the command id:
            // "Contact details#123" gives 123.
            if (entry.rfind("Contact details#", 0) == 0)
                command = std::stoi(entry.substr(16));
        }
        return command != 0;
    }));
    std::u16string shown[6];
    bool readOnly = false;
    // The menu command opens a modal dialog and SendMessageW does not return until it closes, so
    // everything done in the dialog is scheduled first. What it shows is copied out for the checks
    // afterwards.
    dialogtest::Later([&] {
        // The program reloads the open dialog when the details arrive.
        HWND nick = nullptr;
        RunUntil([&] { return (nick = jux::test::FindWindowByText(u"Bobby", u"EDIT")) != nullptr; }, 5000);
        if (!nick) {
            ADD_FAILURE() << "the details never showed";
            // Closes the dialog; otherwise the SendMessageW that opened it would not return.
            jux::test::PressKey(VK_TSOFT2);
            return;
        }
        HWND dialogWindow = GetParent(GetParent(nick));
        // Finds a page by a label id that occurs on no other page. Field ids will not do: 1032,
        // for one, is read below from two pages, as birthday and as country.
        auto page = [&](int uniqueLabel) {
            for (const auto& w : jux::test::ListWindows()) {
                if (w.parent == dialogWindow && GetDlgItem(w.hwnd, uniqueLabel))
                    return w.hwnd;
            }
            return static_cast<HWND>(nullptr);
        };
        // The details come in several replies: wait for the last pages' fields.
        RunUntil([&] {
            return !Item(page(1084), 1022).empty() && !Item(page(1084), 1029).empty() &&
                   !Item(page(1036), 1039).empty() && !Item(page(1089), 1032).empty();
        }, 5000);
        readOnly = (GetWindowLongW(nick, GWL_STYLE) & ES_READONLY) != 0;
        shown[0] = Item(page(1061), 1007);  // home country
        shown[1] = Item(page(1066), 1012);  // work country
        shown[2] = Item(page(1084), 1022);  // languages
        shown[3] = Item(page(1084), 1032);  // birthday
        shown[4] = Item(page(1084), 1029) + u"/" + Item(page(1084), 1028) + u"/" + Item(page(1084), 1030);
        shown[5] = Item(page(1036), 1039) + u"/" + Item(page(1036), 1036) + u"/" + Item(page(1089), 1032);
        // The note is the one field changed here; ending with IDOK has it stored with the contact.
        SetDlgItemTextW(page(1092), kNote, u"met at the fair");
        SendMessageW(dialogWindow, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shown[0], u"United Kingdom");
    EXPECT_EQ(shown[1], u"777");
    // Codes 12 and 38, with the unset entry between them left out and no doubled semicolon.
    EXPECT_EQ(shown[2], u"English;Russian");
    // Month 13 makes no date, and the field stays empty instead of showing a wrong one.
    EXPECT_EQ(shown[3], u"");
    EXPECT_EQ(shown[4], u"41/Male/Single");
    EXPECT_EQ(shown[5], u"Computers/linux/USA");
    EXPECT_EQ(Property(bob, u"Vup: notes"), "met at the fair");
    EXPECT_EQ(Property(bob, u"Vup: nick name"), "Bobby");
    // Bob keeps the alias he has; the own settings got nothing.
    EXPECT_EQ(Property(bob, ContactList::Keys::Alias), "Bob");
    EXPECT_EQ(Setting(u"Vup: nick name"), "<none>");
}

TEST_F(VupDetailsProgramTest, ContactPagesAndAContactShownUnderItsNumberTakesItsNickname)
{
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    const int carl = Contact("20003");
    ASSERT_NE(carl, 0);
    ContactDialog carlDialog(Program().MainWindow(), carl);
    carlDialog.script = Guarded<ContactDialog>([&](ContactDialog& d) {
        ASSERT_TRUE(RunUntil([&] { return Property(carl, u"Vup: nick name") == "Carl"; }, 5000));
        d.Command(IDCANCEL);
    });
    carlDialog.DoModal();
    // The same contact reference is now found under the new name, so the contact was renamed and
    // not replaced.
    EXPECT_TRUE(RunUntil([&] { return Contact("Carl") == carl; }, 5000))
        << ::testing::PrintToString(server->FrameNames());

    // The own number in the list: its details are the account's too.
    const int me = Contact("Me");
    ContactDialog meDialog(Program().MainWindow(), me);
    meDialog.script = Guarded<ContactDialog>([&](ContactDialog& d) {
        EXPECT_TRUE(RunUntil([&] { return Property(me, u"Vup: about") == "Hello there"; }, 5000));
        EXPECT_TRUE(RunUntil([&] { return Setting(u"Vup: about") == "Hello there"; }, 5000));
        PostMessageW(d.GetHwnd(), CDetailsDialog::kReloadMessage, static_cast<WPARAM>(me), 0);
        jux::test::RunUntilIdle();
        EXPECT_EQ(Item(d.PageWindow(5), 1032), Str(CTime::FromLocal(1990, 5, 17).GetShortDateOnlyString()));
        EXPECT_EQ(Item(d.PageWindow(5), 1029), u"36");
        EXPECT_EQ(Item(d.PageWindow(5), 1022), u"English;German");
        d.Command(IDCANCEL);
    });
    meDialog.DoModal();
    // The details bring the nickname "Ann", but a contact that already has an alias keeps it.
    EXPECT_EQ(Property(me, ContactList::Keys::Alias), "Me");

    const int bob = Contact("Bob");
    ContactDialog dialog(Program().MainWindow(), bob);
    dialog.script = Guarded<ContactDialog>([&](ContactDialog& d) {
        ASSERT_EQ(d.PageCount(), 9);
        ASSERT_TRUE(RunUntil([&] { return Property(bob, u"Vup: about") == "Hi"; }, 5000));
        PostMessageW(d.GetHwnd(), CDetailsDialog::kReloadMessage, static_cast<WPARAM>(bob), 0);
        jux::test::RunUntilIdle();
        EXPECT_EQ(Item(d.PageWindow(0), 1002), u"20002");
        EXPECT_EQ(Item(d.PageWindow(0), 1003), u"Bobby");
        for (int i = 0; i < 9; ++i) {
            d.SelectTab(i);
            Shot("contact_" + std::to_string(i));
        }
        d.Command(IDCANCEL);
    });
    dialog.DoModal();
}

}  // namespace
