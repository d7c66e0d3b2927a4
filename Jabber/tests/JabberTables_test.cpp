// Presence and messages case by case, over one login to a scripted peer:
// the own presence of every status, the status every incoming presence
// gives, and what each kind of incoming message delivers and answers.
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "CSettingsManager.h"
#include "JabberSessionFixture.h"
#include "ServiceGuids.h"

namespace {

// Polls done on the calling thread about every 5 ms, so the predicate must be cheap and safe to
// repeat. It is tested before the clock, so it runs at least once, and a condition that turns true
// during the last sleep still counts. A timeout is only a false result; the caller has to wrap it
// in EXPECT_TRUE or ASSERT_TRUE for the test to fail.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    // The steady clock keeps the deadline right when the wall clock is set during the wait.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Adds two views of what the program has recorded to the login fixture: the saved list as raw
// bytes, and the status events as a number. Neither waits for anything, so a caller first has to
// make sure that the save or the event has happened.
class TablesTest : public SessionTest {
protected:
    // The contact list as last saved ("CL data").
    std::vector<unsigned char> SavedList()
    {
        // The cast is unchecked: the GUID has to be the one under which the CSettingsManager is
        // registered.
        auto* settings = static_cast<CSettingsManager*>(harness.Services().GetClient(SettingsServiceGuid));
        int size = 0;
        // The size is asked for first, to allocate the buffer. No settings service, a failed read
        // and an empty value all give an empty vector, in which a search for a name finds nothing.
        if (!settings || !settings->ReadSize(ContactListGuid, CJuxString(u"CL data"), &size) || size <= 0)
            return {};
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        // length goes in as the size of the buffer, and the vector is then cut to whatever it
        // holds after the call.
        settings->ReadBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &length);
        bytes.resize(length);
        return bytes;
    }
    // The last status the contact list was told of the alias, -1 for none.
    int LastStatus(const std::string& alias)
    {
        int status = -1;
        // The space after the alias ends the match there: "status C1 " does not match the line
        // "status C10 5", which matters to the test that numbers its contacts.
        const std::string prefix = "status " + alias + " ";
        for (const std::string& line : harness.ListEvents()) {
            // Searching backwards from position 0 can only match at the start of the line, so this
            // is a "starts with" test. For "status C3 11" the rest after the prefix is "11". The
            // loop runs on to the end, so a later line replaces an earlier one.
            if (line.rfind(prefix, 0) == 0)
                status = std::stoi(line.substr(prefix.size()));
        }
        return status;
    }
};

TEST_F(TablesTest, OwnPresenceForEveryStatus)
{
    int account = Online({});
    struct Row {
        int status;
        int state;
        std::string presence;
    };
    // The rows run in this order over one session, and the order matters: 2 comes straight after 9
    // so that a leftover value='7' would show. Statuses 6 to 9 share connection state 2 and 10
    // shares state 11 with plain away, so only the "x" element tells them apart on the wire.
    const Row rows[] = {
        {5, 5, "<presence>" + kCaps + "<show>chat</show></presence>"},
        {6, 2, "<presence>" + kCaps + "<x xmlns='jux:x:status' value='4'/></presence>"},
        {7, 2, "<presence>" + kCaps + "<x xmlns='jux:x:status' value='5'/></presence>"},
        {8, 2, "<presence>" + kCaps + "<x xmlns='jux:x:status' value='6'/></presence>"},
        {9, 2, "<presence>" + kCaps + "<x xmlns='jux:x:status' value='7'/></presence>"},
        {2, 2, "<presence>" + kCaps + "</presence>"},  // no extended status left over
        {10, 11, "<presence>" + kCaps + "<show>away</show><x xmlns='jux:x:status' value='10'/></presence>"},
        {11, 11, "<presence>" + kCaps + "<show>away</show></presence>"},
        {12, 12, "<presence>" + kCaps + "<show>xa</show></presence>"},
        {13, 14, "<presence>" + kCaps + "<show>dnd</show><x xmlns='jux:x:status' value='8'/></presence>"},
        {14, 14, "<presence>" + kCaps + "<show>dnd</show></presence>"},
        {3, 3, "<presence type='invisible'>" + kCaps + "</presence>"},
        {4, 3, "<presence type='invisible'>" + kCaps + "</presence>"},  // invisible for all is invisible
    };
    for (const Row& row : rows) {
        harness.SetStatus(account, row.status);
        // The whole text is compared, not searched, so the order of the children and the absence
        // of extra ones are checked too.
        EXPECT_EQ(server.ReadUntil("</presence>"), row.presence) << "status " << row.status;
        EXPECT_EQ(harness.Account(account)->ConnectionState(), row.state) << "status " << row.status;
    }
}

