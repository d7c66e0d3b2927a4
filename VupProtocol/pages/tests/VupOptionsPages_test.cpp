// The Vup account's option pages in the program's account options sheet:
// the real plug-in, loaded by the real protocols manager from a copy of its
// folder, fills "Account" and "Connection" from the stored settings and
// stores them back; refused values store nothing and say why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAccountOptionsSheet.h"
#include "CEventsClient.h"
#include "CMD5.h"
#include "CNetworkManager.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "AccountSheetScript.h"
#include "DialogTestSupport.h"
#include "ServiceGuids.h"
#include "VupPageIds.h"
#include "wincrypt.h"

namespace fs = std::filesystem;

namespace {

using dialogtest::DlgItemText;
using dialogtest::Later;

// BM_CLICK acts like a user's click: the button changes its state and notifies the page, so
// controls that depend on it are updated. Setting the check state directly would skip that
// notification.
void Click(HWND page, int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

using dialogtest::ChangeCounter;
using dialogtest::ScriptedSheet;

// Each test gets its own folder, managers and fresh account, while the scripted server is shared
// by the whole suite. Tests open the sheet with RunSheet, act on its pages in the script, and then
// read the stored values back through the protocols manager.
class VupOptionsPagesTest : public dialogtest::DialogTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in the base class, so the base's suite setup has to
        // be called by name.
        DialogTest::SetUpTestSuite();
        server = new CScriptedOscarServer();
        CScriptedOscarServer::Account known;
        known.password = "secret";
        // The server knows this one account. The test that goes online has to type the same number
        // and password.
        server->SetAccount("10001", known);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the name must be a writable array. The folder it
        // creates is unique, which keeps settings of one test away from the next.
        char name[] = "/tmp/jux_vup_pages_XXXXXX";
        m_folder = std::string(mkdtemp(name)) + "/";
        fs::create_directories(m_folder + "Protos");
        // The protocols manager loads plug-ins from below the program folder it is given, so the
        // plug-in is copied there before the manager is created.
        fs::copy(fs::path(JUX_PROGRAM_FOLDER) / "Protos" / "Vup", m_folder + "Protos/Vup", fs::copy_options::recursive);
        MakeAppearance();
        m_programDir = CJuxString(m_folder.c_str(), 65001);
        m_settings = std::make_unique<CSettingsManager>(m_services, m_programDir + CJuxString(u"settings.jux"));
        m_network = std::make_unique<CNetworkManager>(m_services);
        m_protocols = std::make_unique<CProtocolsManager>(&m_services, ProtocolsManagerHooks{}, &m_programDir);
        // The counter receives the "Account changed" events through this queue. ExpectChanges
        // later reads its total.
        m_queue = m_services.CreateQueue(&m_counter, CJuxString(u"Test"));
        m_services.Subscribe(ProtocolsGuid, CJuxString(u"Account changed"), m_queue);
        m_account = m_protocols->AddAccount(VupProtocolGuid);
        // A failed assertion here skips the test body, since no test can work without an account;
        // TearDown still runs.
        ASSERT_GT(m_account, 0);
    }
    void TearDown() override
    {
        // The queue goes first, so that no event reaches the counter during shutdown. The managers
        // follow in the reverse order of their creation, and the folder goes last because the
        // plug-in and the settings file live in it.
        m_services.DestroyQueue(m_queue);
        m_protocols.reset();
        m_network.reset();
        m_settings.reset();
        m_appearance.reset();
        DialogTest::TearDown();
        std::error_code ignored;
        // The overload with an error code does not throw, so a leftover file cannot turn cleanup
        // into a test failure.
        fs::remove_all(m_folder, ignored);
    }

