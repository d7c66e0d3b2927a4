// The add-contact and authorization-request dialogs on their own: which
// group they select, what OK refuses, what Cancel leaves, and the reason's
// length; each run saves a screenshot of both.
#include <string>

#include "AddContactDialog.h"
#include "AuthRequestDialog.h"
#include "CLocalization.h"
#include "CVupTexts.h"
#include "DialogTestSupport.h"
#include "IVupTextSource.h"
#include "IXStatusPickerHost.h"
#include "VupOptionsPages.h"
#include "VupPageIds.h"
#include "XStatusPicker.h"

namespace {

using dialogtest::DlgItemText;
using dialogtest::Later;

// The pack is switched to English on construction, because the cases find windows and compare
// labels by their English texts.
class PackTexts : public IVupTextSource {
public:
    // The folder macro is a narrow string, so it is converted with code page 65001, which is
    // UTF-8.
    PackTexts() : m_pack(CJuxString(JUX_VUP_LANGS, 65001), CJuxString(u"Vup_")) { m_pack.ChangeLang(u"English"); }
    bool GetString(int id, CJuxString& out) override { return m_pack.GetString(id, out); }

private:
    CLocalization m_pack;
};

// The services the dialogs find their skin through.
class Host : public IXStatusPickerHost {
public:
    explicit Host(Services::CServicesManager* services) : m_services(services) {}
    // The cases run without an account or status images, so both lookups answer null; only the
    // services are real.
    std::shared_ptr<IXStatusAccount> FindAccount(const void*) override { return nullptr; }
    const CJuxArray<int>* GetImages() override { return nullptr; }
    Services::CServicesManager* GetServices() override { return m_services; }

private:
    // Not owned. The fixture passes the address of its inherited services, which are built before
    // m_host and outlive it.
    Services::CServicesManager* m_services;
};

CJuxArray<CJuxString> Groups(std::initializer_list<const char16_t*> names)
{
    CJuxArray<CJuxString> groups(10);
    for (const char16_t* name : names)
        groups.Append(CJuxString(name));
    return groups;
}

std::u16string Str(const CJuxString& s) { return static_cast<const WCHAR*>(s); }

// ASCII texts of the cases, for the failure messages.
std::string Narrow(const char16_t* text)
{
    // The cast keeps just the low byte of each unit, which is enough for ASCII. The quotes make an
    // empty text visible in a failure message.
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return "\"" + out + "\"";
}

// Pending messages are handled first so that the picture shows the finished dialog. The file name
// carries the resolution, for example "vup_auth_request_dialog_96dpi.png", so runs at different
// scales do not overwrite each other.
void Shot(const char* name)
{
    jux::test::RunUntilIdle();
    const std::string file = std::string(name) + "_" + std::to_string(g_HIDPI_LogPixelsX) + "dpi.png";
    EXPECT_TRUE(jux::test::SaveScreenshot(file.c_str()));
}

class VupDialogsTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        MakeAppearance();
        XStatusPicker::SetHost(&m_host);
        CVupTexts::SetSource(&m_texts);
    }
    // The text source and the host are registered through static calls but live in this fixture,
    // so both are unregistered before its members are destroyed.
    void TearDown() override
    {
        CVupTexts::SetSource(nullptr);
        XStatusPicker::SetHost(nullptr);
        m_appearance.reset();
        DialogTest::TearDown();
    }
    // DoModal gives no handle to the test while it blocks, so the scripted steps find the dialog
    // by its caption.
    static HWND Dialog(const char16_t* caption) { return jux::test::FindWindowByText(caption); }

    PackTexts m_texts;
    Host m_host{&m_services};
};