TEST_F(TablesTest, IncomingPresenceGivesTheContactsStatus)
{
    struct Row {
        const char* children;
        int status;
    };
    // "show" gives a base status, and a known value in the "x" element of the right namespace
    // replaces it: away alone is 11, away with value 10 is 10, away with value 99 stays 11. An
    // empty or unknown "show" counts as plain online, 2.
    const Row rows[] = {
        {"", 2},
        {"<show/>", 2},
        {"<show>away</show>", 11},
        {"<show>xa</show>", 12},
        {"<show>dnd</show>", 14},
        {"<show>chat</show>", 5},
        {"<show>busy</show>", 2},
        {"<show>away</show><x xmlns='jux:x:status' value='10'/>", 10},
        {"<show>dnd</show><x xmlns='jux:x:status' value='8'/>", 13},
        {"<x xmlns='jux:x:status' value='4'/>", 6},
        {"<x xmlns='jux:x:status' value='5'/>", 7},
        {"<x xmlns='jux:x:status' value='6'/>", 8},
        {"<x xmlns='jux:x:status' value='7'/>", 9},
        {"<show>away</show><x xmlns='jux:x:status' value='99'/>", 11},  // unknown value: no change
        {"<show>away</show><x xmlns='jux:x:status'/>", 11},             // no value
        {"<x xmlns='other' value='4'/>", 2},
        {"<x xmlns='jux:x:status' value='4'/><x xmlns='jux:x:status' value='10'/>", 10},  // the last wins
    };
    // Row i gets a contact of its own, ci@b with the alias Ci, so that no row overwrites the
    // status of another and all can be sent in one go.
    std::vector<std::pair<std::string, std::string>> roster;
    for (size_t i = 0; i < std::size(rows); ++i)
        roster.emplace_back("c" + std::to_string(i) + "@b", "C" + std::to_string(i));
    Online(roster);
    for (size_t i = 0; i < std::size(rows); ++i)
        server.Send("<presence from='c" + std::to_string(i) + "@b/r'>" + rows[i].children + "</presence>");
    // Only the last contact is waited for. Presences are handled in the order sent, so once C16,
    // the last of the seventeen rows, has a status, the others have theirs.
    EXPECT_TRUE(WaitUntil([&] { return LastStatus("C" + std::to_string(std::size(rows) - 1)) >= 0; }));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(LastStatus("C" + std::to_string(i)), rows[i].status) << rows[i].children;
}

