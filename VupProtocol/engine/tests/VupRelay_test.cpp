// Two accounts on one scripted server, which relays their messages,
// presence and authorization answers as the network would: what one account
// sends arrives at the other through its own session.
#include <cstdlib>
#include <filesystem>

#include "CProtocolsManager.h"
#include "VupEngineEvents.h"
#include "VupText.h"
#include "VupListFixture.h"

namespace {

// The second account's number. It keys that account's settings, its entry in the contact list and
// its queue in RoutingProtocols, so the same value has to be used in all three places.
constexpr int kSecond = 2;
using Icons = std::vector<std::vector<int>>;

// Where the anti-spam bot sends its texts: each goes to the account's queue
// as the program's protocols manager would post it.
class RoutingProtocols final : public CProtocolsManager {
public:
    // Keeps the services pointer without owning it, so this object has to go before the services
    // do; TearDown resets it first for that reason.
    RoutingProtocols(Services::CServicesManager* services, const CJuxString& emptyDir, std::map<int, int> queues)
        : CProtocolsManager(services, {}, &emptyDir), m_bus(services), m_queues(std::move(queues))
    {
    }
    // Turns the bot's call into the same SendMessage event a user's message takes. The result is
    // false when the account number has no queue in the map or when the post itself returns 0.
    bool SendMessage(int accountNo, const MessageRecord& message, bool) override
    {
        auto queue = m_queues.find(accountNo);
        // The last argument is false here and true in RequestTo: the bot's text is queued without
        // waiting for the account to handle it.
        return queue != m_queues.end() &&
               m_bus->PostEvent(queue->second, ProtocolsGuid, CJuxString(Protocols::Events::SendMessage),
                                CreateMessageEventArg(message), nullptr, false) != 0;
    }

private:
    Services::CServicesManager* m_bus;
    std::map<int, int> m_queues;
};

// What the contact list shows of a contact: status, status icons, extras.
struct Shown {
    // Starts at -1, which differs from 0, the status an offline contact shows, so an unfilled
    // value can't pass for offline.
    int status = -1;
    // One inner list per status image group, with 1000 taken off each number. Extended status 12,
    // for example, shows up as a second group holding 49, which is 37 + 12.
    Icons icons;
    std::vector<int> extras;
    // Compares the three fields together, so a test that waits for a whole Shown also insists that
    // no unexpected extras are there.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside Shown; without
// it a failed comparison would print raw bytes.
void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << shown.status << " " << ::testing::PrintToString(shown.icons) << " "
         << ::testing::PrintToString(shown.extras);
}

// Joins the 16-byte GUIDs in the order of the ids, so two ids give 32 bytes. An unknown id fails
// the test but adds nothing; EXPECT is used because ASSERT can't return from a function with a
// result.
OscarServerFrames::Bytes Guids(std::initializer_list<const char*> ids)
{
    OscarServerFrames::Bytes out;
    for (const char* id : ids) {
        const Capability* capability = CapabilityMap::Shared().FindById(id);
        EXPECT_NE(capability, nullptr) << id;
        if (capability)
            out.insert(out.end(), capability->GetGuid(), capability->GetGuid() + 16);
    }
    return out;
}

// The direct-connection block with the protocol version at offset 9.
OscarServerFrames::Bytes ConnectionBlock(uint16_t version)
{
    OscarServerFrames::Bytes block(37, 0);
    // High byte first: version 11 is stored as 0x00, 0x0B. The other 35 bytes stay zero.
    block[9] = static_cast<uint8_t>(version >> 8);
    block[10] = static_cast<uint8_t>(version);
    return block;
}

// The bytes are copied by range, so zeros inside the frame don't end the search. A part that
// itself holds zeros has to be built with an explicit length.
bool Contains(const OscarServerFrames::Bytes& data, const std::string& part)
{
    return std::string(data.begin(), data.end()).find(part) != std::string::npos;
}

}  // namespace

