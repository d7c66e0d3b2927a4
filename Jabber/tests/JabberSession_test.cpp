// The account's XMPP session against a scripted server: the exact bytes of a
// login, iq answers and refusals, and every way a login ends offline with a
// warning instead of hanging.
#include "JabberSessionFixture.h"

// The steps share one connection, and the reads take the client's bytes in the order sent. Where a
// whole stanza is compared, anything extra the account sent before it lands at the front of that
// read and fails the comparison, so a step cannot be moved or dropped without checking the reads
// after it.
TEST_F(SessionTest, LoginBytesIqAnswersAndRefusals)
{
    int account = Connect();
    // LogIn returns nothing, and a failed ASSERT in it leaves only LogIn itself. The macro passes
    // the failure on, so the test stops here instead of waiting for stanzas of a session that
    // never began.
    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    std::string roster = ReadIq("<iq type='get' id='(ID)'><query xmlns='jabber:iq:roster'/></iq>");
    // The answer comes from the account's own bare address. That counts as the server speaking for
    // the account, just as the domain does in LogIn, and the presence read next shows that it was
    // taken.
    server.Send("<iq type='result' id='" + roster + "' from='ann@example.org'><query xmlns='jabber:iq:roster'/></iq>");
    EXPECT_EQ(server.ReadUntil("</presence>"),
              "<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps' "
              "node='http://jux.example.net/caps' ver='0.1.1.1'/></presence>");
    // Statuses XMPP lacks travel as the extended status.
    harness.SetStatus(account, 10);
    // Status 10 goes out twice in one stanza: as the nearest standard show value, away, and as the
    // exact number in the x element, for clients that know it.
    EXPECT_EQ(server.ReadUntil("</presence>"),
              "<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps' "
              "node='http://jux.example.net/caps' ver='0.1.1.1'/><show>away</show>"
              "<x xmlns='jux:x:status' value='10'/></presence>");
    // A server that refuses invisible presence: the account falls back.
    harness.SetStatus(account, 3);
    EXPECT_NE(server.ReadUntil("</presence>").find("type='invisible'"), std::string::npos);
    // The refusal bears the account's own full address, as a server returns a presence to its
    // sender. The account then sends a plain available presence, without being asked to set a
    // status again.
    server.Send("<presence type='error' from='ann@example.org/Jux PDA'><error type='modify'><bad-request "
                "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>");
    EXPECT_EQ(server.ReadUntil("</presence>"),
              "<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps' "
              "node='http://jux.example.net/caps' ver='0.1.1.1'/></presence>");
    EXPECT_TRUE(harness.WaitForWarning("invisible"));
    EXPECT_TRUE(harness.WaitForStatus(account, 2));

    // A request nobody serves is refused, its sender and id escaped.
    server.Send("<iq type='get' id='v&amp;1' from=\"x'@y/z\"><query xmlns='jabber:iq:version'/></iq>");
    // The id arrives as v&amp;1, is read as v&1 and must be escaped anew on the way out. The
    // apostrophe in the sender was harmless between double quotes, but the answer quotes with
    // apostrophes, so it has to become &apos;.
    EXPECT_EQ(server.ReadUntil("</iq>"),
              "<iq type='error' to='x&apos;@y/z' id='v&amp;1'><error type='cancel'><service-unavailable "
              "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    // A roster push from someone else is not answered; the server's is.
    server.Send("<iq type='set' id='p0' from='eve@evil.org'><query xmlns='jabber:iq:roster'/></iq>");
    // A result nobody asked for must stay unanswered too: in XMPP, only get and set requests get a
    // reply.
    server.Send("<iq type='result' id='zz' from='example.org'/>");
    server.Send("<iq type='set' id='p1'><query xmlns='jabber:iq:roster'><item jid='bo@b'/></query></iq>");
    // This read also proves the silence before it: an answer to p0 or zz would have been sent
    // earlier and would be read here in place of p1's.
    EXPECT_EQ(server.ReadUntil("/>"), "<iq type='result' id='p1'/>");

    // The server drops the connection.
    server.Close();
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    // In order: 1 while connecting, 2 after the login, 10 and 3 as set, 2 again when invisible was
    // refused, and 0 when the connection went. The second 2 shows that the fallback is reported,
    // not just sent.
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 2, 10, 3, 2, 0}));
    EXPECT_TRUE(harness.WaitForWarning("lost"));
}