    // Blocks until the script closes the sheet with IDOK or IDCANCEL, and returns the sheet's
    // result. A refused IDOK leaves the sheet open, so such a script still has to cancel.
    int RunSheet(std::function<void(ScriptedSheet&)> run)
    {
        ScriptedSheet sheet(m_account, std::move(run));
        return sheet.DoModal();
    }
    // OK on the sheet, whose refusal shows a message box: its text, or ""
    // when none showed and the sheet closed.
    std::u16string RefusedWith(ScriptedSheet& sheet, const std::u16string& message, const std::string& shot = "")
    {
        bool shown = false;
        // Queued before the command, because the message box keeps sheet.Command(IDOK) from
        // returning until something closes it.
        Later([&] {
            shown = jux::test::FindWindowByText(message, u"STATIC") != nullptr;
            if (!shot.empty())
                Shot(shot);
            // Pressed whether or not the expected text was found, so a box with another message is
            // closed too and the test fails instead of hanging.
            jux::test::PressKey(VK_RETURN);
        });
        sheet.Command(IDOK);
        return shown ? message : u"";
    }
    void Shot(const std::string& name)
    {
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot((name + "_" + std::to_string(Dpi()) + "dpi.png").c_str()));
    }

    void SetString(const char16_t* key, const char16_t* value)
    {
        m_protocols->SetAccountString(m_account, CJuxString(key), CJuxString(value));
    }
    void SetByte(const char16_t* key, char value) { m_protocols->SetAccountByte(m_account, CJuxString(key), &value); }
    void SetWord(const char16_t* key, int value)
    {
        // The setting is a signed 16-bit word, so ports above 32767 are stored as negative
        // numbers: 65535 becomes -1. Word() reverses this when reading.
        const short word = static_cast<short>(value);
        m_protocols->SetAccountWord(m_account, CJuxString(key), &word);
    }
    std::u16string String(const char16_t* key)
    {
        CJuxString value;
        m_protocols->GetAccountString(m_account, CJuxString(key), value);
        return static_cast<const WCHAR*>(value);
    }
    int Word(const char16_t* key)
    {
        short value = 0;
        // Going through unsigned short turns a stored -1 back into 65535. The plain -1 for a
        // missing setting therefore cannot be mistaken for any stored word.
        return m_protocols->GetAccountWord(m_account, CJuxString(key), &value) ? static_cast<unsigned short>(value) : -1;
    }
    int Byte(const char16_t* key)
    {
        char value = 0;
        // A missing setting gives -1, which differs from the 0 and 1 the check boxes store.
        return m_protocols->GetAccountByte(m_account, CJuxString(key), &value) ? value : -1;
    }
    // The stored password digest, unprotected; empty when none is stored.
    std::vector<BYTE> Digest()
    {
        BYTE stored[512] = {};
        // Holds the buffer's capacity on the way in and the stored length on the way out; that
        // length then sizes the blob to unprotect.
        unsigned size = sizeof stored;
        if (!m_protocols->GetAccountBinary(m_account, CJuxString(u"Account password"), stored, &size) || size == 0)
            return {};
        DATA_BLOB in{size, stored};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
            return {0xBA, 0xD0};
        std::vector<BYTE> digest(out.pbData, out.pbData + out.cbData);
        // The output buffer belongs to the caller, so it is freed once its bytes have been copied
        // into the vector.
        CryptFreeDataBlob(&out);
        return digest;
    }
    // The pages store a digest and not the password, so tests compare it with the hash of the
    // password they expect.
    static std::vector<BYTE> Md5(const std::string& text)
    {
        BYTE digest[16];
        CMD5::Hash(text.data(), static_cast<int>(text.size()), digest);
        return std::vector<BYTE>(digest, digest + 16);
    }
    // The count runs from the start of the test, not from the previous call: the first test
    // expects 1, then 1 again after an unchanged store, then 2.
    void ExpectChanges(int count)
    {
        // Always runs for a while first, so that a surplus event has time to arrive. The loop
        // after it waits only for events that are still missing.
        jux::test::RunFor(100);
        for (int i = 0; i < 100 && m_counter.changes.load() < count; ++i)
            jux::test::RunFor(10);
        EXPECT_EQ(m_counter.changes.load(), count);
    }

    // Created and deleted once per suite, hence static and a plain pointer.
    static CScriptedOscarServer* server;
    std::string m_folder;
    CJuxString m_programDir;
    std::unique_ptr<CSettingsManager> m_settings;
    std::unique_ptr<CNetworkManager> m_network;
    std::unique_ptr<CProtocolsManager> m_protocols;
    ChangeCounter m_counter;
    int m_queue = 0;
    int m_account = 0;
};