// Adds a second account, 20002, beside the base fixture's 10001. Both share the services,
// settings, clock, contact list and message recorder, so a contact's id tells which side a
// recorded message or acknowledgement belongs to.
class VupRelay : public VupContacts {
protected:
    void SetUp() override
    {
        // The base has to run first: the server, services, settings and contact list used below
        // come from it.
        VupContacts::SetUp();
        server->SetRelaying(true);
        // The contact list learns of the account before the account object exists, and the post
        // waits, so the entry is there when the account starts to work with its contacts.
        services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(Protocols::Events::Added),
                            new CEventArgInt(kSecond), nullptr, true);
        // Name, password and server are stored before the account is built and created. The port
        // is read from the running server because it's known only at run time.
        settings.SetString(kSecond, Text("Account name"), Text("20002"));
        CVupAccountSettings(settings, kSecond).SetPassword(Text("secret"));
        settings.SetString(kSecond, Text("Server name"), Text("127.0.0.1"));
        settings.SetWord(kSecond, Text("Server port"), static_cast<WORD>(server->Port()));
        settings.SetByte(kSecond, Text("Move servers"), 0);
        // A recorder of its own keeps the second account's status events apart from those of the
        // first, so waiting for one account can't be satisfied by the other.
        secondManager = std::make_unique<ManagerRecorder>(*services);
        VupAccountEnv env;
        env.services = services.get();
        env.settings = &settings;
        env.clock = &clock;
        second = std::make_unique<VupAccount>(kSecond, secondManager->QueueId(), env);
        ASSERT_NE(second->GetQueueId(), 0);
        RequestTo(*second, Protocols::Events::Create);
        // The protocols manager gets a folder of its own in which the fixture puts nothing.
        std::filesystem::create_directory(settingsFolder + "/protos");
        // Built last because the map needs the queue ids of both accounts, which exist only once
        // the accounts do.
        protocols = std::make_unique<RoutingProtocols>(
            services.get(), Text(settingsFolder + "/protos/"),
            std::map<int, int>{{kAccount, account->GetQueueId()}, {kSecond, second->GetQueueId()}});
    }
    // Takes things down in reverse order of use: the router that posts to the queues, then the
    // second account, then the recorder it reports to, and the base with the shared services last.
    void TearDown() override
    {
        protocols.reset();
        // SetUp can stop at a failed assertion, and GoogleTest still runs TearDown, so the account
        // may not exist.
        if (second)
            RequestTo(*second, Protocols::Events::Destroy);
        second.reset();
        secondManager.reset();
        VupContacts::TearDown();
    }

    // Posts and waits until the event is handled. StatusOf depends on this, since it passes the
    // address of a local variable and reads it right after the call.
    int RequestTo(VupAccount& to, const char16_t* name, CEventArg* first = nullptr, CEventArg* arg2 = nullptr)
    {
        return services->PostEvent(to.GetQueueId(), ProtocolsGuid, CJuxString(name), first, arg2, true);
    }
    // Any number other than kAccount means the second account.
    VupAccount& Of(int accountNo) { return accountNo == kAccount ? *account : *second; }

    // Gives the server both accounts' contact lists, the first for 10001 and the other for 20002,
    // with the same password. Tests call it before going online, because the list is fetched
    // during login.
    void Lists(const std::vector<OscarServerFrames::ListItem>& first,
               const std::vector<OscarServerFrames::ListItem>& other)
    {
        CScriptedOscarServer::Account known;
        known.password = "secret";
        known.list = first;
        server->SetAccount("10001", known);
        known.list = other;
        server->SetAccount("20002", known);
    }
    // Brings the first account online, then the second. It contains a fatal assertion, which
    // leaves only this method, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void BothOnline()
    {
        GoOnline();
        // Drops earlier events so the wait below can't be met by an old status change.
        secondManager->Clear();
        RequestTo(*second, Protocols::Events::SetStatus, new CEventArgInt(2));
        ASSERT_TRUE(secondManager->WaitFor("Status changed 2"));
    }
    // Asks the account itself for what the list would draw. The name is looked up under that
    // account's number, as each side has its own id for a contact.
    Shown StatusOf(int accountNo, const std::string& name)
    {
        ContactStatus out;
        RequestTo(Of(accountNo), Protocols::Events::GetContactStatusInfo,
                  new CEventArgInt(ContactId(name, accountNo)), new CEventArgInt(reinterpret_cast<intptr_t>(&out)));
        Shown shown;
        shown.status = out.status;
        // A group without images still adds an empty inner list, so the position of a group is
        // kept in comparisons.
        for (int i = 0; i < out.statusImages.Count(); ++i) {
            shown.icons.emplace_back();
            for (int k = 0; k < out.statusImages[i].Count(); ++k)
                shown.icons.back().push_back(out.statusImages[i][k] - 1000);
        }
        // Extras are flattened into one list: the tests care which marks are shown, not how they
        // are grouped.
        for (int i = 0; i < out.extraImages.Count(); ++i) {
            for (int k = 0; k < out.extraImages[i].Count(); ++k)
                shown.extras.push_back(out.extraImages[i][k] - 1000);
        }
        return shown;
    }
    // Returns once the account has taken the message, not when it has arrived, so callers wait for
    // the other side. The id given here is the one an acknowledgement later carries.
    void Send(int from, const std::string& to, const std::string& text, int id)
    {
        MessageRecord message;
        message.contact = ContactId(to, from);
        message.messageId = id;
        message.text = Text(text);
        RequestTo(Of(from), Protocols::Events::SendMessage, CreateMessageEventArg(message));
    }
    // The frames of that name the account sent.
    std::vector<CScriptedOscarServer::Frame> SentBy(const std::string& name, const std::string& frame)
    {
        std::vector<CScriptedOscarServer::Frame> out;
        // Keeps the order in which the server recorded the frames, so back() is the newest. The
        // record runs from the start of the test; tests that send repeatedly take a count first
        // and compare with it.
        for (const auto& f : server->Frames()) {
            if (f.service && f.account == name && f.Name() == frame)
                out.push_back(f);
        }
        return out;
    }
    // The contact id fixes the receiving side as well as the sender, and the text has to match
    // completely, line breaks included.
    bool Received(int contact, const std::string& text)
    {
        for (const MessageRecord& m : messages->Messages()) {
            if (m.contact == contact && Utf8(m.text) == text)
                return true;
        }
        return false;
    }

    // Declared before the account that reports to it, so that it's destroyed after it even without
    // TearDown.
    std::unique_ptr<ManagerRecorder> secondManager;
    std::unique_ptr<VupAccount> second;
    std::unique_ptr<RoutingProtocols> protocols;
};

