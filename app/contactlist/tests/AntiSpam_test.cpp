// The anti-spam bot: the dialogue with a stranger, its texts, and what goes
// out through the protocols manager.
#include "ContactListTestSupport.h"

#include "AntiSpam.h"
#include "CAntiSpamBot.h"

using namespace ContactListTest;

namespace {

// Compared as a prefix only, since the question goes on after this sentence; the confirmation
// below is compared whole.
const std::string kQuestionStart = "Hello! This user is protected by an anti-spam control.";
const std::string kConfirm = "Thank you. Now you can send messages directly to my contact list.";

// Starts with account 1 reported and one not-in-list contact, the stranger most tests write as.
// The bot is off until a test switches it on.
class AntiSpamTest : public ContactListFixture {
protected:
    void SetUp() override
    {
        ContactListFixture::SetUp();
        Added(1);
        stranger = list->FindOrAddNotInList(1, CJuxString(u"spammer"));
    }

    // True when the message may be delivered; false when the bot held it back, whether it answered
    // or stayed silent.
    bool Screen(int contact, const std::string& text)
    {
        MessageRecord message;
        message.contact = contact;
        message.text = Text(text);
        return list->CheckAntiSpam(contact, message);
    }

    // What the bot sent since the last call: "question" or "confirm" each.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const FakeProtocols::Sent& sent : protocols->TakeSent()) {
            // These checks tie each answer to account 1 and to the one stranger, so a test in
            // which the bot answers another contact has to read protocols->TakeSent() itself.
            EXPECT_EQ(sent.account, 1);
            EXPECT_TRUE(sent.silent);
            EXPECT_EQ(sent.message.contact, stranger);
            EXPECT_EQ(sent.message.messageId, 0);
            EXPECT_EQ(sent.message.kind, 0);
            std::string text = Utf8(sent.message.text);
            // A text that is neither of the two is returned as it is, so a failed comparison shows
            // what was really sent.
            out.push_back(text.rfind(kQuestionStart, 0) == 0 ? "question" : text == kConfirm ? "confirm" : text);
        }
        return out;
    }

    int stranger = 0;
};

TEST_F(AntiSpamTest, SwitchedOffEverythingPassesAndNothingIsSent)
{
    EXPECT_FALSE(IsAntiSpamEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Screen(stranger, "buy now"));
    EXPECT_TRUE(Sent().empty());
    SetAntiSpamEnabled(true);
    // The three messages that passed while the bot was off left no trace: this one counts as the
    // first and is held.
    EXPECT_FALSE(Screen(stranger, "buy now")) << "the lists start empty";
}

// One round of the dialogue: the first message brings the question, the answer is itself held and
// brings the confirmation, the next message passes and uses up the permission. The fourth is then
// a first message again.
TEST_F(AntiSpamTest, RightAnswerInAnyCaseLetsExactlyOneMessageThrough)
{
    SetAntiSpamEnabled(true);
    EXPECT_FALSE(Screen(stranger, "hi"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"question"}));
    EXPECT_FALSE(Screen(stranger, "mANGO"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"confirm"}));
    EXPECT_TRUE(Screen(stranger, "hello again"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Screen(stranger, "and more"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"question"}));
}

TEST_F(AntiSpamTest, WrongAnswerSilencesTheSenderForGood)
{
    SetAntiSpamEnabled(true);
    int other = list->FindOrAddNotInList(1, CJuxString(u"other"));
    Screen(stranger, "hi");
    Screen(other, "hi");
    // Drops both questions unread; Sent() would fail on the one that went to the other contact.
    protocols->TakeSent();
    // The leading space makes this a wrong answer. From here on even "Mango" is refused, and
    // nothing more is sent to this sender.
    EXPECT_FALSE(Screen(stranger, " Mango")) << "no trimming";
    for (const char* text : {"Mango", "mango", "please"})
        EXPECT_FALSE(Screen(stranger, text));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Screen(other, "Mango"));
    EXPECT_EQ(protocols->TakeSent().size(), 1u) << "others are not affected";
}

TEST_F(AntiSpamTest, ChangingTheAnswerAsksEveryoneAgain)
{
    SetAntiSpamEnabled(true);
    Screen(stranger, "hi");
    // Storing the same answer must not clear the lists: the stranger stays asked, so the "Mango"
    // that follows is taken as the answer and not as a first message.
    SetAntiSpamText(CAntiSpamBot::Answer, CJuxString(u"Mango"));  // unchanged: nothing happens
    EXPECT_FALSE(Screen(stranger, "Mango"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"question", "confirm"}));
    EXPECT_TRUE(Screen(stranger, "through"));

    // The permission was used up by "through", so this message brings a new question. The changed
    // answer then forgets that question, and "Kiwi" brings a second one although it is the right
    // word.
    Screen(stranger, "hi");
    SetAntiSpamText(CAntiSpamBot::Answer, CJuxString(u"Kiwi"));
    EXPECT_FALSE(Screen(stranger, "Kiwi")) << "taken as a first message";
    EXPECT_EQ(Sent(), (std::vector<std::string>{"question", "question"}));
    EXPECT_FALSE(Screen(stranger, "kiwi"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"confirm"}));
}