TEST_F(TablesTest, PriorityResourcesAndUnavailable)
{
    int account = Online({{"bo@b", "Bo"}});
    struct Row {
        const char* priority;
        int stored;
    };
    // The stored priority is the low eight bits of the number read as signed: 300 - 256 = 44, 128
    // - 256 = -128, and -300 + 256 = -44. Text that is no number gives 0. All rows use the same
    // resource, so each presence has to replace the priority of the one before.
    const Row rows[] = {{"", 0}, {"<priority>5</priority>", 5},      {"<priority>-1</priority>", -1},
                        {"<priority>300</priority>", 44},            {"<priority>128</priority>", -128},
                        {"<priority>high</priority>", 0},            {"<priority>-300</priority>", -44}};
    ContactStore& store = harness.Account(account)->Store();
    for (const Row& row : rows) {
        server.Send(std::string("<presence from='bo@b/r'>") + row.priority + "<status>s</status></presence>");
        SentBeforeMarker();  // handled in order: the presence came before
        // The record belongs to the store, so the lock is held for as long as the pointer is used.
        // It is released at the end of each round, before the next presence is sent and has to be
        // handled.
        std::lock_guard<std::recursive_mutex> lock(store.Lock());
        ResourceRecord* resource = store.FindResource(u"bo@b/r");
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->priority, row.stored) << row.priority;
    }

    // Two resources; one leaves, the other's status stays; the last one
    // leaving shows the contact offline with that presence's text kept.
    server.Send("<presence from='bo@b/phone'><show>chat</show><priority>9</priority></presence>");
    EXPECT_TRUE(WaitUntil([&] { return LastStatus("Bo") == JabberAccount::MergeStatus(2, 5); }));
    // If the merge of 2 and 5 were 2, the later wait for status 2 would succeed without the phone
    // having left, and would prove nothing.
    ASSERT_NE(JabberAccount::MergeStatus(2, 5), 2);
    server.Send("<presence from='bo@b/phone' type='unavailable'/>");
    server.Send("<presence from='bo@b/r' to='bo@b/r' type='unavailable'/>");  // to itself: ignored
    // Both departures must be handled before the status is looked at. Without this the wait below
    // could see the 2 left by the phone's departure and pass before the presence addressed to
    // itself had its turn.
    SentBeforeMarker();
    EXPECT_TRUE(WaitUntil([&] { return LastStatus("Bo") == 2; }));
    // With the last resource gone its own record is gone too, so the text has to be found in the
    // bare record. It differs from the "s" sent earlier, which shows that it came from this
    // presence.
    server.Send("<presence from='bo@b/r' type='unavailable'><status>gone home</status></presence>");
    EXPECT_TRUE(WaitUntil([&] { return LastStatus("Bo") == 0; }));
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    ContactRecord* bo = store.Find(u"bo@b");
    ASSERT_NE(bo, nullptr);
    EXPECT_TRUE(bo->resources.empty());
    EXPECT_TRUE(bo->bare.hasStatusText);
    EXPECT_TRUE(bo->bare.statusText == u"gone home");
}

TEST_F(TablesTest, IncomingMessagesAreFoldedAnsweredOrDropped)
{
    Online({{"bo@b", "Bo"}});
    struct Row {
        std::string message;   // inside <message from='bo@b/r' ...>
        std::string attributes;
        std::string delivered;  // empty: dropped
        std::string answers;    // what goes back, in order
    };
    // The id appears twice: as the id of the answer and as the id of the message being confirmed.
    const std::string receipt = "<message to='bo@b/r' id='m1'><received xmlns='urn:xmpp:receipts' id='m1'/></message>";
    const std::string delivered =
        "<message to='bo@b/r'><x xmlns='jabber:x:event'><delivered/><id>m1</id></x></message>";
    // A subject goes before the body with a "Subject: " prefix, but stands alone without it. A
    // lone line feed becomes CR LF, while an existing CR LF is not doubled. A filled "specmsg"
    // replaces the body, and an "oob" address goes in front of it. Two event requests in one
    // message get one answer, and a receipt goes out ahead of an event answer.
    const Row rows[] = {
        {"<body>plain</body>", " type='chat'", "plain", ""},
        {"<body>no type</body>", "", "no type", ""},
        {"<subject>S</subject><body>b</body>", "", "Subject: S\r\nb", ""},
        {"<subject>only</subject>", "", "only", ""},
        {"<subject/><body>empty subject</body>", "", "empty subject", ""},
        {"<body>a\nb\r\nc</body>", "", "a\r\nb\r\nc", ""},
        {"<body>e</body>", " type='error'", "", ""},
        {"<body>e</body><error type='cancel'/>", "", "", ""},
        {"<body>ibb</body><data xmlns='http://jabber.org/protocol/ibb'/>", "", "", ""},
        {"<body>ps</body><event xmlns='http://jabber.org/protocol/pubsub#event'/>", "", "", ""},
        {"<body>come</body><x xmlns='jabber:x:conference' jid='room@muc'/>", "", "", ""},
        {"<body>[This is not a human readable message]</body><x xmlns='jux:x:specmsg'>real</x>", "", "real", ""},
        {"<body>b</body><x xmlns='jux:x:specmsg'/>", "", "", ""},
        {"<x xmlns='jabber:x:encrypted'>qANQ</x>", "", "-----BEGIN PGP MESSAGE-----\r\n\r\nqANQ\r\n-----END PGP MESSAGE-----\r\n", ""},
        {"<body>b</body><x xmlns='jabber:x:encrypted'/>", "", "", ""},
        {"<body>see</body><x xmlns='jabber:x:oob'><url>http://u/</url></x>", "", "http://u/\r\nsee", ""},
        {"<x xmlns='jabber:x:oob'><url>http://u/</url></x>", "", "http://u/", ""},
        {"<x xmlns='jabber:x:oob'><url/></x>", "", "", ""},
        {"<body/>", "", "", ""},
        {"<body>r</body><request xmlns='urn:xmpp:receipts'/>", " id='m1'", "r", receipt},
        {"<body>ev</body><x xmlns='jabber:x:event'><delivered/></x><x xmlns='jabber:x:event'><delivered/></x>",
         " id='m1'", "ev", delivered},
        {"<body>both</body><request xmlns='urn:xmpp:receipts'/><x xmlns='jabber:x:event'><delivered/></x>", " id='m1'",
         "both", receipt + delivered},
        {"<x xmlns='jabber:x:event'><composing/><id>m9</id></x>", "", "", ""},  // a notification only
        {"<body>err</body><request xmlns='urn:xmpp:receipts'/>", " type='error' id='m1'", "", ""},  // no receipt
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        server.Send("<message from='bo@b/r'" + row.attributes + ">" + row.message + "</message>");
        // Reading up to the marker after each message ties the answers to their row, and makes an
        // empty result mean that nothing was sent, not that it has yet to come.
        EXPECT_EQ(SentBeforeMarker(), row.answers) << row.message;
        if (!row.delivered.empty())
            expected.push_back("message Bo: " + row.delivered);
    }
    // A dropped message leaves no event to wait for. Once this last one is listed, the ones before
    // it have been dealt with, so anything wrongly delivered is already in the list.
    server.Send("<message from='bo@b/r'><body>end</body></message>");
    expected.push_back("message Bo: end");
    ASSERT_TRUE(harness.WaitForListEvent("message Bo: end"));
    std::vector<std::string> seen;
    for (const std::string& line : harness.ListEvents()) {
        if (line.rfind("message ", 0) == 0)
            seen.push_back(line);
    }
    // Comparing whole sequences catches a dropped row that was delivered, a message delivered
    // twice and a changed order, as well as wrong text.
    EXPECT_EQ(seen, expected);
}