TEST_F(VupRelay, MessagesGoOnChannelTwoBetweenOurClientsAndTheirAcknowledgementsReturn)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    // The channel depends on what the contact has announced, so both sides must see each other
    // before the first message is sent.
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2 && StatusOf(kSecond, "10001").status == 2; }));
    EXPECT_EQ(StatusOf(kAccount, "20002").icons, (Icons{{6}})) << "our own client's picture, no status layer";

    Send(kAccount, "20002", "Привет, Bob", 41);
    ASSERT_TRUE(WaitUntil([&] { return Received(ContactId("10001", kSecond), "Привет, Bob"); }))
        << ::testing::PrintToString(server->FrameNames());
    ASSERT_TRUE(WaitUntil([&] { return messages->Acks().size() == 1; }));
    // An acknowledgement names the recipient as the sender's own contact, with the sender's
    // message id.
    EXPECT_EQ(messages->Acks()[0], std::make_pair(intptr_t{ContactId("20002")}, intptr_t{41}));
    const auto sent = SentBy("10001", "04/06");
    ASSERT_EQ(sent.size(), 1u);
    // The frame data starts with a 10-byte header and an 8-byte message cookie, so the channel is
    // the big-endian word at 18 and 19.
    EXPECT_EQ(sent[0].data[18] << 8 | sent[0].data[19], 2) << "relay: the contact announced it with version 11";
    EXPECT_TRUE(Contains(sent[0].data, "\xD0\x9F\xD1\x80\xD0\xB8")) << "UTF-8";

    Send(kSecond, "10001", "Hi Ann\r\nsecond line", 7);
    ASSERT_TRUE(WaitUntil([&] { return Received(ContactId("20002"), "Hi Ann\r\nsecond line"); }));
    ASSERT_TRUE(WaitUntil([&] { return messages->Acks().size() == 2; }));
    EXPECT_EQ(messages->Acks()[1], std::make_pair(intptr_t{ContactId("10001", kSecond)}, intptr_t{7}));
    // Two texts were sent and two recorded: the acknowledgements themselves don't turn up as
    // messages.
    EXPECT_EQ(messages->Messages().size(), 2u);
}

TEST_F(VupRelay, StatusExtendedStatusInvisibilityAndPrivacyReachTheOtherAccount)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2; }));

    // Away with extended status 12: the status layer and the extended
    // status's picture, from what the server passes on.
    RequestTo(*second, Protocols::Events::SetStatus, new CEventArgInt(11));
    second->SetXStatus(12);
    // Picture 6 is the client, 16 the away layer that an online contact doesn't have, and 49 the
    // extended status, 37 + 12, in a group of its own.
    const Shown away{11, {{6, 16}, {49}}, {}};
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002") == away; }))
        << ::testing::PrintToString(StatusOf(kAccount, "20002"));
    const auto location = SentBy("20002", "02/04");
    ASSERT_FALSE(location.empty());
    const auto xs = Guids({"capXS12pic"});
    EXPECT_TRUE(std::equal(xs.begin(), xs.end(), location.back().data.end() - 16)) << "the picture's GUID comes last";
    second->SetXStatus(0);
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").icons == Icons{{6, 16}}; }));
    const auto fixed = SentBy("20002", "02/04").back().data;
    // 10 bytes of header, 4 of tag and length, then six GUIDs of 16 bytes: 110 in all. A picture
    // GUID left behind would make it 126.
    EXPECT_EQ(fixed.size(), 10u + 4 + 6 * 16) << "the six fixed capabilities only";

    // Invisible: the server shows Bob offline to Ann.
    RequestTo(*second, Protocols::Events::SetStatus, new CEventArgInt(3));
    ASSERT_TRUE(secondManager->WaitFor("Status changed 3"));
    // Going offline replaces the client picture and the away layer with the single picture 2.
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002") == Shown{0, {{2}}, {}}; }))
        << ::testing::PrintToString(StatusOf(kAccount, "20002"));

    // Ann invisible for all: Bob's message arrives but is not acknowledged;
    // visible for all again, the next one is.
    account->PostPrivacyChoice(2);
    // The frame shows that the privacy choice has taken effect before Bob writes.
    ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "13/09").size() == 1; }));
    Send(kSecond, "10001", "are you there?", 1);
    // The first message has to arrive while Ann is still invisible; otherwise it could be judged
    // by the choice made next.
    ASSERT_TRUE(WaitUntil([&] { return Received(ContactId("20002"), "are you there?"); }));
    account->PostPrivacyChoice(1);
    ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "13/09").size() == 2; }));
    Send(kSecond, "10001", "now?", 2);
    ASSERT_TRUE(WaitUntil([&] { return messages->Acks().size() == 1; }));
    // The single acknowledgement carries id 2, which shows that message 1 was not acknowledged
    // late either.
    EXPECT_EQ(messages->Acks()[0].second, 2);
}

