// The Vup dialogs as the real program opens them, headless at 192 dpi: its
// contact list's menus carry the account's items, the dialogs open from
// them, and what they ask for reaches the scripted OSCAR server.
#include <gtest/gtest.h>

#include <ctime>
#include <algorithm>
#include <filesystem>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CSettingsManager.h"
#include "DialogScript.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "VupPageIds.h"
#include "VupProgramAccount.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

namespace {

using dialogtest::DlgItemText;
using dialogtest::Later;
using Bytes = OscarServerFrames::Bytes;

Bytes Append(Bytes head, const std::string& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class VupProgramDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen("480x640@192");
    }

    void SetUp() override
    {
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        CScriptedOscarServer::Account known;
        known.password = "secret";
        known.list = {{"Friends", 1, 0, 1, {}},
                      {"Work", 2, 0, 1, {}},
                      {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}},
                      {"40004", 1, 1002, 0, {{0x0131, OscarServerFrames::Text("Dora")}, {0x0066, {}}}}};
        server.SetAccount("10001", known);
    }

    // The program with the Vup account online and its list shown.
    void StartOnline()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
        CProtocolsManager* protocols = Program().Protocols();
        account = protocols->AddAccount(VupProtocolGuid);
        ASSERT_NE(account, 0);
        ConfigureScriptedVupAccount(*protocols, account, server.Port());
        protocols->SetStatus(account, 2);
        ASSERT_TRUE(RunUntil([&] { return Find("40004") != 0 && Find("20002") != 0; }, 10000))
            << ::testing::PrintToString(server.FrameNames());
        // The control shows the whole list before its items are chosen, so no
        // late change moves the current item between a menu and its command.
        CContactListCtrl* control = Program().ContactListCtrl();
        ASSERT_TRUE(RunUntil([&] {
            CJuxLock lock(control->TreeLock());
            return control->FindByRef(CCLItem::Kind::Contact, Find("40004")) &&
                   control->FindByRef(CCLItem::Kind::Contact, Find("20002")) &&
                   control->FindByRef(CCLItem::Kind::Group, Find("Work", true));
        }));
        jux::test::RunFor(300);
    }

    CProgram& Program() { return run->Program(); }

    // The contact-list id of the account's contact or group of that name.
    int Find(const std::string& name, bool group = false)
    {
        CContactList* list = Program().ContactList();
        CJuxArray<ContactListRef> items;
        if (!list->GetAccountItems(static_cast<unsigned>(account), items))
            return 0;
        for (int i = 0; i < items.Count(); ++i) {
            const int id = group ? items[i].group : items[i].contact;
            if ((group && items[i].contact) || !id)
                continue;
            CJuxString value;
            if (list->GetString(id, CJuxString(u"Account name"), value) && Utf8(value) == name)
                return id;
        }
        return 0;
    }

    int MenuCommand(CCLItem::Kind kind, int id, const std::string& text)
    {
        return ItemMenuCommand(Program(), kind, id, text);
    }

    // The service connection's frames of that name.
    std::vector<CScriptedOscarServer::Frame> FramesNamed(const std::string& name)
    {
        std::vector<CScriptedOscarServer::Frame> found;
        for (const auto& frame : server.Frames()) {
            if (frame.service && frame.Name() == name)
                found.push_back(frame);
        }
        return found;
    }

    static void Shot(const char* name) {
        jux::test::RunUntilIdle();
        EXPECT_TRUE(jux::test::SaveScreenshot(name));
    }

    CScriptedOscarServer server;
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
    int account = 0;
};

