// The own vCard against a private ejabberd: fetched when the details dialog
// opens, edited on the plug-in's pages, published on OK (keeping the photo
// the server had), and read back by a second account of the same user.
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "CAccountDetailsDialog.h"
#include "CContactDetailsDialog.h"
#include "CContactList.h"
#include "CProtocolsManager.h"
#include "DialogTestSupport.h"
#include "EjabberdServer.h"
#include "JabberHarness.h"

namespace {

constexpr int kDisplayName = 1003;
constexpr int kFirstName = 1004;
constexpr int kLastName = 1005;
constexpr int kGender = 1024;
constexpr int kBirthday = 1027;
constexpr int kAbout = 1028;
constexpr int kGeneralPage = 0;
constexpr int kPersonalPage = 5;
constexpr int kAboutPage = 6;

class ScriptedDetails : public dialogtest::Scripted<CAccountDetailsDialog, ScriptedDetails> {
public:
    using Scripted::Scripted;
};

class ScriptedContact : public dialogtest::Scripted<CContactDetailsDialog, ScriptedContact> {
public:
    using Scripted::Scripted;
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        jux::test::RunFor(20);
    }
    return done();
}

class VCardEjabberdTest : public dialogtest::DialogTest {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::SetUpTestSuite();
        server = new EjabberdServer();
        started = server->Start(&startError) && server->Register("alice", "localhost", "wonder land") &&
                  server->Register("bob", "localhost", "b0b");
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started) << startError;
        MakeAppearance();
    }
    int LogIn(const char* resource)
    {
        JabberHarness::Login login;
        login.user = "alice";
        login.password = "wonder land";
        login.port = server->Port();
        login.resource = resource;
        int account = harness.AddAccount(login);
        harness.SetStatus(account, 2);
        EXPECT_TRUE(harness.WaitForStatus(account, 2)) << ::testing::PrintToString(harness.Warnings());
        return account;
    }
    std::u16string Detail(int account, const char16_t* key)
    {
        CJuxString value;
        harness.Protocols().GetAccountString(account, CJuxString(key), value);
        return std::u16string(value.GetUnits() ? value.GetUnits() : u"", static_cast<size_t>(value.GetLength()));
    }
    // A field of alice's vCard as the server keeps it.
    static std::string ServerField(const std::string& arguments)
    {
        std::string out;
        server->Control(arguments, &out);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    static EjabberdServer* server;
    static bool started;
    static std::string startError;
    JabberHarness harness;
};

EjabberdServer* VCardEjabberdTest::server = nullptr;
bool VCardEjabberdTest::started = false;
std::string VCardEjabberdTest::startError;