CScriptedOscarServer* VupOptionsPagesTest::server = nullptr;

TEST_F(VupOptionsPagesTest, PagesFillFromTheStoredSettingsAndStoreThemBack)
{
    // Written straight through the manager, past the pages. These writes are not expected to raise
    // "Account changed", since the count after the first OK is 1.
    SetString(u"Account name", u"10001");
    SetString(u"Server name", u"oscar.example");
    SetWord(u"Server port", 5191);
    SetByte(u"Move servers", 0);
    SetByte(u"Keep alive", 0);
    SetByte(u"Load cl", 1);
    SetByte(u"Auto-switch privacy status", 0);
    const int result = RunSheet([&](ScriptedSheet& sheet) {
        ASSERT_EQ(sheet.PageCount(), 2);
        HWND account = sheet.PageWindow(0);
        HWND connection = sheet.PageWindow(1);
        EXPECT_EQ(DlgItemText(account, IDC_VUP_ACCOUNT_LABEL), u"Vup# / E-mail");
        EXPECT_EQ(DlgItemText(account, IDC_VUP_PASSWORD_LABEL), u"Password");
        EXPECT_EQ(DlgItemText(account, IDC_VUP_ACCOUNT), u"10001");
        EXPECT_EQ(DlgItemText(account, IDC_VUP_PASSWORD), u"");
        // No password is stored yet, so the box starts empty, saving is off and the show option
        // can be used.
        EXPECT_FALSE(Checked(account, IDC_VUP_SAVE_PASSWORD));
        EXPECT_TRUE(Enabled(account, IDC_VUP_SHOW_PASSWORD));
        EXPECT_TRUE(Enabled(account, IDC_VUP_ACCOUNT));

        EXPECT_EQ(DlgItemText(connection, IDC_VUP_KEEP_ALIVE_LABEL), u"Keep connection alive");
        EXPECT_EQ(DlgItemText(connection, IDC_VUP_HOST), u"oscar.example");
        // The list offers eight built-in hosts. The stored "oscar.example" appears as the box's
        // text, and index 0 is "login.vup.example", as checked further down.
        EXPECT_EQ(SendDlgItemMessageW(connection, IDC_VUP_HOST, CB_GETCOUNT, 0, 0), 8);
        EXPECT_EQ(DlgItemText(connection, IDC_VUP_PORT), u"5191");
        EXPECT_FALSE(Checked(connection, IDC_VUP_MOVE_SERVERS));
        EXPECT_FALSE(Checked(connection, IDC_VUP_KEEP_ALIVE));
        EXPECT_TRUE(Checked(connection, IDC_VUP_LOAD_LIST));
        EXPECT_FALSE(Checked(connection, IDC_VUP_AUTO_PRIVACY));
        EXPECT_TRUE(Enabled(connection, IDC_VUP_HOST));

        // A number typed with dashes and blanks, a password of ten.
        SetDlgItemTextW(account, IDC_VUP_ACCOUNT, u"123-456 78");
        Click(account, IDC_VUP_SAVE_PASSWORD);
        SetDlgItemTextW(account, IDC_VUP_PASSWORD, u"0123456789");
        Click(account, IDC_VUP_SHOW_PASSWORD);
        // A password character of 0 means that the edit control shows its text in the clear.
        EXPECT_EQ(SendDlgItemMessageW(account, IDC_VUP_PASSWORD, EM_GETPASSWORDCHAR, 0, 0), 0) << "shown";
        Shot("vup_account_page");

        sheet.SelectTab(1);
        // Picks a host from the list first and then types over it, so both ways of filling the box
        // are used; the typed one must be stored.
        SendDlgItemMessageW(connection, IDC_VUP_HOST, CB_SETCURSEL, 0, 0);
        EXPECT_EQ(DlgItemText(connection, IDC_VUP_HOST), u"login.vup.example");
        SetDlgItemTextW(connection, IDC_VUP_HOST, u"127.0.0.1");
        SetDlgItemTextW(connection, IDC_VUP_PORT, u"5200");
        Click(connection, IDC_VUP_KEEP_ALIVE);
        Click(connection, IDC_VUP_MOVE_SERVERS);
        // Moving servers makes the host and port pointless, so both are disabled while it is
        // checked. The second click turns it off again, which is why 0 is stored in the end.
        EXPECT_FALSE(Enabled(connection, IDC_VUP_HOST));
        EXPECT_FALSE(Enabled(connection, IDC_VUP_PORT));
        Shot("vup_connection_page");
        Click(connection, IDC_VUP_MOVE_SERVERS);
        EXPECT_TRUE(Enabled(connection, IDC_VUP_PORT));
        sheet.Command(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(String(u"Account name"), u"12345678");
    // Ten characters were typed, but the digest covers the first eight: "0123456789" is hashed as
    // "01234567".
    EXPECT_EQ(Digest(), Md5("01234567")) << "the first eight characters";
    EXPECT_EQ(String(u"Server name"), u"127.0.0.1");
    EXPECT_EQ(Word(u"Server port"), 5200);
    EXPECT_EQ(Byte(u"Move servers"), 0);
    EXPECT_EQ(Byte(u"Keep alive"), 1);
    EXPECT_EQ(Byte(u"Load cl"), 1);
    EXPECT_EQ(Byte(u"Auto-switch privacy status"), 0);
    // One OK that changes the number, password, server and port together raises a single event.
    ExpectChanges(1);

    // Stored again unchanged: the same values, no "Account changed"; the
    // show-password choice is remembered for an empty password.
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        // The digest cannot be turned back into the password, so the box shows stars in its place.
        // OK must recognize them as untouched; hashing them would replace the stored password.
        EXPECT_EQ(DlgItemText(account, IDC_VUP_PASSWORD), u"**************");
        EXPECT_TRUE(Checked(account, IDC_VUP_SAVE_PASSWORD));
        // There is no real text behind the stars, so showing it is disabled.
        EXPECT_FALSE(Enabled(account, IDC_VUP_SHOW_PASSWORD));
        sheet.Command(IDOK);
    });
    EXPECT_EQ(Digest(), Md5("01234567")) << "an untouched placeholder keeps the digest";
    ExpectChanges(1);
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        Click(account, IDC_VUP_SAVE_PASSWORD);  // off: the digest goes
        // An address replaces the number. The new account name is what brings the second "Account
        // changed".
        SetDlgItemTextW(account, IDC_VUP_ACCOUNT, u"bob@example.org");
        sheet.Command(IDOK);
    });
    EXPECT_TRUE(Digest().empty());
    EXPECT_EQ(String(u"Account name"), u"bob@example.org");
    ExpectChanges(2);
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_EQ(DlgItemText(account, IDC_VUP_PASSWORD), u"");
        EXPECT_FALSE(Checked(account, IDC_VUP_SAVE_PASSWORD));
        EXPECT_TRUE(Enabled(account, IDC_VUP_SHOW_PASSWORD));
        // The first sheet turned this option on next to a typed password, yet it is off here. The
        // click below, made with an empty password, is the one that lasts until the next sheet.
        EXPECT_FALSE(Checked(account, IDC_VUP_SHOW_PASSWORD)) << "as it was last stored";
        Click(account, IDC_VUP_SHOW_PASSWORD);
        sheet.Command(IDOK);
    });
    RunSheet([&](ScriptedSheet& sheet) {
        EXPECT_TRUE(Checked(sheet.PageWindow(0), IDC_VUP_SHOW_PASSWORD)) << "remembered from the last store";
        sheet.Command(IDCANCEL);
    });
}