TEST_F(VupRelay, SendTableChoosesChannelAndEncodingByWhatTheContactAnnounces)
{
    // One contact per row, with what it announces and what the account should choose for it.
    // Channel 2 takes an online contact with a numeric name, the relay capability and a new enough
    // version: 11 passes, 7 doesn't.
    struct Row {
        const char* name;
        bool online;
        std::initializer_list<const char*> capabilities;
        uint16_t version;
        int channel;
        const char* encoding;
    };
    const Row rows[] = {
        {"30001", false, {"caUTF8support", "caVupRelay"}, 11, 1, "1251"},  // offline: what it announced is old
        {"alice", false, {}, 0, 1, "UTF-16"},
        {"bobby", true, {"caUTF8support", "caVupRelay"}, 11, 1, "UTF-16"},  // screen names: always UTF-16
        {"30003", true, {"caUTF8support", "caVupRelay"}, 11, 2, "UTF-8"},
        {"30004", true, {"caUTF8support"}, 11, 1, "UTF-16"},
        {"30005", true, {"caVupRelay"}, 11, 2, "1251"},
        {"30006", true, {"caUTF8support", "caVupRelay"}, 7, 1, "UTF-16"},  // too old to relay
        {"30007", true, {"caVupRelay"}, 7, 1, "1251"},
        {"30008", true, {}, 0, 1, "1251"},
    };
    std::vector<OscarServerFrames::ListItem> items{Group("Friends", 1)};
    // The group is already in the list, so the first contact gets id 1002 and the ninth 1010; no
    // two share one.
    for (const Row& row : rows)
        items.push_back(Contact(row.name, 1, static_cast<uint16_t>(1001 + items.size())));
    Lists(items, {});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == std::size(rows); }));
    for (const Row& row : rows) {
        // Offline rows are announced online as well and then signed off, so the account has heard
        // capabilities that it must no longer go by.
        server->Push(true, 2, OscarServerFrames::UserOnline(row.name, 0x0000,
                                                            {{0x000C, ConnectionBlock(row.version)},
                                                             {0x000D, Guids(row.capabilities)}}));
        if (!row.online)
            server->Push(true, 2, OscarServerFrames::UserOffline(row.name));
    }
    // An offline row may read 0 before its frames are handled. These rows stand first in the
    // table, so the later rows reading 2 show that the earlier frames have been through.
    ASSERT_TRUE(WaitUntil([&] {
        for (const Row& row : rows) {
            if (StatusOf(kAccount, row.name).status != (row.online ? 2 : 0))
                return false;
        }
        return true;
    }));
    // Byte patterns of the start of the word in the three encodings, UTF-16 with the high byte
    // first. The code page 1251 pattern is the whole word in six bytes; no pattern occurs in
    // another encoding of it.
    const std::map<std::string, std::string> texts{
        {"1251", "\xCF\xF0\xE8\xE2\xE5\xF2"}, {"UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8"}, {"UTF-16", std::string("\x04\x1F\x04\x40", 4)}};
    int id = 100;
    for (const Row& row : rows)
        Send(kAccount, row.name, "Привет", ++id);
    ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "04/06").size() == std::size(rows); }));
    const auto sent = SentBy("10001", "04/06");
    // Messages were sent in table order over one connection, so frame i belongs to row i; the name
    // check below confirms the pairing.
    for (size_t i = 0; i < sent.size(); ++i) {
        const Row& row = rows[i];
        const auto& data = sent[i].data;
        // Byte 20 is the length of the recipient's name and the name starts at 21, right after the
        // channel.
        EXPECT_EQ(std::string(data.begin() + 21, data.begin() + 21 + data[20]), row.name);
        EXPECT_EQ(data[18] << 8 | data[19], row.channel) << row.name;
        EXPECT_TRUE(Contains(data, texts.at(row.encoding))) << row.name << " in " << row.encoding;
    }
}