TEST_F(SessionTest, RosterPresenceAndMessagesBothWays)
{
    int account = Connect();
    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    AnswerRoster("<item jid='bo@b' name='Bo' subscription='both'><group>Friends</group></item>");

    // Two resources: the displayed status merges them.
    server.Send("<presence from='bo@b/phone'><show>away</show><x xmlns='jux:x:status' value='10'/></presence>");
    EXPECT_TRUE(harness.WaitForListEvent("status Bo 10"));
    // The priority is above XMPP's upper limit of 127, and the resource must still count: the
    // merged status moves from the phone's 10 to 14 for the desk's dnd.
    server.Send("<presence from='bo@b/desk'><show>dnd</show><priority>300</priority></presence>");
    EXPECT_TRUE(harness.WaitForListEvent("status Bo 14"));
    server.Send("<presence from='bo@b/desk' type='unavailable'/>");
    server.Send("<presence from='bo@b/phone' to='bo@b/phone'/>");  // to itself: ignored
    server.Send("<presence from='eve@evil.org/x'/>");               // not a contact: ignored

    // A message with a receipt request and a delivered event: delivered,
    // then answered.
    server.Send("<message from='bo@b/phone' id='m&amp;1' type='chat'><subject>Hi</subject><body>line\nnext</body>"
                "<request xmlns='urn:xmpp:receipts'/><x xmlns='jabber:x:event'><delivered/></x>"
                "<addresses xmlns='http://jabber.org/protocol/address'><address type='ofrom' jid='ceo@corp'/>"
                "</addresses></message>");
    // The extra facts become lines above the body, first the original sender, then the subject.
    // Line ends turn into the program's form, so the body's "line\nnext" arrives as
    // "line\r\nnext".
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: Message redirected from: ceo@corp\r\nSubject: Hi\r\nline\r\nnext"))
        << ::testing::PrintToString(harness.ListEvents());
    // The receipt and the event are two separate messages, sent in this order. Both name the
    // message they answer: the receipt in an attribute, the event in the text of an id element.
    EXPECT_EQ(server.ReadUntil("</message>"),
              "<message to='bo@b/phone' id='m&amp;1'><received xmlns='urn:xmpp:receipts' id='m&amp;1'/></message>");
    EXPECT_EQ(server.ReadUntil("</message>"),
              "<message to='bo@b/phone'><x xmlns='jabber:x:event'><delivered/><id>m&amp;1</id></x></message>");

    // Our message goes to the resource that wrote last, asking for events.
    int bo = harness.Account(account)->Store().GetContactId(u"bo@b");
    MessageRecord outgoing;
    outgoing.contact = bo;
    // 77 is the program's own number and does not go out. The stanza carries a generated id
    // instead, and the account must remember which number belongs to it.
    outgoing.messageId = 77;
    outgoing.text = CJuxString(u"a<b\r\nc");
    harness.Protocols().SendMessage(account, outgoing, true);
    std::string sent = server.ReadUntil("</message>");
    std::smatch match;
    // The generated id differs on each run, so a pattern is matched and its first group keeps the
    // id for the event below. The rest is fixed: "<" is escaped and "\r\n" goes out as "\n".
    ASSERT_TRUE(std::regex_match(sent, match, std::regex("<message type='chat' to='bo@b/phone' id='(jux_[0-9]+_[0-9a-f]{8})'>"
                                                         "<body>a&lt;b\nc</body><x xmlns='jabber:x:event'><composing/>"
                                                         "<delivered/><offline/></x></message>")))
        << sent;
    // The peer reports the message as stored for later, under the generated id. That is enough for
    // an acknowledgement, which reaches the contact list with 77 again.
    server.Send("<message from='bo@b/phone'><x xmlns='jabber:x:event'><offline/><id>" + match[1].str() +
                "</id></x></message>");
    EXPECT_TRUE(harness.WaitForListEvent("ack Bo 77"));

    // Strangers: refused while only listed contacts may write, no receipt.
    harness.List().SetAcceptOnlyFromList(true);
    server.Send("<message from='zed@z/r' id='s1'><body>spam</body><request xmlns='urn:xmpp:receipts'/></message>");
    // A message from a listed contact marks the point where the stranger's has been dealt with,
    // since stanzas of one stream are handled in order. Waiting for the absence of a message would
    // prove nothing.
    server.Send("<message from='bo@b/phone'><body>after</body></message>");
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: after"));
    // This must stay after the wait for "after": with the setting lifted sooner, the stranger's
    // first message could still be let in.
    harness.List().SetAcceptOnlyFromList(false);
    // Allowed: the stranger becomes a contact outside every group.
    server.Send("<message from='amy@z/r' id='s2'><body>hello</body>"
                "<delay xmlns='urn:xmpp:delay' stamp='2020-01-02T03:04:05Z'/></message>");
    EXPECT_TRUE(harness.WaitForListEvent("message amy: hello")) << ::testing::PrintToString(harness.ListEvents());
    for (const std::string& line : harness.ListEvents())
        EXPECT_EQ(line.find("spam"), std::string::npos);
    EXPECT_EQ(harness.List().GetContactGroup(harness.Account(account)->Store().GetContactId(u"amy@z")), 0);
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    // No presence came from Bo here. Going offline itself has to reset the contacts, or they would
    // go on showing their last status.
    EXPECT_TRUE(harness.WaitForListEvent("status Bo 0"));
}