TEST_F(VupOptionsPagesTest, RefusedValuesSayWhyAndStoreNothing)
{
    SetString(u"Account name", u"10001");
    SetString(u"Server name", u"oscar.example");
    SetWord(u"Server port", 5191);
    SetByte(u"Move servers", 0);
    // Page 0 is "Account" and page 1 is "Connection". The ports include values that would look
    // valid if cut short: 70000 taken modulo 65536 is 4464.
    const struct {
        int page;
        int control;
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {0, IDC_VUP_ACCOUNT, u"", u"Not valid Vup number or E-mail"},
        {0, IDC_VUP_ACCOUNT, u"alice", u"Not valid Vup number or E-mail"},
        {1, IDC_VUP_HOST, u"", u"Not valid host name"},
        {1, IDC_VUP_PORT, u"0", u"Not valid host port"},
        {1, IDC_VUP_PORT, u"", u"Not valid host port"},
        {1, IDC_VUP_PORT, u"65536", u"Not valid host port"},
        {1, IDC_VUP_PORT, u"70000", u"Not valid host port"},
        {1, IDC_VUP_PORT, u"4294972486", u"Not valid host port"},  // 5190 plus 2 to the 32
    };
    for (const auto& c : cases) {
        RunSheet([&](ScriptedSheet& sheet) {
            HWND page = sheet.PageWindow(c.page);
            // A good change on the other page is not stored either.
            SetDlgItemTextW(sheet.PageWindow(1 - c.page), c.page ? IDC_VUP_ACCOUNT : IDC_VUP_HOST,
                            c.page ? u"20002" : u"other.example");
            // The sheet is left on the other tab, so the later check proves that the refusal
            // itself switches back to the page at fault.
            sheet.SelectTab(1 - c.page);
            SetDlgItemTextW(page, c.control, c.text);
            // One picture is enough, so just the row with port 70000 takes it.
            const bool shoot = c.page == 1 && c.control == IDC_VUP_PORT && std::u16string(c.text) == u"70000";
            EXPECT_EQ(RefusedWith(sheet, c.message, shoot ? "vup_connection_page_refused_port" : ""), c.message)
                << c.control;
            EXPECT_EQ(sheet.CurrentTab(), c.page);
            HWND focus = GetFocus();  // a combo box's edit has it for the box
            EXPECT_TRUE(focus && (focus == GetDlgItem(page, c.control) || GetParent(focus) == GetDlgItem(page, c.control)))
                << c.control;
            // The refusal kept the sheet open. Cancelling must drop the good change along with the
            // bad one.
            sheet.Command(IDCANCEL);
        });
        // All rows work on the same account, so the values are checked after each row and a leak
        // is blamed on the row that caused it.
        EXPECT_EQ(String(u"Account name"), u"10001");
        EXPECT_EQ(String(u"Server name"), u"oscar.example");
        EXPECT_EQ(Word(u"Server port"), 5191);
    }
    // The highest port is fine.
    RunSheet([&](ScriptedSheet& sheet) {
        SetDlgItemTextW(sheet.PageWindow(1), IDC_VUP_PORT, u"65535");
        sheet.Command(IDOK);
    });
    // The top of the range, stored as -1 in the signed word and read back as 65535.
    EXPECT_EQ(Word(u"Server port"), 65535);
    // The port did change here, but a new port alone raises no "Account changed".
    ExpectChanges(0);
}

