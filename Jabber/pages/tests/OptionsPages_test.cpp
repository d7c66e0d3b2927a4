// The Jabber account's option pages in the program's account options sheet:
// pages from the plug-in's own templates, loaded and stored through the
// account's settings, with the real plug-in and protocols manager.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <jux/TestScreen.h>

#include "CAccountOptionsSheet.h"
#include "CEventArgInt.h"
#include "CEventsClient.h"
#include "CProtectedText.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "AccountSheetScript.h"
#include "DialogTestSupport.h"
#include "JabberSettings.h"
#include "ServiceGuids.h"

namespace fs = std::filesystem;

namespace {

// Control ids are unique only within a page: the Account and Expert pages both have a kServer and
// a kPort, and 1009 is "Use SSL" on one and "Enable stream compression" on the other. Every lookup
// therefore needs the right page window as well as the id.
constexpr int kName = 1015;
constexpr int kPassword = 1016;
constexpr int kShowPassword = 1017;
constexpr int kSavePassword = 1018;
constexpr int kServer = 1020;
constexpr int kPort = 1021;
constexpr int kSsl = 1022;
constexpr int kManual = 1006;
constexpr int kAllowPlain = 1010;

// Building a u16string from a null pointer is undefined, so null units become an empty literal;
// this relies on GetLength being 0 in that case.
std::u16string Str(const CJuxString& s) { return std::u16string(s.GetUnits() ? s.GetUnits() : u"", s.GetLength()); }

// Sends a real click, so the page's own handler runs and dependent controls follow.
// CheckDlgButton, which the tests use for the save-password box, only sets the check mark.
void Click(HWND page, int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }

using dialogtest::ChangeCounter;
using dialogtest::ScriptedSheet;

// Gives each test its own temporary folder with a copy of the plug-in, an own settings file and
// one freshly added account, so a test starts from the defaults and leaves nothing to the next.
// Results are read back through the protocols manager, not from the dialog.
class JabberPagesTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/jux_jabber_pages_XXXXXX";
        m_folder = std::string(mkdtemp(name)) + "/";
        // The parent folder must exist first: a recursive copy creates its target folder but not
        // the folders above it.
        fs::create_directories(m_folder + "Protos");
        fs::copy(fs::path(JUX_PROGRAM_FOLDER) / "Protos" / "Jabber", m_folder + "Protos/Jabber",
                 fs::copy_options::recursive);
        MakeAppearance();  // the skin and the soft keys' texts
        m_programDir = CJuxString(m_folder.c_str(), 65001);
        m_settings = std::make_unique<CSettingsManager>(m_services, m_programDir + CJuxString(u"settings.jux"));
        m_protocols = std::make_unique<CProtocolsManager>(&m_services, ProtocolsManagerHooks{}, &m_programDir);
        // The queue is subscribed before the account is added, so the counter covers the account's
        // whole life, its creation included.
        m_queue = m_services.CreateQueue(&m_counter, CJuxString(u"Test"));
        m_services.Subscribe(ProtocolsGuid, CJuxString(u"Account changed"), m_queue);
        m_account = m_protocols->AddAccount(JabberProtocolGuid);
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_GT(m_account, 0);
    }
    void TearDown() override
    {
        // Taken down in reverse: first the queue that reports to m_counter, then the protocols
        // manager, then the settings. The folder goes last, once nothing uses the plug-in copy or
        // the settings file in it.
        m_services.DestroyQueue(m_queue);
        m_protocols.reset();
        m_settings.reset();
        m_appearance.reset();
        DialogTest::TearDown();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // Shows the sheet modally and runs the script while it is open. DoModal returns once the
    // script has closed the sheet, so a script has to end with IDOK or IDCANCEL; that code is the
    // result.
    int RunSheet(std::function<void(ScriptedSheet&)> run)
    {
        ScriptedSheet sheet(m_account, std::move(run));
        return sheet.DoModal();
    }
    std::u16string Setting(const char16_t* key)
    {
        CJuxString value;
        m_protocols->GetAccountString(m_account, CJuxString(key), value);
        return Str(value);
    }
    // Gives -1 when the read fails, so an absent value is not mistaken for a stored 0.
    int Number(const char16_t* key)
    {
        int value = 0;
        return m_protocols->GetAccountDword(m_account, CJuxString(key), &value) ? static_cast<int>(value) : -1;
    }
    // As with Number, a failed read gives -1: an expected 0, as for the manual setting, passes
    // only if a value was really read.
    int Byte(const char16_t* key)
    {
        char value = 0;
        return m_protocols->GetAccountByte(m_account, CJuxString(key), &value) ? value : -1;
    }

    // Ends with a slash, so file names are appended directly.
    std::string m_folder;
    // The protocols manager is given this member's address, so it is declared before m_protocols
    // and destroyed after it.
    CJuxString m_programDir;
    std::unique_ptr<CSettingsManager> m_settings;
    std::unique_ptr<CProtocolsManager> m_protocols;
    ChangeCounter m_counter;
    int m_queue = 0;
    int m_account = 0;
};