// "Fam" selects "Family" as a prefix and "work" selects "Work", so case does not matter. "Nowhere"
// matches no group and falls back to the first, "Friends".
TEST_F(VupDialogsTest, AddContactSelectsTheGroupThatBeginsWithTheGivenOneOrElseTheFirst)
{
    const struct {
        const char16_t* given;
        const char16_t* shown;
    } cases[] = {
        {u"Family", u"Family"}, {u"Fam", u"Family"}, {u"work", u"Work"}, {u"Nowhere", u"Friends"}, {u"", u"Friends"},
    };
    for (const auto& c : cases) {
        AddContactDialog dialog(nullptr, CJuxString(u"20002"), CJuxString(u"Bob"), CJuxString(c.given),
                                Groups({u"Friends", u"Family", u"Work"}));
        std::u16string shown;
        // The steps are queued before DoModal, which does not return until they end the dialog.
        // Capturing by reference works because the locals outlive that call.
        Later([&] {
            HWND window = Dialog(u"Add contact");
            ASSERT_TRUE(window);
            shown = DlgItemText(window, IDC_VUP_ADD_GROUP);
            EXPECT_EQ(DlgItemText(window, IDC_VUP_ADD_ACCOUNT), u"20002");
            EXPECT_EQ(DlgItemText(window, IDC_VUP_ADD_NAME), u"Bob");
            // Edited just before Cancel, so that the check after DoModal would notice an edit
            // copied back to the dialog object.
            SetDlgItemTextW(window, IDC_VUP_ADD_ACCOUNT, u"99999");
            jux::test::PressKey(VK_TSOFT2);  // Cancel
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, c.shown) << "given " << Narrow(c.given);
        // Cancel leaves the texts as they were given.
        EXPECT_EQ(Str(dialog.GetAccountName()), u"20002");
        // The given text is compared, not the selected group: for "Fam" the box showed "Family",
        // yet GetGroup still answers "Fam".
        EXPECT_EQ(Str(dialog.GetGroup()), c.given);
    }
}

TEST_F(VupDialogsTest, AddContactOkWantsAnAccountNameAndAGroup)
{
    // Without any group OK cannot end the dialog.
    AddContactDialog lonely(nullptr, CJuxString(), CJuxString(), CJuxString(), Groups({}));
    bool stayed = false;
    Later([&] {
        HWND window = Dialog(u"Add contact");
        ASSERT_TRUE(window);
        // The account name is filled in so that the group is the one thing OK can object to.
        SetDlgItemTextW(window, IDC_VUP_ADD_ACCOUNT, u"30003");
        SendMessageW(window, WM_COMMAND, IDOK, 0);
        // SendMessageW returns after the dialog has handled OK, so its visibility and the focus
        // can be read at once. The focus shows which field was refused.
        stayed = IsWindowVisible(window) && GetFocus() == GetDlgItem(window, IDC_VUP_ADD_GROUP);
        // OK was refused, so Cancel has to end the dialog or DoModal would never return.
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(lonely.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Str(lonely.GetAccountName()), u"");

    AddContactDialog dialog(nullptr, CJuxString(), CJuxString(), CJuxString(u"Work"), Groups({u"Friends", u"Work"}));
    bool stayedEmpty = false;
    Later([&] {
        HWND window = Dialog(u"Add contact");
        ASSERT_TRUE(window);
        EXPECT_EQ(DlgItemText(window, IDC_VUP_ADD_ACCOUNT_LABEL), u"Account name");
        jux::test::PressKey(VK_TSOFT1);  // OK with no account name
        stayedEmpty = IsWindowVisible(window) && GetFocus() == GetDlgItem(window, IDC_VUP_ADD_ACCOUNT);
        SetDlgItemTextW(window, IDC_VUP_ADD_ACCOUNT, u"30003");
        SetDlgItemTextW(window, IDC_VUP_ADD_NAME, u"Carol");
        // "Work" was selected from the constructor argument. Choosing index 0 moves to "Friends",
        // which GetGroup must report after OK.
        SendDlgItemMessageW(window, IDC_VUP_ADD_GROUP, CB_SETCURSEL, 0, 0);
        Shot("vup_add_contact_dialog");
        jux::test::PressKey(VK_TSOFT1);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayedEmpty);
    EXPECT_EQ(Str(dialog.GetAccountName()), u"30003");
    EXPECT_EQ(Str(dialog.GetContactName()), u"Carol");
    EXPECT_EQ(Str(dialog.GetGroup()), u"Friends");
}

TEST_F(VupDialogsTest, AuthRequestShowsTheDefaultReasonAndKeepsAtMost255Characters)
{
    // The later checks compare with whatever text this lookup returned, so they hold for the
    // pack's wording as well as for the literal passed here.
    const CJuxString fallback = CVupTexts::Get(35, "Please authorize my request.");
    AuthRequestDialog cancelled(nullptr, fallback);
    std::u16string shown;
    Later([&] {
        HWND window = Dialog(u"Authorization request");
        ASSERT_TRUE(window);
        shown = DlgItemText(window, IDC_VUP_REASON);
        EXPECT_EQ(DlgItemText(window, IDC_VUP_REASON_LABEL), u"Enter request reason");
        // An edit that Cancel has to drop: GetReason must still answer the default text.
        SetDlgItemTextW(window, IDC_VUP_REASON, u"changed my mind");
        jux::test::PressKey(VK_TSOFT2);
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, Str(fallback));
    EXPECT_EQ(cancelled.GetReason(), fallback);

    AuthRequestDialog dialog(nullptr, fallback);
    // Long enough to pass the limit. "line one" and its line break take 10 characters, so the
    // typed text has 310, and a limit of 255 leaves room for 245 of the x's.
    const std::u16string longReason(300, u'x');
    Later([&] {
        HWND window = Dialog(u"Authorization request");
        ASSERT_TRUE(window);
        Shot("vup_auth_request_dialog");
        SetDlgItemTextW(window, IDC_VUP_REASON, (u"line one\r\n" + longReason).c_str());
        jux::test::PressKey(VK_TSOFT1);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Str(dialog.GetReason()), (u"line one\r\n" + longReason).substr(0, AuthRequestDialog::MaxText));
}

// Without an @ just the digits are kept and the result is 0: "123-456 78" gives "12345678" and "
// #1a2b3 " gives "123". With an @ the text is stored unchanged and the result is 1. With neither
// digits nor an @, as in "alice", the result is -1.
TEST(VupAccountIds, NumbersKeepTheirDigitsAddressesStayAsTyped)
{
    const struct {
        const char16_t* typed;
        int result;
        const char16_t* stored;
    } cases[] = {
        {u"10001", 0, u"10001"},
        {u"123-456 78", 0, u"12345678"},
        {u" #1a2b3 ", 0, u"123"},
        {u"bob@example.org", 1, u"bob@example.org"},
        {u"@", 1, u"@"},
        {u"", -1, u""},
        {u"alice", -1, u""},
        {u"--- ---", -1, u""},
    };
    for (const auto& c : cases) {
        CJuxString out;
        EXPECT_EQ(VupOptionsPages::NormalizeAccountId(CJuxString(c.typed), out), c.result) << Narrow(c.typed);
        // After a refusal the output is not compared, so the stored column means nothing in the
        // rows with -1.
        if (c.result >= 0) {
            EXPECT_EQ(Str(out), c.stored);
        }
    }
}

// Zero is the answer for every refused text, so a typed "0" looks the same as garbage. Unlike in
// account numbers, a blank between digits is refused. The twenty nines exceed even 64 bits, so a
// parser that wraps around would be noticed.
TEST(VupPorts, OnlyOneTo65535InDigits)
{
    const struct {
        const char16_t* typed;
        int port;
    } cases[] = {
        {u"5190", 5190}, {u"1", 1}, {u"65535", 65535}, {u"0", 0},         {u"65536", 0},
        {u"70000", 0},   {u"", 0},  {u"-1", 0},        {u"51 90", 0},      {u"99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VupOptionsPages::ParsePort(CJuxString(c.typed)), c.port) << Narrow(c.typed);
}

}  // namespace