TEST_F(VupOptionsPagesTest, AccountIdentityIsLockedWhileConnectedAndServersMovedByDefault)
{
    // A fresh account: the defaults, the built-in servers, host and port off.
    RunSheet([&](ScriptedSheet& sheet) {
        HWND connection = sheet.PageWindow(1);
        // Moving servers is on by default, so the host and port show the built-in values but
        // cannot be edited until it is switched off.
        EXPECT_EQ(DlgItemText(connection, IDC_VUP_HOST), u"login.vup.example");
        EXPECT_EQ(DlgItemText(connection, IDC_VUP_PORT), u"5190");
        EXPECT_TRUE(Checked(connection, IDC_VUP_MOVE_SERVERS));
        EXPECT_TRUE(Checked(connection, IDC_VUP_KEEP_ALIVE));
        EXPECT_TRUE(Checked(connection, IDC_VUP_LOAD_LIST));
        EXPECT_TRUE(Checked(connection, IDC_VUP_AUTO_PRIVACY));
        EXPECT_FALSE(Enabled(connection, IDC_VUP_HOST));
        EXPECT_FALSE(Enabled(connection, IDC_VUP_PORT));
        sheet.Command(IDCANCEL);
    });

    RunSheet([&](ScriptedSheet& sheet) {
        SetDlgItemTextW(sheet.PageWindow(0), IDC_VUP_ACCOUNT, u"10001");
        Click(sheet.PageWindow(0), IDC_VUP_SAVE_PASSWORD);
        SetDlgItemTextW(sheet.PageWindow(0), IDC_VUP_PASSWORD, u"secret");
        HWND connection = sheet.PageWindow(1);
        // Turned off so that the account uses the host and port typed next, which lead to the
        // scripted server on this machine.
        Click(connection, IDC_VUP_MOVE_SERVERS);
        SetDlgItemTextW(connection, IDC_VUP_HOST, u"127.0.0.1");
        const std::string port = std::to_string(server->Port());
        // The port is made of ASCII digits, so widening each char gives the right UTF-16 text.
        SetDlgItemTextW(connection, IDC_VUP_PORT, std::u16string(port.begin(), port.end()).c_str());
        sheet.Command(IDOK);
    });
    m_protocols->SetStatus(m_account, 2);
    int status = 0;
    // Going online takes several exchanges with the server, and messages have to be handled
    // meanwhile. The loop stops as soon as status 2 is reached, or after 500 rounds.
    for (int i = 0; i < 500 && status != 2; ++i) {
        jux::test::RunFor(10);
        m_protocols->GetStatus(m_account, &status);
    }
    // The rest makes sense only while connected, so the test stops here on failure and prints the
    // frames the server recorded.
    ASSERT_EQ(status, 2) << ::testing::PrintToString(server->FrameNames());
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        // Everything that identifies the account is locked while it is online, including the two
        // labels.
        for (int id : {IDC_VUP_ACCOUNT, IDC_VUP_PASSWORD, IDC_VUP_SHOW_PASSWORD, IDC_VUP_SAVE_PASSWORD,
                       IDC_VUP_SHOW_PASSWORD_LABEL, IDC_VUP_SAVE_PASSWORD_LABEL})
            EXPECT_FALSE(Enabled(account, id)) << id;
        // Stored with the controls as they are: the same values again.
        sheet.Command(IDOK);
    });
    EXPECT_EQ(String(u"Account name"), u"10001");
    // OK with the password controls disabled must neither clear the digest nor hash the
    // placeholder.
    EXPECT_EQ(Digest(), Md5("secret"));
    // Goes offline again before TearDown takes the managers apart.
    m_protocols->SetStatus(m_account, 0);
}

}  // namespace