TEST_F(JabberPagesTest, PagesComeFromThePluginsTemplatesAndStoreTheSettings)
{
    // Page 0 is the Account page and page 1 the Expert page. Both windows exist from the start, so
    // a script can read and fill a page whose tab is not selected.
    int result = RunSheet([&](ScriptedSheet& sheet) {
        ASSERT_EQ(sheet.PageCount(), 2);
        HWND account = sheet.PageWindow(0);
        HWND expert = sheet.PageWindow(1);
        EXPECT_EQ(dialogtest::DlgItemText(account, 1004), u"Server");
        EXPECT_EQ(dialogtest::DlgItemText(account, 1009), u"Use SSL");
        EXPECT_EQ(dialogtest::DlgItemText(expert, 1009), u"Enable stream compression");
        EXPECT_EQ(dialogtest::DlgItemText(account, 1019), u"Jux PDA");
        EXPECT_EQ(dialogtest::DlgItemText(account, kPort), u"5222");
        // SSL switches the port shown beside the server, not the connection's.
        Click(account, kSsl);
        EXPECT_EQ(dialogtest::DlgItemText(account, kPort), u"5223");
        Click(account, kSsl);
        EXPECT_EQ(dialogtest::DlgItemText(account, kPort), u"5222");
        // The third click leaves SSL on, which the stored byte 1 confirms below, while the Expert
        // page's port is still 5222.
        Click(account, kSsl);
        EXPECT_EQ(dialogtest::DlgItemText(expert, kPort), u"5222");

        SetDlgItemTextW(account, kName, u"alice");
        SetDlgItemTextW(account, kServer, u"example.org");
        // Typed after the last SSL click because a click can replace the port. The stored 5333
        // shows that a typed port is kept with SSL on.
        SetDlgItemTextW(account, kPort, u"5333");
        CheckDlgButton(account, kSavePassword, BST_CHECKED);
        SetDlgItemTextW(account, kPassword, u"twenty characters!!!");
        sheet.SelectTab(1);
        // A click toggles, so it is sent only when the box is checked; manual connection is off
        // afterwards whatever the initial state was.
        if (IsDlgButtonChecked(expert, kManual) == BST_CHECKED)
            Click(expert, kManual);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(expert, kServer)));
        // Pending messages are handled first so that the picture shows the finished page. The DPI
        // in the name keeps runs at different scales from overwriting each other's picture.
        jux::test::RunUntilIdle();
        std::string shot = "jabber_expert_page_" + std::to_string(Dpi()) + "dpi.png";
        EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
        sheet.Command(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Setting(u"Account name"), u"alice");
    EXPECT_EQ(Setting(u"Account server"), u"example.org");
    EXPECT_EQ(Number(u"Account port"), 5333);
    EXPECT_EQ(Byte(u"SSL"), 1);
    // With manual connection off the connection goes to the account's server.
    EXPECT_EQ(Byte(u"Manual connection settings"), 0);
    EXPECT_EQ(Setting(u"Manual connection server"), u"example.org");
    EXPECT_EQ(Number(u"Manual connection port"), 5333);
    // The event comes through the queue and may arrive after the sheet has closed, so this waits
    // in steps of 10 ms, at most 100 times, about a second. One OK that changes name, server,
    // port, SSL and password is expected to count as a single change.
    for (int i = 0; i < 100 && m_counter.changes.load() == 0; ++i)
        jux::test::RunFor(10);
    EXPECT_EQ(m_counter.changes.load(), 1);
}