// Turns a menu into a list that can be compared whole, order and separators included. An item
// whose text is "-" would look the same as a separator.
std::vector<std::string> Texts(const CJuxArray<CMenuItemInfo>& items)
{
    std::vector<std::string> out;
    for (int i = 0; i < items.Count(); ++i)
        out.push_back(items[i].type == CMenuItemInfo::Separator ? "-" : Utf8Of(items[i].text));
    return out;
}

TEST_F(SessionTest, MenusFollowTheConnectionAndTheSubscription)
{
    int account = Connect();
    CJuxArray<CMenuItemInfo> root;
    // The account edits a menu that already has entries, so the test supplies some. Their ids
    // matter, not their text; of these four, two are left while the login is still under way.
    for (DWORD id : {1001u, 1002u, 1003u, 1004u})
        root.Append(CMenuItemInfo(CJuxString(u"x"), id, 0));
    harness.Protocols().InitRootMenu(account, &root);
    EXPECT_EQ(root.Count(), 2);  // connecting: no new group

    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    // With "from", Bo sees the account's presence but the account does not see his. That is why
    // both entries are expected below: there is something to request and something to revoke.
    AnswerRoster("<item jid='bo@b' name='Bo' subscription='from'><group>Friends</group></item>");
    int bo = 0;
    // The contact is looked up from the test's own thread, so it is polled for, up to 200 times 10
    // ms, or about two seconds. The id stays 0 until the contact is stored.
    for (int i = 0; i < 200 && !(bo = harness.Account(account)->Store().GetContactId(u"bo@b")); ++i)
        usleep(10000);
    CJuxArray<CMenuItemInfo> contact;
    for (DWORD id : {4001u, 4003u, 4009u, 4010u, 4011u, 4099u})
        contact.Append(CMenuItemInfo(CJuxString(u"x"), id, 0));
    harness.Protocols().InitContactMenu(account, bo, &contact);
    // Six entries went in and five are left ahead of the separator, so one was taken out and the
    // account's own entries were added at the end.
    EXPECT_EQ(Texts(contact), (std::vector<std::string>{"x", "x", "x", "x", "x", "-", "Request authorization",
                                                        "Revoke authorization"}));

    // A request for authorization: a notice, and the answer in the message window.
    server.Send("<presence from='bo@b' type='subscribe'/>");
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: Authorization request: bo@b"))
        << ::testing::PrintToString(harness.ListEvents());
    CJuxArray<CMenuItemInfo> window;
    harness.Protocols().InitMessageWindowMenu(account, bo, &window);
    ASSERT_EQ(Texts(window), (std::vector<std::string>{"Authorization"}));
    ASSERT_NE(window[0].subMenu, nullptr);
    EXPECT_EQ(Texts(*window[0].subMenu), (std::vector<std::string>{"Accept", "Decline", "Ignore"}));
    const CMenuItemInfo& accept = (*window[0].subMenu)[0];
    // Calling the callback stands in for choosing the entry. It needs the entry's own param along
    // with the contact, and the menu has to live until the call is done.
    accept.GetCallback()(bo, accept.param);
    EXPECT_EQ(server.ReadUntil("/>"), "<presence to='bo@b' type='subscribed'/>");
    // Answered: the sub-menu is gone.
    for (int i = 0; i < 100; ++i) {
        // A new array for each try, because entries left from an earlier one would keep the count
        // above 0.
        CJuxArray<CMenuItemInfo> again;
        harness.Protocols().InitMessageWindowMenu(account, bo, &again);
        if (again.Count() == 0)
            break;
        usleep(10000);
        // Fails only in the last of the 100 turns, when the sub-menu is still offered after about
        // a second.
        EXPECT_LT(i, 99);
    }
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
}