TEST_F(VupRelay, StrangerIsScreenedByTheAntiSpamBotThroughTheOtherAccount)
{
    // Bob is on Ann's list but Ann is not on Bob's, so only Bob's side meets a stranger.
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1)});
    char on = 1;
    store->WriteByte(GuiGuid, CJuxString(u"Anti-spam Enable"), &on);
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    // Only Ann's view is awaited: Bob has no contact for her yet whose status could be read.
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2; }));
    const int bob = ContactId("20002");
    // Compares only the beginning, because the bot's texts go on after it; rfind from position 0
    // can match nowhere else.
    auto receivedStarting = [&](const std::string& start) {
        for (const MessageRecord& m : messages->Messages()) {
            if (m.contact == bob && Utf8(m.text).rfind(start, 0) == 0)
                return true;
        }
        return false;
    };

    // Bob's bot asks, through Bob's account, and Ann sees the question.
    Send(kAccount, "20002", "buy now", 1);
    ASSERT_TRUE(WaitUntil([&] { return receivedStarting("Hello! This user is protected"); }))
        << ::testing::PrintToString(server->FrameNames());
    // The answer is sent only after the question has arrived, so the bot takes it as a reply and
    // not as another first message.
    Send(kAccount, "20002", "mango", 2);
    ASSERT_TRUE(WaitUntil([&] { return receivedStarting("Thank you. Now you can send messages"); }));
    Send(kAccount, "20002", "hello Bob", 3);
    // Passing the check is not what is tested for here: the contact is awaited after the first
    // real message that follows it.
    ASSERT_TRUE(WaitUntil([&] { return Contacts(kSecond).count("10001") == 1; }));
    EXPECT_EQ(Contacts(kSecond)["10001"], std::make_pair(std::string(), std::string("10001"))) << "outside every group";
    const int ann = ContactId("10001", kSecond);
    EXPECT_FALSE(list->IsNotInList(ann));
    ASSERT_TRUE(WaitUntil([&] { return Received(ann, "hello Bob"); }));
    // Looks through the records of both accounts, so the screened texts must not have surfaced
    // under any contact.
    for (const MessageRecord& m : messages->Messages())
        EXPECT_TRUE(Utf8(m.text) != "buy now" && Utf8(m.text) != "mango") << "screened out";

    // The next message goes to the same contact.
    Send(kAccount, "20002", "again", 4);
    ASSERT_TRUE(WaitUntil([&] { return Received(ann, "again"); }));
    // Still one contact: the second message found the existing entry instead of adding another.
    EXPECT_EQ(Contacts(kSecond).size(), 1u);
}