// A new account connects where the Account page says; an account whose
// manual host is on keeps it whatever the Account page says.
TEST_F(JabberPagesTest, ConnectionFollowsTheAccountPageUnlessManual)
{
    // One settings object serves all the sheets below, so its getters must return what was stored
    // last, not what was there when it was created.
    JabberSettings settings(&m_services, m_account);
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        HWND expert = sheet.PageWindow(1);
        EXPECT_EQ(IsDlgButtonChecked(expert, kManual), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(expert, kServer)));
        EXPECT_EQ(IsDlgButtonChecked(expert, kAllowPlain), BST_UNCHECKED);
        EXPECT_EQ(dialogtest::DlgItemText(expert, 1011), u"Allow PLAIN login without SSL");
        SetDlgItemTextW(account, kServer, u"chat.example.net");
        SetDlgItemTextW(account, kPort, u"15222");
        sheet.Command(IDOK);
    });
    EXPECT_EQ(Str(settings.GetConnectionHost()), u"chat.example.net");
    EXPECT_EQ(settings.GetConnectionPort(), 15222);
    // With manual off, OK also copies the Account page's server and port into the manual settings,
    // so the next sheet's Expert page starts with chat.example.net.
    EXPECT_EQ(Setting(u"Manual connection server"), u"chat.example.net");
    EXPECT_EQ(Number(u"Manual connection port"), 15222);
    EXPECT_EQ(Byte(u"Allow PLAIN without SSL"), 0);

    // Manual on, and PLAIN allowed, on the Expert page.
    RunSheet([&](ScriptedSheet& sheet) {
        HWND expert = sheet.PageWindow(1);
        sheet.SelectTab(1);
        EXPECT_EQ(dialogtest::DlgItemText(expert, kServer), u"chat.example.net");
        Click(expert, kManual);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(expert, kServer)));
        SetDlgItemTextW(expert, kServer, u"127.0.0.1");
        SetDlgItemTextW(expert, kPort, u"5999");
        Click(expert, kAllowPlain);
        sheet.Command(IDOK);
    });
    EXPECT_EQ(Byte(u"Allow PLAIN without SSL"), 1);
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_EQ(IsDlgButtonChecked(sheet.PageWindow(1), kAllowPlain), BST_CHECKED);
        SetDlgItemTextW(account, kServer, u"other.example.net");
        SetDlgItemTextW(account, kPort, u"5223");
        sheet.Command(IDOK);
    });
    EXPECT_EQ(Str(settings.GetServer()), u"other.example.net");
    EXPECT_EQ(Str(settings.GetConnectionHost()), u"127.0.0.1");
    EXPECT_EQ(settings.GetConnectionPort(), 5999);
}