TEST_F(SessionTest, RefusedCompressionCarriesOnUncompressed)
{
    int account = Connect(true);
    server.Send(kServerHeader +
                "<stream:features><compression xmlns='http://jabber.org/features/compress'><method>zlib</method>"
                "</compression><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
                "</mechanisms></stream:features>");
    EXPECT_EQ(server.ReadUntil("</compress>"),
              "<compress xmlns='http://jabber.org/protocol/compress'><method>zlib</method></compress>");
    server.Send("<failure xmlns='http://jabber.org/protocol/compress'><setup-failed/></failure>");
    // The comparison is exact, so the account must go on in the same stream: a new stream header
    // ahead of the auth element would fail it. The mechanisms are those already offered beside the
    // compression.
    EXPECT_EQ(server.ReadUntil("</auth>"), kPlainAuth);
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
}

TEST_F(SessionTest, EveryFailedLoginEndsOfflineWithAWarning)
{
    // One way for a login to fail: what the server sends and a part of the warning expected. In
    // the DIGEST-MD5 case the server reports success without the final proof that it knows the
    // password, which must not count as a login. In the PLAIN case the only mechanism offered
    // would send the password unencrypted, and the account does not allow that.
    struct Case {
        const char* what;
        bool allowPlain;
        std::vector<std::string> script;  // sent in turn, each after the client's previous answer
        const char* warning;
    } cases[] = {
        {"legacy only", true,
         {kServerHeader + "<stream:features><auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>"},
         "no supported way"},
        {"pre-1.0 server", true, {"<?xml version='1.0'?><stream:stream xmlns='jabber:client' from='example.org'>"},
         "no supported way"},
        {"unknown mechanism", true,
         {kServerHeader + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>X"
                          "</mechanism></mechanisms></stream:features>"},
         "no supported way"},
        {"PLAIN in clear", false, {kServerHeader + kPlainFeatures}, "in clear"},
        {"wrong password", true,
         {kServerHeader + kPlainFeatures,
          "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>"},
         "Wrong user name or password (not-authorized)"},
        {"unproved DIGEST-MD5 success", true,
         {kServerHeader + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>"
                          "DIGEST-MD5</mechanism></mechanisms></stream:features>",
          "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>"},
         "could not prove"},
        {"conflict", true, {kServerHeader + "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                                            "</stream:error>"},
         "Another login"},
        {"other stream error", true,
         {kServerHeader + "<stream:error><host-unknown xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"},
         "ended the stream (host-unknown)"},
        {"doctype", true, {"<!DOCTYPE stream [<!ENTITY x 'y'>]>"}, "invalid data"},
        {"end of stream", true, {kServerHeader + "</stream:stream>"}, "lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int account = Connect(false, c.allowPlain);
        for (const std::string& step : c.script) {
            server.Send(step);
            // Paces the script and checks nothing. For a wrong password it takes the start of the
            // client's auth element, so the failure is not sent before the attempt. Where the
            // client has nothing to say, it merely waits out the 300 ms.
            server.ReadUntil(">", 300);
        }
        ASSERT_TRUE(harness.WaitForStatus(account, 0));
        // Each case has a new account, so the list starts afresh. No 2 may appear, not even
        // briefly.
        EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 0}));
        EXPECT_TRUE(harness.WaitForWarning(c.warning)) << ::testing::PrintToString(harness.Warnings());
        // The account has to close its side by itself. The next case connects to the same scripted
        // server, so this connection must be over first.
        EXPECT_TRUE(server.WaitForClose());
    }
}