TEST_F(VupRelay, AuthorizationRoundTripClearsTheAwaitedMarkOnlyWhenGranted)
{
    auto awaiting = Contact("20002", 1, 1001, "Bob");
    // Tag 0x0066 with an empty value is how the server's list marks a contact whose authorization
    // is still awaited.
    awaiting.tlvs.push_back({0x0066, {}});
    Lists({Group("Friends", 1), awaiting}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2; }));
    EXPECT_EQ(StatusOf(kAccount, "20002").extras, (std::vector<int>{34})) << "awaiting Bob's authorization";
    const int ann = ContactId("10001", kSecond);
    const int bob = ContactId("20002");

    struct Row {
        VupAccount::MenuCommand answer;
        const char* told;  // what Ann is told, empty: nothing
        bool granted;
    };
    // The order matters: granting clears the mark for good, so the two answers that must leave it
    // in place come first.
    const Row rows[] = {
        {VupAccount::MenuIgnoreAuth, "", false},
        {VupAccount::MenuDeclineAuth, "20002\nDeclined your authorization", false},
        {VupAccount::MenuAcceptAuth, "20002\nAccepted your authorization", true},
    };
    // Every answer tells the contact list, which then reads the request's notice.
    auto answered = [&] {
        int count = 0;
        for (const MessageRecord& m : messages->Messages())
            count += m.contact == ann && m.kind == MessageRecord::KindAnswered;
        return count;
    };
    int asked = 0;
    for (const Row& row : rows) {
        // Ann asks, as her authorization-request dialog does.
        const std::string reason = "add me " + std::to_string(++asked);
        services->PostEvent(account->GetQueueId(), VupProtocolGuid, CJuxString(VupEvents::RequestAuth),
                            new CEventArgInt(bob), CreateStringEventArg(Text(reason)), false);
        ASSERT_TRUE(WaitUntil([&] { return Received(ann, "Authorization request: " + reason); }));
        // The counts are taken after the request has arrived and before it's answered, so the
        // differences below belong to this answer alone.
        const size_t answers = SentBy("20002", "13/1A").size();
        const size_t updates = SentBy("10001", "13/09").size();
        const int notices = answered();
        second->PostMenuCommand(row.answer, ann);
        EXPECT_TRUE(WaitUntil([&] { return answered() == notices + 1; })) << row.told;
        if (*row.told) {
            ASSERT_TRUE(WaitUntil([&] { return Received(bob, row.told); })) << row.told;
        } else {
            // Ignored: the mark goes, nothing is sent.
            ASSERT_TRUE(WaitUntil([&] {
                // A fresh array for each try, so items from an earlier try can't keep the count
                // above zero. The menu is empty once no request is pending.
                auto window = CJuxArray<CMenuItemInfo>(10);
                RequestTo(*second, Protocols::Events::InitMessageWindowMenu, new CEventArgInt(ann),
                          new CEventArgInt(reinterpret_cast<intptr_t>(&window)));
                return window.Count() == 0;
            }));
        }
        // Declining and accepting each send one answer frame; ignoring sends none.
        EXPECT_EQ(SentBy("20002", "13/1A").size(), answers + (*row.told ? 1 : 0)) << row.told;
        // Ann's side drops the mark after it shows the answer.
        EXPECT_TRUE(WaitUntil([&] {
            return SentBy("10001", "13/09").size() == updates + (row.granted ? 1 : 0) &&
                   StatusOf(kAccount, "20002").extras.empty() == row.granted;
        })) << row.told;
    }
    // Granted: Ann drops the mark on the server.
    const auto update = SentBy("10001", "13/09").back();
    // The mark as it would stand in the item: tag 0x0066, length 0. The length of 4 is given
    // because the first byte is already zero.
    EXPECT_FALSE(Contains(update.data, std::string("\x00\x66\x00\x00", 4)));
    // The name with its two-byte length, 2 + 5 = 7 bytes. The literal is split because the digits
    // would otherwise be read as part of the hex escape.
    EXPECT_TRUE(Contains(update.data, std::string("\x00\x05" "20002", 7)));
}

TEST_F(VupRelay, ExtendedStatusTextIsAskedForAndAnswered)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    // The texts are set under index 11 and the status chosen is 12: the index counts from zero.
    // The angle brackets and the ampersand check that markup characters come back unchanged.
    ASSERT_TRUE(second->SetXStatusText(11, Text("Coffee <break>"), Text("in the kitchen & back")));
    second->SetXStatus(12);
    // Ann has to see the extended status before she asks for its text.
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").icons == Icons{{6}, {49}}; }));

    // Ann's "Request x-status": the question goes to Bob, his texts come back.
    const int bob = ContactId("20002");
    account->PostMenuCommand(VupAccount::MenuRequestXStatus, bob);
    ASSERT_TRUE(WaitUntil([&] { return !messages->Messages().empty(); }))
        << ::testing::PrintToString(server->FrameNames());
    const MessageRecord answer = messages->Messages()[0];
    EXPECT_EQ(answer.contact, bob);
    EXPECT_EQ(answer.kind, 2);
    // Picture 49 again, here with the 1000 that StatusOf takes off.
    EXPECT_EQ(answer.image, 1000 + 37 + 12);
    EXPECT_EQ(Utf8(answer.text), "Coffee <break>");
    EXPECT_EQ(Utf8(answer.secondText), "in the kitchen & back");
}

TEST_F(VupRelay, UpdatingTheListWhileOnlineKeepsWhatTheServerSaidOfContacts)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    RequestTo(*second, Protocols::Events::SetStatus, new CEventArgInt(11));
    const Shown away{11, {{6, 16}}, {}};
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002") == away; }));

    account->PostMenuCommand(VupAccount::MenuUpdateList, 0);
    // The list arrives again, and the privacy item is sent with it (this
    // server keeps no edits: added again).
    ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "13/04").size() == 2 && SentBy("10001", "13/08").size() == 2; }))
        << ::testing::PrintToString(server->FrameNames());
    // Checked without waiting: the reload must not have reset the status, so there is no later
    // presence frame to wait for.
    EXPECT_EQ(StatusOf(kAccount, "20002"), away) << "Bob is still away with our client";
    Send(kAccount, "20002", "still there?", 9);
    ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "04/06").size() == 1; }));
    const auto sent = SentBy("10001", "04/06")[0];
    // Channel 2 also needs the capabilities and version Bob announced at sign-on, so this shows
    // that they outlived the reload too.
    EXPECT_EQ(sent.data[18] << 8 | sent.data[19], 2) << "channel 2, as before the update";
    ASSERT_TRUE(WaitUntil([&] { return messages->Acks().size() == 1; }));
}