TEST_F(VCardEjabberdTest, OwnVCardIsFetchedEditedPublishedAndReadBack)
{
    ASSERT_TRUE(server->Control("set_vcard alice localhost FN 'Old Alice'"));
    ASSERT_TRUE(server->Control("set_vcard2 alice localhost PHOTO TYPE image/png"));
    int first = LogIn("one");

    ScriptedDetails editor(nullptr, first);
    editor.script = [&](ScriptedDetails& d) {
        ASSERT_EQ(d.PageCount(), 7);
        // The answer arrives after the pages loaded the stored (empty) details.
        ASSERT_TRUE(WaitFor([&] { return Detail(first, u"Jabber: display name") == u"Old Alice"; }));
        d.DoDataExchange(0);  // as the program does on "Details received"
        HWND general = d.PageWindow(kGeneralPage);
        EXPECT_EQ(dialogtest::DlgItemText(general, kDisplayName), u"Old Alice");
        SetDlgItemTextW(general, kDisplayName, u"Alice Liddell");
        SetDlgItemTextW(general, kFirstName, u"Alice");
        SetDlgItemTextW(general, kLastName, u"Liddell");
        HWND personal = d.PageWindow(kPersonalPage);
        SendDlgItemMessageW(personal, kGender, CB_SETCURSEL, 1, 0);
        SYSTEMTIME birthday{};
        birthday.wYear = 1985;
        birthday.wMonth = 7;
        birthday.wDay = 9;
        DateTime_SetSystemtime(GetDlgItem(personal, kBirthday), GDT_VALID, &birthday);
        SetDlgItemTextW(d.PageWindow(kAboutPage), kAbout, u"Curious\r\nand curiouser");
        d.SelectTab(kPersonalPage);
        jux::test::RunUntilIdle();
        std::string shot = "jabber_vcard_page_" + std::to_string(Dpi()) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
        d.Command(IDOK);
    };
    ASSERT_EQ(editor.DoModal(), IDOK);

    ASSERT_TRUE(WaitFor([] { return ServerField("get_vcard alice localhost FN") == "Alice Liddell"; }))
        << ServerField("get_vcard alice localhost FN");
    EXPECT_EQ(ServerField("get_vcard2 alice localhost N FAMILY"), "Liddell");
    EXPECT_EQ(ServerField("get_vcard alice localhost BDAY"), "1985-07-09");
    EXPECT_EQ(ServerField("get_vcard alice localhost GENDER"), "Female");
    // What the pages do not edit stays on the server.
    EXPECT_EQ(ServerField("get_vcard2 alice localhost PHOTO TYPE"), "image/png");

    // A second account of the same user reads the published vCard.
    int second = LogIn("two");
    ScriptedDetails reader(nullptr, second);
    reader.script = [&](ScriptedDetails& d) {
        ASSERT_TRUE(WaitFor([&] { return Detail(second, u"Jabber: display name") == u"Alice Liddell"; }));
        d.DoDataExchange(0);
        EXPECT_EQ(dialogtest::DlgItemText(d.PageWindow(kGeneralPage), kLastName), u"Liddell");
        EXPECT_EQ(dialogtest::DlgItemText(d.PageWindow(kAboutPage), kAbout), u"Curious\r\nand curiouser");
        HWND personal = d.PageWindow(kPersonalPage);
        EXPECT_EQ(SendDlgItemMessageW(personal, kGender, CB_GETCURSEL, 0, 0), 1);
        SYSTEMTIME shown{};
        ASSERT_EQ(DateTime_GetSystemtime(GetDlgItem(personal, kBirthday), &shown), static_cast<DWORD>(GDT_VALID));
        EXPECT_EQ(shown.wYear, 1985);
        EXPECT_EQ(shown.wMonth, 7);
        EXPECT_EQ(shown.wDay, 9);
        d.Command(IDCANCEL);
    };
    EXPECT_EQ(reader.DoModal(), IDCANCEL);
}

TEST_F(VCardEjabberdTest, ContactDetailsAreFilledFromTheContactsVCard)
{
    ASSERT_TRUE(server->Control("set_vcard bob localhost NICKNAME bobby"));
    ASSERT_TRUE(server->Control("set_vcard bob localhost BDAY 1970-01-02"));
    ASSERT_TRUE(server->Control("set_vcard bob localhost DESC 'Can we fix it'"));
    CContactList list(&harness.Services());
    harness.Services().SendLoaded();
    int alice = LogIn("three");
    int bob = 0;
    ASSERT_TRUE(WaitFor([&] {
        bob = list.FindOrAddNotInList(static_cast<unsigned>(alice), CJuxString(u"bob@localhost"));
        return bob != 0;
    }));
    auto property = [&](const char16_t* key) {
        CJuxString value;
        list.GetString(bob, CJuxString(key), value);
        return std::u16string(value.GetUnits() ? value.GetUnits() : u"", static_cast<size_t>(value.GetLength()));
    };

    ScriptedContact dialog(nullptr, bob);
    dialog.script = [&](ScriptedContact& d) {
        ASSERT_EQ(d.PageCount(), 7);
        ASSERT_TRUE(WaitFor([&] { return property(u"Jabber: nick name") == u"bobby"; }));
        d.DoDataExchange(0);  // as the program does on "Details received"
        HWND general = d.PageWindow(kGeneralPage);
        EXPECT_EQ(dialogtest::DlgItemText(general, 1002), u"bob@localhost");
        EXPECT_EQ(dialogtest::DlgItemText(general, kDisplayName), u"bobby");
        EXPECT_EQ(dialogtest::DlgItemText(d.PageWindow(kPersonalPage), kBirthday), u"01/02/70");  // the short date
        HWND about = d.PageWindow(kAboutPage);
        EXPECT_EQ(dialogtest::DlgItemText(about, kAbout), u"Can we fix it");
        SetDlgItemTextW(about, 1029, u"Met at the yard");
        d.SelectTab(kGeneralPage);
        jux::test::RunUntilIdle();
        std::string shot = "jabber_contact_details_" + std::to_string(Dpi()) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
        d.Command(IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Only the note is written, and a contact's details are not the own ones.
    EXPECT_EQ(property(u"Jabber: notes"), u"Met at the yard");
    EXPECT_EQ(property(u"Jabber: nick name"), u"bobby");
    EXPECT_NE(Detail(alice, u"Jabber: nick name"), u"bobby");
}

}  // namespace