TEST_F(SessionTest, SilentServerEndsTheLoginAfterItsTimeOut)
{
    int account = Connect();
    server.Send(kServerHeader);  // and then nothing
    // The stream is open and the connection stays up, so only the account's own timer can end this
    // login. The ten seconds on top are leeway for a slow machine.
    ASSERT_TRUE(harness.WaitForStatus(account, 0, JabberAccount::LoginTimeoutMs + 10000));
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 0}));
    EXPECT_TRUE(harness.WaitForWarning("in time"));
    EXPECT_TRUE(server.WaitForClose());
}

TEST_F(SessionTest, OnlyAReportedEndOfTheConnectionEndsTheSession)
{
    int account = Online({});
    // The report of the account's own close (no value) can come after a new
    // connection took the closed one's address: it must not end that session.
    harness.ReportClose(account, nullptr);
    // Starts at a value that is no status, so a call that fills in nothing cannot pass for online.
    int status = -1;
    harness.Protocols().GetStatus(account, &status);  // answered after the report
    EXPECT_EQ(status, 2);
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 2}));
    // The peer's close (value 0) ends it.
    harness.ReportClose(account, new CEventArgInt(0));
    EXPECT_TRUE(harness.WaitForStatus(account, 0));
    EXPECT_TRUE(harness.WaitForWarning("The connection to the server was lost"));
}