TEST_F(VupRelay, PrivacyDecidesWhoseMessagesAreAcknowledged)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kSecond, "10001").status == 2; }));
    const int bob = ContactId("20002");
    struct Row {
        int privacy;
        VupAccount::MenuCommand list;  // Ann puts Bob on a list first; 0: none
        bool acknowledged;
    };
    // Rows build on each other: Bob stays on a list once he's put there. The rows that need him
    // absent from a list therefore come before the one that adds him.
    const Row rows[] = {
        {1, VupAccount::MenuCommand(0), true},        // visible for all
        {2, VupAccount::MenuCommand(0), false},       // invisible for all
        {3, VupAccount::MenuCommand(0), false},       // visible list only, Bob not on it
        {3, VupAccount::MenuAddVisible, true},
        {4, VupAccount::MenuCommand(0), true},        // all but the invisible list
        {4, VupAccount::MenuAddInvisible, false},
        {5, VupAccount::MenuCommand(0), true},        // the contact list
    };
    std::vector<intptr_t> expected;
    int id = 0;
    for (const Row& row : rows) {
        if (row.list) {
            const size_t adds = SentBy("10001", "13/08").size();
            account->PostMenuCommand(row.list, bob);
            // Waits for the added list item to be sent, so the list is in place before the message
            // is judged by it.
            ASSERT_TRUE(WaitUntil([&] { return SentBy("10001", "13/08").size() == adds + 1; }));
        }
        account->PostPrivacyChoice(row.privacy);
        const std::string text = "message " + std::to_string(++id);
        Send(kSecond, "10001", text, id);
        // The message has to arrive before the next row changes the privacy choice, or it could be
        // judged by the wrong one.
        ASSERT_TRUE(WaitUntil([&] { return Received(bob, text); })) << text;
        if (row.acknowledged)
            expected.push_back(id);
    }
    account->PostPrivacyChoice(1);
    // A closing message that is sure to be acknowledged. Once its acknowledgement is in, those of
    // earlier messages have had their turn, so a missing one really is missing.
    Send(kSecond, "10001", "last", ++id);
    expected.push_back(id);
    ASSERT_TRUE(WaitUntil([&] { return !messages->Acks().empty() && messages->Acks().back().second == id; }));
    std::vector<intptr_t> acknowledged;
    for (const auto& [contact, message] : messages->Acks())
        acknowledged.push_back(message);
    // The whole sequence is compared, here 1, 4, 5, 7 and 8, so an acknowledgement too many fails
    // as much as one too few.
    EXPECT_EQ(acknowledged, expected);
    EXPECT_EQ(StatusOf(kAccount, "20002").extras, (std::vector<int>{27, 28})) << "on both lists";
}

TEST_F(VupRelay, InvisibleFollowsThePrivacyChoice)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kSecond, "10001").status == 2; }));
    manager->Clear();
    SetStatus(3);
    ASSERT_TRUE(manager->WaitFor("Status changed 3"));
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kSecond, "10001").status == 0; })) << "Bob no longer sees Ann";
    // The privacy choice decides which invisible status is reported: choice 2 turns status 3 into
    // 4, and choice 5 below turns it back into 3.
    account->PostPrivacyChoice(2);
    ASSERT_TRUE(manager->WaitFor("Status changed 4"));
    // Status 3 was already recorded above, so without clearing, the next wait would succeed at
    // once.
    manager->Clear();
    account->PostPrivacyChoice(5);
    ASSERT_TRUE(manager->WaitFor("Status changed 3"));
    manager->Clear();
    SetStatus(2);
    ASSERT_TRUE(manager->WaitFor("Status changed 2"));
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kSecond, "10001").status == 2; }));
}

TEST_F(VupRelay, WithoutLoadingTheListTheCacheIsTheList)
{
    // The cache is the list reply's body without its closing time.
    const auto reply = OscarServerFrames::List({Group("Cached", 4), Contact("20002", 4, 1001, "Bob")}, false);
    // Skips the 10-byte header and leaves off the 4 bytes of closing time, hence 14 less than the
    // whole reply.
    settings.SetBinary(kAccount, Text("CL data"), reply.data() + 10, static_cast<int>(reply.size() - 14));
    settings.SetByte(kAccount, Text("Load cl"), 0);
    // Requested only after the cache and the switch are stored, so the account finds both.
    Request(Protocols::Events::Create);
    // The server holds a different contact, 30003, so a list loaded from it would show in the
    // comparison below.
    Lists({Group("Server", 1), Contact("30003", 1, 1001)}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 1; }));
    EXPECT_EQ(Contacts(), (std::map<std::string, std::pair<std::string, std::string>>{{"20002", {"Cached", "Bob"}}}));
    EXPECT_TRUE(SentBy("10001", "13/04").empty());
    EXPECT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2; })) << "presence still comes";
    auto root = CJuxArray<CMenuItemInfo>(10);
    for (DWORD item : {1001u, 1002u, 1003u, 1004u, 1005u})
        root.Append(CMenuItemInfo(Text("#" + std::to_string(item)), item, 0));
    Request(Protocols::Events::InitRootMenu, nullptr, new CEventArgInt(reinterpret_cast<intptr_t>(&root)));
    bool update = false;
    for (int i = 0; i < root.Count(); ++i)
        update = update || Utf8(root[i].text) == "Update contact list";
    // The command stays in the menu although login no longer loads the list, so the user can still
    // fetch it by hand.
    EXPECT_TRUE(update);
}