// Index 0 is the question, 1 the answer and 2 the confirmation; an index outside 0 to 2 gives an
// empty text.
TEST_F(AntiSpamTest, TextsFallBackToBuiltInsButKeepAStoredEmptyText)
{
    EXPECT_EQ(Utf8(GetAntiSpamText(1)), "Mango");
    EXPECT_EQ(Utf8(GetAntiSpamText(2)), kConfirm);
    EXPECT_EQ(Utf8(GetAntiSpamText(0)).rfind(kQuestionStart, 0), 0u);
    EXPECT_EQ(Utf8(GetAntiSpamText(3)), "");
    EXPECT_EQ(Utf8(GetAntiSpamText(-1)), "");
    SetAntiSpamText(0, CJuxString(u"Two plus two?"));
    // An empty text that was stored must be told apart from a missing one, which would bring back
    // the built-in confirmation.
    SetAntiSpamText(2, CJuxString());
    EXPECT_EQ(Utf8(GetAntiSpamText(0)), "Two plus two?");
    EXPECT_EQ(Utf8(GetAntiSpamText(2)), "");
    CJuxString stored;
    EXPECT_TRUE(settings->ReadString(GuiGuid, CJuxString(u"Anti-spam Question"), stored));

    EXPECT_FALSE(list->GetAcceptOnlyFromList()) << "off when missing";
    list->SetAcceptOnlyFromList(true);
    EXPECT_TRUE(list->GetAcceptOnlyFromList());
    char byte = 0;
    EXPECT_TRUE(settings->ReadByte(ContactListGuid, CJuxString(u"Receive messages from contacts not in cl"), &byte));
    EXPECT_EQ(byte, 1);
}

// With its contact deleted the id leads to no account, so there is nowhere to send an answer. The
// dialogue still moves on by id: asked, answered, then one message let through.
TEST_F(AntiSpamTest, ContactWithoutAccountIsScreenedButNotAnswered)
{
    SetAntiSpamEnabled(true);
    list->DeleteNotInList(stranger);
    EXPECT_FALSE(Screen(stranger, "hi"));
    EXPECT_FALSE(Screen(stranger, "Mango"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Screen(stranger, "passed all the same"));
}

TEST_F(AntiSpamTest, AFloodOfStrangersForgetsTheOldestAsked)
{
    SetAntiSpamEnabled(true);
    Screen(stranger, "hi");
    // These ids belong to no contact; the bot keeps its lists by id alone. MaxListed newer entries
    // are just enough to push out the stranger, who was asked first.
    for (int i = 0; i < CAntiSpamBot::MaxListed; ++i)
        Screen(stranger + 1000 + i, "spam");
    protocols->TakeSent();
    EXPECT_FALSE(Screen(stranger, "Mango"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"question"})) << "asked again, as a first message";
}

// Each of the 4 threads takes 50 contacts through a whole dialogue of three messages. One of the
// three is delivered, 4 * 50 = 200, and two are answered, 4 * 50 * 2 = 400. A lost or doubled list
// entry would change these totals.
TEST_F(AntiSpamTest, AccountsScreenAtTheSameTime)
{
    SetAntiSpamEnabled(true);
    std::vector<std::thread> accounts;
    std::atomic<int> delivered{0};
    for (int t = 0; t < 4; ++t) {
        accounts.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                int contact = list->FindOrAddNotInList(1, Text("s" + std::to_string(t) + "-" + std::to_string(i)));
                MessageRecord message;
                for (const char* text : {"hi", "MANGO", "through"}) {
                    message.text = CJuxString(text, 65001);
                    delivered += list->CheckAntiSpam(contact, message) ? 1 : 0;
                }
            }
        });
    }
    for (std::thread& thread : accounts)
        thread.join();
    EXPECT_EQ(delivered.load(), 200);
    EXPECT_EQ(protocols->TakeSent().size(), 400u);
}

}  // namespace

// A stranger let through gets a contact that is saved like any other, one
// who answered the question and, while the bot is off, every one; only the
// latter count as strangers (a flood of them is capped).
TEST_F(AntiSpamTest, AStrangerLetThroughIsSavedLikeAnyContact)
{
    // Swaps the not-in-list contact for a real one, which gets a new id. The account name is set
    // before the contact is announced, and it is what finds the contact again after the restart.
    auto letIn = [&](int notInList, const char* name) {
        list->DeleteNotInList(notInList);
        int id = list->AddStrangerContact(1);
        list->SetString(id, CJuxString(u"Account name"), Text(name));
        list->NotifyContactAdded(id);
        return id;
    };
    ASSERT_TRUE(Screen(stranger, "bot off"));
    int unscreened = letIn(stranger, "spammer");
    EXPECT_TRUE(list->IsStranger(unscreened));

    SetAntiSpamEnabled(true);
    int asker = list->FindOrAddNotInList(1, CJuxString(u"asker"));
    EXPECT_FALSE(Screen(asker, "hi"));
    EXPECT_FALSE(Screen(asker, "mango"));
    ASSERT_TRUE(Screen(asker, "hello"));
    int answered = letIn(asker, "asker");
    EXPECT_FALSE(list->IsStranger(answered));

    Restart();
    Added(1);
    // FindOrAddNotInList serves as a lookup here: it returns the saved contact if the name is
    // known, and otherwise makes a not-in-list one, which the next check would catch.
    int kept = list->FindOrAddNotInList(1, CJuxString(u"asker"));
    EXPECT_FALSE(list->IsNotInList(kept)) << "the one who answered is still a contact";
    EXPECT_EQ(list->GetContactGroup(kept), 0);
    int unscreenedKept = list->FindOrAddNotInList(1, CJuxString(u"spammer"));
    EXPECT_FALSE(list->IsNotInList(unscreenedKept)) << "the one let through with the bot off too";
    EXPECT_EQ(list->GetContactGroup(unscreenedKept), 0);
}