TEST_F(TablesTest, DelaysStrangersAndAcknowledgements)
{
    int account = Online({{"bo@b", "Bo"}});
    // A delayed message keeps a well-formed stamp from the past, in either
    // form of it; any other stamp gives the time of arrival.
    struct Stamp {
        const char* element;
        bool kept;
    };
    const Stamp stamps[] = {
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05Z'/>", true},
        {"<x xmlns='jabber:x:delay' stamp='20200102T03:04:05'/>", true},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T05:04:05.123+02:00'/>", true},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-01T22:04:05-05:00'/>", true},
        {"<delay xmlns='urn:xmpp:delay' stamp='2999-01-02T03:04:05Z'/>", false},   // in the future
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05'/>", false},    // no zone
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05+2x:00'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05+02:0'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05+24:00'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05Zjunk'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05.Z'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-02-30T03:04:05Z'/>", false},   // no such day
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-13-02T03:04:05Z'/>", false},
        {"<delay xmlns='urn:xmpp:delay' stamp='2020-01-02 03:04:05Z'/>", false},
        {"<delay xmlns='urn:xmpp:delay'/>", false},
        {"<x xmlns='jabber:x:delay' stamp='20200102T03:04:05Z'/>", false},
        {"<x xmlns='jabber:x:delay' stamp='20200102T3:04:05'/>", false},
    };
    // Both bounds are whole seconds, taken before the first send and after the last arrival, so a
    // message stamped on arrival lies between them, ends included.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    for (size_t i = 0; i < std::size(stamps); ++i)
        server.Send("<message from='bo@b/r'><body>d" + std::to_string(i) + "</body>" + stamps[i].element + "</message>");
    // Waits for the exact number, so no other message may come before this point in the test. The
    // loop below then pairs message i with stamp i by order of arrival.
    ASSERT_TRUE(WaitUntil([&] { return harness.Messages().size() == std::size(stamps); }));
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    std::vector<MessageRecord> delayed = harness.Messages();
    for (size_t i = 0; i < std::size(stamps); ++i) {
        int64_t time = delayed[i].time.GetUnixTime64();
        if (stamps[i].kept)
            EXPECT_EQ(time, 1577934245) << stamps[i].element;
        else
            EXPECT_TRUE(time >= before && time <= after) << stamps[i].element << " " << time;
    }

    // Our message: the offline event acknowledges it once, later events and
    // receipts for it do nothing.
    MessageRecord outgoing;
    outgoing.contact = harness.Account(account)->Store().GetContactId(u"bo@b");
    // This number is the caller's own and comes back in the "ack Bo 5" event; the id on the wire
    // is a different one, generated when sending.
    outgoing.messageId = 5;
    outgoing.text = CJuxString(u"hi");
    harness.Protocols().SendMessage(account, outgoing, true);
    // The match results point into this string, so it must stay alive and unchanged for as long as
    // id is used.
    std::string sent = server.ReadUntil("</message>");
    std::smatch id;
    ASSERT_TRUE(std::regex_search(sent, id, std::regex("id='(jux_[0-9]+_[0-9a-f]{8})'"))) << sent;
    EXPECT_NE(sent.find(" to='bo@b' "), std::string::npos) << "no resource known: the bare JID";
    const std::string event = "<message from='bo@b/r'><x xmlns='jabber:x:event'><offline/><id>" + id[1].str() +
                              "</id></x></message>";
    server.Send(event);
    server.Send(event);
    server.Send("<message from='bo@b/r'><received xmlns='urn:xmpp:receipts' id='" + id[1].str() + "'/></message>");
    // A marker again: when this message is listed, the repeated event and the receipt have been
    // handled, and a second acknowledgement would already be there to count.
    server.Send("<message from='bo@b/r'><body>after</body></message>");
    ASSERT_TRUE(harness.WaitForListEvent("message Bo: after"));
    int acks = 0;
    for (const std::string& line : harness.ListEvents())
        acks += line == "ack Bo 5";
    EXPECT_EQ(acks, 1);

    // A stranger whose message was screened out gets no receipt; let
    // through, it becomes a contact outside every group, named by its node.
    harness.List().SetAcceptOnlyFromList(true);
    server.Send("<message from='zed@z/r' id='s1'><body>spam</body><request xmlns='urn:xmpp:receipts'/></message>");
    EXPECT_EQ(SentBeforeMarker(), "");
    harness.List().SetAcceptOnlyFromList(false);
    server.Send("<message from='zed@z/r' id='s2'><body>hello</body><request xmlns='urn:xmpp:receipts'/></message>");
    // The receipt goes to the full address of the sender and carries s2, so nothing held back for
    // s1 was sent after the filter was lifted.
    EXPECT_EQ(SentBeforeMarker(), "<message to='zed@z/r' id='s2'><received xmlns='urn:xmpp:receipts' id='s2'/></message>");
    ASSERT_TRUE(harness.WaitForListEvent("message zed: hello"));
    const int zed = harness.Account(account)->Store().GetContactId(u"zed@z");
    EXPECT_EQ(harness.List().GetContactGroup(zed), 0);
    EXPECT_FALSE(harness.List().IsNotInList(zed));
}