TEST_F(VupRelay, LongMessagesArriveWholeInSeveralFramesInOrder)
{
    Lists({Group("Friends", 1), Contact("20002", 1, 1001, "Bob")}, {Group("Pals", 1), Contact("10001", 1, 1001, "Ann")});
    ASSERT_NO_FATAL_FAILURE(BothOnline());
    ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == 2; }));
    const int ann = ContactId("10001", kSecond);
    // 5,000 characters, words and lines.
    std::u16string units;
    // Seven pieces make 80 units, six of 12 and one of 8. The loop stops at 5008 and the cut below
    // brings that to exactly 5000, so the last piece ends inside a word.
    for (int i = 0; units.size() < 5000; ++i)
        units += (i % 7 == 6) ? u"строка\r\n" : u"Привет, мир ";
    units.resize(5000);
    const CJuxString text(units.c_str());
    struct Row {
        const char* encoding;
        uint16_t statusWord;  // what Bob announces now, so the change is seen
        std::initializer_list<const char*> capabilities;
        int status;
    };
    // Every row has a status different from the one before, and the first differs from the 2 Bob
    // starts with. The version is 11 throughout, so the capabilities alone decide channel and
    // encoding.
    const Row rows[] = {
        {"UTF-16", 0x0001, {"caUTF8support"}, 11},
        {"1251", 0x0020, {}, 5},
        {"UTF-8", 0x0000, {"caUTF8support", "caVupRelay"}, 2},
    };
    int id = 500;
    for (const Row& row : rows) {
        // Goes to Ann's connection alone: the real Bob stays online and receives the pieces
        // whatever is announced for him here.
        server->PushTo("10001", 2,
                       OscarServerFrames::UserOnline("20002", row.statusWord,
                                                     {{0x000C, ConnectionBlock(11)}, {0x000D, Guids(row.capabilities)}}));
        ASSERT_TRUE(WaitUntil([&] { return StatusOf(kAccount, "20002").status == row.status; }))
            << row.encoding << " " << StatusOf(kAccount, "20002").status;
        const size_t before = messages->Messages().size();
        const size_t framesBefore = SentBy("10001", "04/06").size();
        MessageRecord message;
        message.contact = ContactId("20002");
        message.messageId = ++id;
        message.text = text;
        RequestTo(*account, Protocols::Events::SendMessage, CreateMessageEventArg(message));
        // Bob's pieces, in order, make the text again (a channel-1 text
        // keeps its terminating zero as a final unit).
        std::u16string arrived;
        ASSERT_TRUE(WaitUntil([&] {
            // Rebuilt from the start on each try; adding to the last try's text would count pieces
            // twice.
            arrived.clear();
            const auto all = messages->Messages();
            for (size_t i = before; i < all.size(); ++i) {
                std::u16string piece = VupText::Units(all[i].text);
                if (!piece.empty() && piece.back() == 0)
                    piece.pop_back();
                if (all[i].contact == ann)
                    arrived += piece;
            }
            // Stops at too much text as well as at enough, so a repeated piece fails the
            // comparison instead of running into the timeout.
            return arrived.size() >= units.size();
        })) << row.encoding << " " << arrived.size();
        // Finds the first differing unit for the failure message; the four-iterator form stops at
        // the end of the shorter text.
        const auto diff = std::mismatch(arrived.begin(), arrived.end(), units.begin(), units.end());
        EXPECT_TRUE(arrived == units) << row.encoding << ": differs from unit " << (diff.first - arrived.begin());
        const auto sent = SentBy("10001", "04/06");
        EXPECT_GE(sent.size() - framesBefore, 2u) << row.encoding;
        // The recorded data lacks the 6-byte frame header, so it's added before comparing with the
        // limit of 4096 bytes.
        for (size_t i = framesBefore; i < sent.size(); ++i)
            EXPECT_LE(sent[i].data.size() + 6, 4096u) << row.encoding;
    }
    // Splitting must not cost a complaint either: no event the manager recorded may begin with the
    // word.
    for (const std::string& event : manager->Events())
        EXPECT_EQ(event.rfind("Warning", 0), std::string::npos) << event;
}
