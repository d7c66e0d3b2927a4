// The real program with two Vup accounts on the scripted server, each in the
// other's list: a message sent through the protocols manager by one arrives
// at the other as a blinking pending message in the contact list, and its
// acknowledgement comes back. The contact list, filled from the server with
// status and client pictures, is saved as a screenshot.
#include <set>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CEventArgInt.h"
#include "MessageRecorder.h"
#include "ContactListEvents.h"
#include "ContactStatus.h"
#include "ProtocolEvents.h"
#include "VupProgramFixture.h"

class VupProgramTwoAccounts : public VupProgramTest {
protected:
    void SetUp() override
    {
        VupProgramTest::SetUp();
        server.SetRelaying(true);
        CScriptedOscarServer::Account ann;
        ann.password = "secret";
        ann.list = {{"Friends", 1, 0, 1, {}}, {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}}};
        server.SetAccount("10001", ann);
        CScriptedOscarServer::Account bob = ann;
        bob.list = {{"Pals", 7, 0, 1, {}}, {"10001", 7, 1002, 0, {{0x0131, OscarServerFrames::Text("Ann")}}}};
        server.SetAccount("20002", bob);
    }
    void TearDown() override
    {
        acks.reset();
        if (run)
            run->Close();
    }

    // The contact of that account named so, 0 when there is none yet.
    int ContactOf(int account, const std::string& name)
    {
        CJuxArray<ContactListRef> refs(10);
        Program().ContactList()->GetAccountItems(static_cast<unsigned>(account), refs);
        for (int i = 0; i < refs.Count(); ++i) {
            CJuxString found;
            if (refs[i].contact && Program().ContactList()->GetString(refs[i].contact, CJuxString(u"Account name"), found) &&
                Utf8(found) == name)
                return refs[i].contact;
        }
        return 0;
    }
    int StatusOf(int account, int contact)
    {
        ContactStatus status;
        status.status = -1;
        Program().Protocols()->GetContactStatusInfo(account, contact, &status);
        return status.status;
    }
    std::vector<PendingEntry> PendingOf(int contact)
    {
        std::vector<PendingEntry> out;
        for (const PendingEntry& entry : Program().ContactListCtrl()->GetPending()) {
            if (entry.contact == contact)
                out.push_back(entry);
        }
        return out;
    }

    std::unique_ptr<MessageRecorder> acks;
};

TEST_F(VupProgramTwoAccounts, MessageArrivesPendingAtTheOtherAccountAndIsAcknowledged)
{
    Start();
    acks = std::make_unique<MessageRecorder>(Program().Services());
    CProtocolsManager* protocols = Program().Protocols();
    const int ann = protocols->AddAccount(VupProtocolGuid);
    const int bob = protocols->AddAccount(VupProtocolGuid);
    ASSERT_NE(ann, 0);
    ASSERT_NE(bob, 0);
    Configure(ann, u"10001");
    Configure(bob, u"20002");
    // As the options pages tell the program, so the list shows the new names.
    for (int account : {ann, bob})
        Program().Services().PostEvent(protocols->GetQueueId(), VupProtocolGuid,
                                       CJuxString(Protocols::Events::AccountChanged), new CEventArgInt(account),
                                       nullptr, false);
    protocols->SetStatus(ann, 2);
    protocols->SetStatus(bob, 11);
    ASSERT_TRUE(RunUntil([&] { return ToolbarShows(ann, 2, "Online") && ToolbarShows(bob, 11, "Away"); }, 10000))
        << ::testing::PrintToString(server.FrameNames());

    // Each sees the other online, with our client's picture.
    int bobAtAnn = 0;
    int annAtBob = 0;
    ASSERT_TRUE(RunUntil([&] {
        bobAtAnn = ContactOf(ann, "20002");
        annAtBob = ContactOf(bob, "10001");
        return bobAtAnn && annAtBob && StatusOf(ann, bobAtAnn) == 11 && StatusOf(bob, annAtBob) == 2;
    }, 10000));
    CJuxString alias;
    Program().ContactList()->GetString(bobAtAnn, CJuxString(u"CL Alias"), alias);
    EXPECT_EQ(Utf8(alias), "Bob");

    MessageRecord message;
    message.contact = bobAtAnn;
    message.messageId = 4321;
    message.text = CJuxString(u"Hello Bob, привет");
    ASSERT_TRUE(protocols->SendMessage(ann, message, false));

    // Bob's list holds it as an unread message of Ann's contact, and the
    // contact blinks with it.
    ASSERT_TRUE(RunUntil([&] { return !PendingOf(annAtBob).empty(); }, 10000))
        << ::testing::PrintToString(server.FrameNames());
    const PendingEntry pending = PendingOf(annAtBob)[0];
    EXPECT_EQ(Utf8(pending.text), "Hello Bob, привет");
    EXPECT_EQ(pending.account, bob);
    EXPECT_EQ(pending.read, 0);
    EXPECT_NE(Program().ContactListCtrl()->GetPendingImage(annAtBob), 0);
    EXPECT_TRUE(Program().ContactListCtrl()->HasUnreadForAccount(bob));
    EXPECT_FALSE(Program().ContactListCtrl()->HasUnreadForAccount(ann));
    std::set<int> phases;
    RunUntil([&] {
        phases.insert(Program().ContactListCtrl()->GetBlinkPhase());
        return phases.size() == 2;
    }, 5000);
    EXPECT_EQ(phases.size(), 2u) << "blinking";

    // Bob's client acknowledged it: Ann's contact gets the acknowledgement.
    ASSERT_TRUE(RunUntil([&] { return !acks->Acks().empty(); }, 10000));
    EXPECT_EQ(acks->Acks()[0], std::make_pair(intptr_t{bobAtAnn}, intptr_t{4321}));

    jux::test::RunFor(300);
    const std::string shot = std::string("vup_two_accounts_") + VUP_SCREEN_MODE + ".png";
    EXPECT_TRUE(jux::test::SaveScreenshot(shot.c_str()));
}