TEST_F(JabberPagesTest, StoredPasswordIsMaskedKeptAndCleared)
{
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        SetDlgItemTextW(account, kName, u"bob");
        CheckDlgButton(account, kSavePassword, BST_CHECKED);
        SetDlgItemTextW(account, kPassword, u"a rather long password of 38 chars..");
        sheet.Command(IDOK);
    });
    // A long password is kept whole.
    EXPECT_EQ(Str(JabberSettings(&m_services, m_account).GetPassword()), u"a rather long password of 38 chars..");
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        // The password itself is never shown.
        EXPECT_EQ(dialogtest::DlgItemText(account, kPassword), u"**************");
        // With a stored password the field holds only the mask, so there is no typed text to show;
        // the last sheet, with an empty field, has the button enabled again.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(account, kShowPassword)));
        EXPECT_EQ(IsDlgButtonChecked(account, kSavePassword), BST_CHECKED);
        std::string shot = "jabber_account_page_" + std::to_string(Dpi()) + "dpi.png";
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
        sheet.Command(IDOK);  // untouched: the password stays
    });
    // Events from the first two sheets must be counted before the baseline is taken, or a late one
    // would look like a change made by the third sheet.
    jux::test::RunFor(100);  // what the earlier sheets posted has arrived
    int changes = m_counter.changes.load();
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_EQ(dialogtest::DlgItemText(account, kPassword), u"**************");
        // The mask is still in the field here, so clearing the box alone has to remove the stored
        // password. It must not raise "Account changed" either.
        CheckDlgButton(account, kSavePassword, BST_UNCHECKED);
        SetDlgItemTextW(account, 1019, u"Laptop");  // the resource alone: no "Account changed"
        sheet.Command(IDOK);
    });
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_EQ(dialogtest::DlgItemText(account, kPassword), u"");
        EXPECT_EQ(IsDlgButtonChecked(account, kSavePassword), BST_UNCHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(account, kShowPassword)));
        sheet.Command(IDCANCEL);
    });
    // Waits again before comparing, since an unwanted event could still be on its way.
    jux::test::RunFor(100);
    EXPECT_EQ(m_counter.changes.load(), changes);
    EXPECT_EQ(Str(JabberSettings(&m_services, m_account).GetPassword()), u"");
}

// The stored password is the program's protected form; an older plain one is
// protected as soon as it is read, and a value that is neither (its key is
// gone) reads as no password and stays as it was.
TEST_F(JabberPagesTest, StoredPasswordFromBeforeProtectionIsProtectedWhenRead)
{
    // Reads the raw stored bytes in two steps, the size and then the content, without going
    // through JabberSettings, whose GetPassword may rewrite the value. Empty means missing or of
    // size 0.
    auto stored = [&] {
        int size = 0;
        std::string bytes;
        if (m_protocols->GetAccountValueSize(m_account, CJuxString(JabberKeys::Password), &size) && size > 0) {
            bytes.resize(static_cast<size_t>(size));
            unsigned got = static_cast<unsigned>(size);
            m_protocols->GetAccountBinary(m_account, CJuxString(JabberKeys::Password), bytes.data(), &got);
        }
        return bytes;
    };
    // Writes raw bytes past SetPassword, the way to plant values that it would not store itself.
    auto store = [&](const std::string& bytes) {
        int size = static_cast<int>(bytes.size());
        m_protocols->SetAccountBinary(m_account, CJuxString(JabberKeys::Password), bytes.data(), &size);
    };
    JabberSettings settings(&m_services, m_account);

    // The non-ASCII letter checks that protecting and unprotecting keep more than plain ASCII.
    settings.SetPassword(CJuxString(u"pa\u00dfword"));
    std::string sealed = stored();
    EXPECT_EQ(Str(CProtectedText::Unprotect(reinterpret_cast<const BYTE*>(sealed.data()),
                                            static_cast<int>(sealed.size()))),
              u"pa\u00dfword");

    // The first GetPassword returns the plain text and replaces it in the store, so the bytes are
    // fetched again and must no longer contain "legacy". The second GetPassword then reads the
    // protected form and must give the same text.
    store("legacy");
    EXPECT_EQ(Str(settings.GetPassword()), u"legacy");
    sealed = stored();
    EXPECT_EQ(sealed.find("legacy"), std::string::npos);
    EXPECT_EQ(Str(settings.GetPassword()), u"legacy");

    // The explicit length 5 is needed because of the zero byte: without it the string would stop
    // after three bytes. The final comparison covers all five.
    const std::string lost("\x01\x02\xff\x00\x7f", 5);
    store(lost);
    EXPECT_EQ(Str(settings.GetPassword()), u"");
    EXPECT_EQ(stored(), lost);
}

}  // namespace