TEST_F(TablesTest, WideStanzasDoNotHoldUpTheNextMessage)
{
    Online({{"bo@b", "Bo"}});
    auto children = [](const std::string& child, int count) {
        std::string out;
        out.reserve(child.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out += child;
        return out;
    };
    // A stranger's message of 65,536 empty children, a contact's presence
    // of as many, and a message just under the parser's limit; each is
    // walked once.
    server.Send("<message from='eve@e/r'><body>wide</body>" + children("<x/>", 65536) + "</message>");
    server.Send("<presence from='bo@b/r'>" + children("<x/>", 65536) + "</presence>");
    // The body comes after all the other children, so it is found only by passing each of them. At
    // four characters a child, these alone are 1,039,960 characters.
    server.Send("<message from='bo@b/r'>" + children("<x/>", 259990) + "<body>b</body></message>");
    server.Send("<message from='bo@b/r'><body>next</body></message>");
    // Walked once, the three take a few seconds here under the sanitizers
    // (milliseconds in the optimised build, see jabber_bench); walked again
    // from the first child for each "x", they took minutes.
    ASSERT_TRUE(harness.WaitForListEvent("message Bo: next", 30000));
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: b"));
    // The wide presence has no "show" and no known child, so it counts as plain online.
    EXPECT_EQ(LastStatus("Bo"), 2);
}

TEST_F(TablesTest, OnlyTheOwnServerIsGrantedPresenceAtOnce)
{
    Online({});
    // With the filter on, requests from strangers could be screened out, and the waits at the end
    // for the requests put to the user need them to get through.
    harness.List().SetAcceptOnlyFromList(false);
    struct Row {
        const char* from;
        bool granted;
    };
    // The domain has to match as a whole, whatever its case and with or without a resource. A
    // subdomain, or a longer name that merely starts with the own one, is a stranger.
    const Row rows[] = {
        {"example.org", true},  {"Example.ORG", true},       {"example.org/res", true},
        {"evil.example", false}, {"sub.example.org", false}, {"example.org.evil", false},
    };
    for (const Row& row : rows) {
        server.Send(std::string("<presence from='") + row.from + "' type='subscribe'/>");
        // The answer repeats the address as it was written, case and resource included. For the
        // refused rows the marker shows that no answer was sent at all.
        EXPECT_EQ(SentBeforeMarker(),
                  row.granted ? std::string("<presence to='") + row.from + "' type='subscribed'/>" : std::string())
            << row.from;
    }
    // The others ask the user, as anyone does.
    EXPECT_TRUE(harness.WaitForListEvent("message evil.example: Authorization request: evil.example"));
    EXPECT_TRUE(harness.WaitForListEvent("message sub.example.org: Authorization request: sub.example.org"));
}

// A flood of subscription requests and messages from strangers goes through
// the screening unanswered; strangers let through are saved as contacts
// are, the newest of them up to the cap, and one the user takes into a
// group is saved in it.
TEST_F(TablesTest, StrangersLetThroughAFloodAreSavedAsContactsAre)
{
    int account = Online({{"bo@b", "Bo"}});
    std::string flood;
    // Makes 3000 requests and, for every tenth i, a message from a different sender, m0 to m2990:
    // 3300 strangers in all, sent as one block.
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        flood += "<presence from='s" + n + "@spam.example/r' type='subscribe'/>";
        if (i % 10 == 0)
            flood += "<message from='m" + n + "@spam.example/r'><body>buy</body></message>";
    }
    server.Send(flood);
    EXPECT_EQ(SentBeforeMarker(), "");  // nothing granted, nothing answered
    ASSERT_TRUE(harness.WaitForListEvent("message m2990: buy"));
    ASSERT_TRUE(harness.WaitForListEvent("message s2999: Authorization request: s2999@spam.example"));
    // SavedList reads what was last stored, not the live list, so each look at it needs a save
    // first.
    harness.List().SaveAll();
    const std::vector<unsigned char> flooded = SavedList();
    auto has = [](const std::vector<unsigned char>& bytes, const std::string& name) {  // stored in UTF-8
        return std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) != bytes.end();
    };
    EXPECT_TRUE(has(flooded, "m2990@spam.example"));
    EXPECT_TRUE(has(flooded, "s2999@spam.example"));
    EXPECT_FALSE(has(flooded, "s7@spam.example")) << "past the cap";

    ContactStore& store = harness.Account(account)->Store();
    // One of the first strangers, left out of the save above but still known to the store, so it
    // can be moved by its id.
    const int stranger = store.GetContactId(u"s7@spam.example");
    const int group = harness.List().GetContactGroup(store.GetContactId(u"bo@b"));
    ASSERT_NE(stranger, 0);
    // Strangers stand in group 0, so the target has to be another one for the move to change
    // anything.
    ASSERT_NE(group, 0);
    EXPECT_EQ(harness.List().GetContactGroup(stranger), 0);
    harness.List().MoveContact(stranger, group);
    // The move is waited for, since saving before it has taken effect would still leave the
    // contact out.
    ASSERT_TRUE(WaitUntil([&] { return harness.List().GetContactGroup(stranger) == group; }));
    harness.List().SaveAll();
    EXPECT_TRUE(has(SavedList(), "s7@spam.example"));
}

}  // namespace