// First a password is saved normally, then the key folder is swapped for one the protection
// refuses. Saving a new password must fail as a whole, in English and then in Russian, and leave
// the old password, number and server in place.
TEST_F(VupOptionsPagesTest, PasswordThatCannotBeProtectedIsRefusedAndNothingIsStored)
{
    SetString(u"Account name", u"10001");
    SetString(u"Server name", u"oscar.example");
    RunSheet([&](ScriptedSheet& sheet) {
        Click(sheet.PageWindow(0), IDC_VUP_SAVE_PASSWORD);
        SetDlgItemTextW(sheet.PageWindow(0), IDC_VUP_PASSWORD, u"oldpass");
        sheet.Command(IDOK);
    });
    // Without an old password in place the final checks would prove nothing, so the test stops
    // here if it was not stored.
    ASSERT_EQ(Digest(), Md5("oldpass"));

    // The key's folder is open to other users: the protection refuses it.
    char name[] = "/tmp/jux_vup_key_XXXXXX";
    const std::string config = mkdtemp(name);
    fs::create_directory(config + "/jux");
    {
        std::FILE* key = std::fopen((config + "/jux/protect.key").c_str(), "wb");
        ASSERT_NE(key, nullptr);
        std::fwrite(std::string(32, 'k').data(), 1, 32, key);
        std::fclose(key);
    }
    // The key file itself is private, so the folder's mode, readable by group and others, is the
    // only reason for the refusal.
    fs::permissions(config + "/jux/protect.key", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(config + "/jux", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards "before" serves
    // only to tell whether the variable was set at all.
    const std::string previous = before ? before : "";
    const std::u16string message =
        u"The password cannot be saved: the protection of stored data failed "
        u"(no home folder, or its key folder is open to other users)";
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_TRUE(Checked(account, IDC_VUP_SAVE_PASSWORD));
        // Switched after the sheet has opened, so the page could still read the stored password
        // with the original key and show saving as checked.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // from now on
        // Valid changes on both pages accompany the password; since it is refused, none of them
        // may be stored.
        SetDlgItemTextW(account, IDC_VUP_ACCOUNT, u"20002");
        SetDlgItemTextW(account, IDC_VUP_PASSWORD, u"newpass");
        SetDlgItemTextW(sheet.PageWindow(1), IDC_VUP_HOST, u"other.example");
        sheet.SelectTab(1);
        EXPECT_EQ(RefusedWith(sheet, message), message);
        // The sheet was on tab 1 when OK was sent, so the refusal has to bring the password's page
        // back.
        EXPECT_EQ(sheet.CurrentTab(), 0);
        EXPECT_EQ(GetFocus(), GetDlgItem(account, IDC_VUP_PASSWORD));
        sheet.Command(IDCANCEL);
    });
    // In the plug-in's language: an account made while Russian is the
    // language switches the plug-in's pack.
    m_settings->WriteString(AppearanceGuid, CJuxString(u"Lang"), CJuxString(u"Russian"));
    const int second = m_protocols->AddAccount(VupProtocolGuid);
    AccountStatusInfo offline;
    m_protocols->GetStatusInfo(second, 0, &offline);  // answered after the change
    // Confirms that the pack is already Russian before the sheet opens, so a wrong message below
    // cannot be blamed on a late language switch.
    EXPECT_EQ(std::u16string(offline.text.GetUnits()), u"Не в сети");
    const std::u16string russian = u"Пароль нельзя сохранить: защита хранимых данных не сработала (нет домашней "
                                   u"папки, или её папка ключей открыта другим пользователям)";
    // This is still the first account's sheet; the second account exists only to switch the
    // language.
    RunSheet([&](ScriptedSheet& sheet) {
        HWND account = sheet.PageWindow(0);
        EXPECT_FALSE(Checked(account, IDC_VUP_SAVE_PASSWORD)) << "the stored one cannot be read with this key";
        Click(account, IDC_VUP_SAVE_PASSWORD);
        SetDlgItemTextW(account, IDC_VUP_PASSWORD, u"newpass");
        EXPECT_EQ(RefusedWith(sheet, russian), russian);
        sheet.Command(IDCANCEL);
    });
    // The environment must be restored before Digest() runs, because unprotecting looks for the
    // key there too; with the other folder it would return its two-byte failure result. A variable
    // that was unset before is removed, not set to an empty text.
    if (before)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config);
    EXPECT_EQ(Digest(), Md5("oldpass")) << "the old password stays";
    EXPECT_EQ(String(u"Account name"), u"10001");
    EXPECT_EQ(String(u"Server name"), u"oscar.example");
    // Covers the whole test: neither saving the first password nor the two refusals may raise
    // "Account changed".
    ExpectChanges(0);
}