TEST_F(VupProgramDialogsTest, AuthorizationRequestFromTheContactMenuReachesTheServer)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    // Bob is authorized: his menu offers no request.
    EXPECT_EQ(MenuCommand(CCLItem::Kind::Contact, Find("20002"), "Request authorization"), 0);
    const int command = MenuCommand(CCLItem::Kind::Contact, Find("40004"), "Request authorization");
    ASSERT_NE(command, 0);

    // Cancel sends nothing.
    Later([&] {
        ASSERT_TRUE(jux::test::FindWindowByText(u"Authorization request"));
        jux::test::PressKey(VK_TSOFT2);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);

    std::u16string shown;
    Later([&] {
        HWND dialog = jux::test::FindWindowByText(u"Authorization request");
        ASSERT_TRUE(dialog);
        shown = DlgItemText(dialog, IDC_VUP_REASON);
        Shot("vup_program_auth_request_192dpi.png");
        SetDlgItemTextW(dialog, IDC_VUP_REASON, u"It is Alice");
        jux::test::PressKey(VK_TSOFT1);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_EQ(shown, u"Please authorize my request.");
    ASSERT_TRUE(server.WaitForFrame("13/18"));
    const auto sent = FramesNamed("13/18");
    ASSERT_EQ(sent.size(), 1u) << "the cancelled one sent nothing";
    // SNAC 13/18, request id 24, the contact's name, the reason and an
    // empty closing word.
    Bytes expected{0x00, 0x13, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 5};
    expected = Append(expected, "40004");
    expected.insert(expected.end(), {0x00, 11});
    expected = Append(expected, "It is Alice");
    expected.insert(expected.end(), {0x00, 0x00});
    EXPECT_EQ(sent[0].data, expected);

    run->Close();
    run.reset();
}

// The account is deleted (on the protocols manager's thread) while its
// dialog is open: it stays whole until the dialog's callback is done with it,
// then goes.
TEST_F(VupProgramDialogsTest, AccountDeletedWhileItsDialogIsOpenGoesWhenTheDialogEnds)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    const int command = MenuCommand(CCLItem::Kind::Contact, Find("40004"), "Request authorization");
    ASSERT_NE(command, 0);
    CProtocolsManager* protocols = Program().Protocols();
    Later([&] {
        HWND dialog = jux::test::FindWindowByText(u"Authorization request");
        if (dialog) {
            protocols->DeleteAccount(account);
            EXPECT_TRUE(RunUntil([&] { return protocols->GetAccountCount() == 0; }));
            // Time for the plug-in to destroy the account, had it not waited.
            jux::test::RunFor(300);
            SetDlgItemTextW(dialog, IDC_VUP_REASON, u"Still there?");
        }
        jux::test::PressKey(VK_TSOFT1);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_EQ(protocols->GetAccountCount(), 0);
    EXPECT_TRUE(RunUntil([&] { return server.OpenConnections() == 0; }, 10000));

    run->Close();
    run.reset();
}

TEST_F(VupProgramDialogsTest, AddContactFromTheMenusReachesTheServerAndTheListAfterItsAnswer)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    const int work = Find("Work", true);
    ASSERT_NE(work, 0);

    // From the group's menu the group is chosen; Cancel sends nothing.
    const int fromGroup = MenuCommand(CCLItem::Kind::Group, work, "Add contact");
    ASSERT_NE(fromGroup, 0);
    std::u16string group;
    Later([&] {
        HWND dialog = jux::test::FindWindowByText(u"Add contact");
        ASSERT_TRUE(dialog);
        group = DlgItemText(dialog, IDC_VUP_ADD_GROUP);
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_VUP_ADD_GROUP, CB_GETCOUNT, 0, 0), 2);
        SetDlgItemTextW(dialog, IDC_VUP_ADD_ACCOUNT, u"55555");
        jux::test::PressKey(VK_TSOFT2);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(fromGroup), 0);
    EXPECT_EQ(group, u"Work");

    // From the account's menu the first group is offered.
    const int fromAccount = MenuCommand(CCLItem::Kind::Account, account, "Add contact");
    ASSERT_NE(fromAccount, 0);
    Later([&] {
        HWND dialog = jux::test::FindWindowByText(u"Add contact");
        ASSERT_TRUE(dialog);
        group = DlgItemText(dialog, IDC_VUP_ADD_GROUP);
        SetDlgItemTextW(dialog, IDC_VUP_ADD_ACCOUNT, u"30003");
        SetDlgItemTextW(dialog, IDC_VUP_ADD_NAME, u"Carol");
        SendDlgItemMessageW(dialog, IDC_VUP_ADD_GROUP, CB_SETCURSEL, 1, 0);
        Shot("vup_program_add_contact_192dpi.png");
        jux::test::PressKey(VK_TSOFT1);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(fromAccount), 0);
    EXPECT_EQ(group, u"Friends");

    // Additions of contacts (type 0), not the session's privacy item.
    auto contactAdds = [&] {
        std::vector<Bytes> adds;
        for (const auto& frame : FramesNamed("13/08")) {
            const Bytes& d = frame.data;
            if (d.size() < 12)
                continue;
            const size_t type = 12u + ((d[10] << 8) | d[11]) + 4;
            if (d.size() >= type + 2 && d[type] == 0 && d[type + 1] == 0)
                adds.push_back(d);
        }
        return adds;
    };
    ASSERT_TRUE(RunUntil([&] { return !contactAdds().empty(); }));
    const auto sent = contactAdds();
    ASSERT_EQ(sent.size(), 1u) << "the cancelled one sent nothing";
    const Bytes& data = sent[0];
    ASSERT_EQ(data.size(), 10u + 2 + 5 + 8 + 9) << ::testing::PrintToString(data);
    // SNAC 13/08 {"30003", group 2, a new item id, type 0, alias TLV 0x0131}.
    Bytes expected{0x00, 0x13, 0x00, 0x08, 0x00, 0x00, data[6], data[7], data[8], data[9], 0x00, 5};
    expected = Append(expected, "30003");
    expected.insert(expected.end(), {0x00, 0x02, data[19], data[20], 0x00, 0x00, 0x00, 9, 0x01, 0x31, 0x00, 5});
    expected = Append(expected, "Carol");
    EXPECT_EQ(data, expected);

    // The server's success answer puts Carol into the group.
    ASSERT_TRUE(RunUntil([&] { return Find("30003") != 0; }));
    EXPECT_EQ(Program().ContactList()->GetContactGroup(Find("30003")), work);

    run->Close();
    run.reset();
}

// A buddy already in one group added to another: the server's answer makes
// a second contact there and leaves the first where it is.
TEST_F(VupProgramDialogsTest, AddingABuddyToASecondGroupKeepsTheFirstCopy)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    const int friends = Find("Friends", true);
    const int work = Find("Work", true);
    const int fromGroup = MenuCommand(CCLItem::Kind::Group, work, "Add contact");
    ASSERT_NE(fromGroup, 0);
    Later([&] {
        HWND dialog = jux::test::FindWindowByText(u"Add contact");
        ASSERT_TRUE(dialog);
        SetDlgItemTextW(dialog, IDC_VUP_ADD_ACCOUNT, u"20002");
        jux::test::PressKey(VK_TSOFT1);
    });
    SendMessageW(Program().MainWindow(), WM_COMMAND, static_cast<WPARAM>(fromGroup), 0);
    CContactList* list = Program().ContactList();
    auto groupsOfBob = [&] {
        std::vector<int> groups;
        CJuxArray<ContactListRef> items;
        list->GetAccountItems(static_cast<unsigned>(account), items);
        for (int i = 0; i < items.Count(); ++i) {
            CJuxString name;
            if (items[i].contact && list->GetString(items[i].contact, CJuxString(u"Account name"), name) &&
                Utf8(name) == "20002")
                groups.push_back(items[i].group);
        }
        std::sort(groups.begin(), groups.end());
        return groups;
    };
    std::vector<int> expected{friends, work};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(RunUntil([&] { return groupsOfBob() == expected; })) << ::testing::PrintToString(groupsOfBob());
    run->Close();
    run.reset();
}

}  // namespace