TEST_F(SessionTest, SessionRefusedEndsOffline)
{
    // LogIn cannot be used, as it would answer the bind request favourably. The same steps are
    // written out up to that request, whose id is needed for the refusal.
    int account = Connect();
    server.Send(kServerHeader + kPlainFeatures);
    server.ReadUntil("</auth>");
    server.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    server.ReadUntil("version='1.0'>");
    server.Send(kServerHeader + kBindFeatures);
    std::string bind = ReadIq("<iq type='set' id='(ID)'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                              "<resource>Jux PDA</resource></bind></iq>");
    server.Send("<iq type='error' id='" + bind + "'><error type='cancel'><not-allowed "
                "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    EXPECT_TRUE(harness.WaitForWarning("refused the session (not-allowed)"));
}

TEST_F(SessionTest, ConnectionWarningsNameTheHostAndPort)
{
    // A port nobody listens on.
    int closed = 0;
    {
        // The server takes a port and gives it up at the end of the block, which leaves a number
        // with no listener behind it.
        ScriptedServer gone;
        closed = gone.Port();
    }
    // Connect would wait for the scripted server to accept, which cannot happen here, so the
    // account is set up by hand.
    JabberHarness::Login login;
    login.user = "ann";
    login.password = "pw";
    login.server = "example.org";
    login.port = closed;
    int refused = harness.AddAccount(login);
    harness.SetStatus(refused, 2);
    ASSERT_TRUE(harness.WaitForStatus(refused, 0));
    EXPECT_TRUE(harness.WaitForWarning("Could not connect to the server (127.0.0.1:" + std::to_string(closed) + ")"))
        << ::testing::PrintToString(harness.Warnings());

    int account = Connect();
    server.Close();
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    // The first account's warning is still in the list, but it speaks of not connecting, so "lost
    // (" can only match the second account's.
    EXPECT_TRUE(harness.WaitForWarning("lost (127.0.0.1:" + std::to_string(server.Port()) + ")"))
        << ::testing::PrintToString(harness.Warnings());
}

// A stanza over the parser's limit (a vCard with a large photo) is skipped
// with a warning that names it; the session stays up and reads on.
TEST_F(SessionTest, OversizedStanzaIsSkippedAndTheSessionGoesOn)
{
    int account = Connect();
    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    AnswerRoster("<item jid='bo@b' name='Bo' subscription='both'/>");

    const std::string photo((2 << 20) + 1000, 'Q');  // past the receive buffer too
    // The photo has 2,098,152 characters and goes out in pieces of 262,144: eight full ones and a
    // last one of 1000. The stanza's opening tags travel with the first piece.
    for (size_t at = 0; at < photo.size(); at += 1 << 18) {
        std::string part = photo.substr(at, 1 << 18);
        if (at == 0)
            part = "<iq from='bo@b' id='big1' type='result'><vCard xmlns='vcard-temp'><PHOTO><BINVAL>" + part;
        server.Send(part);
    }
    // The message follows the closing tags in the same send, so it is read only if skipping stops
    // exactly at the end of the large stanza.
    server.Send("</BINVAL></PHOTO></vCard></iq><message from='bo@b/phone'><body>still here</body></message>");
    EXPECT_TRUE(harness.WaitForWarning("too large to read")) << ::testing::PrintToString(harness.Warnings());
    // The name comes from the opening tag, which must be kept although the content is dropped.
    EXPECT_TRUE(harness.WaitForWarning("iq from=bo@b id=big1")) << ::testing::PrintToString(harness.Warnings());
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: still here")) << ::testing::PrintToString(harness.ListEvents());
    EXPECT_TRUE(harness.WaitForStatus(account, 2));
    // "invalid data" is the warning of a stream that cannot be parsed and ends the session, as in
    // the doctype case. A skipped stanza must not be taken for that.
    for (const std::string& warning : harness.Warnings())
        EXPECT_EQ(warning.find("invalid data"), std::string::npos) << warning;
}

// A backlog is read a turn at a time, each turn going on from where the last
// stopped: here every turn ends after one read, and the last stanza still
// arrives.
TEST_F(SessionTest, ABacklogIsReadToItsEndATurnAtATime)
{
    int account = Connect();
    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    AnswerRoster("<item jid='bo@b' name='Bo' subscription='both'/>");
    JabberAccount::ReadSliceMs = 0;
    std::string backlog;
    // About 214,000 bytes of presences. The resources repeat from r0 to r19, so Bo has twenty of
    // them to merge, not 4000.
    for (int i = 0; i < 4000; ++i)
        backlog += "<presence from='bo@b/r" + std::to_string(i % 20) + "'><show>away</show></presence>";
    // Nothing is sent after this, so no later arrival can set the reading going again: each turn
    // has to see to the next one itself.
    server.Send(backlog + "<message from='bo@b/phone'><body>last</body></message>");
    // An EXPECT, not an ASSERT, so that a failure still reaches the line that puts the slice back.
    EXPECT_TRUE(harness.WaitForListEvent("message Bo: last", 30000)) << ::testing::PrintToString(harness.ListEvents());
    // The slice is static and shared by all accounts, so a 0 left here would carry over into tests
    // run later in the same process.
    JabberAccount::ReadSliceMs = 20;
}
