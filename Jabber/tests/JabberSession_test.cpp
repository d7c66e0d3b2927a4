// The account's XMPP session against a scripted server: the exact bytes of a
// login, iq answers and refusals, and every way a login ends offline with a
// warning instead of hanging.
#include <gtest/gtest.h>

#include <regex>

#include "Base64Text.h"
#include "JabberHarness.h"
#include "ScriptedServer.h"

namespace {

const std::string kClientHeader =
    "<?xml version='1.0' encoding='UTF-8'?><stream:stream to='example.org' xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' xml:lang='en' version='1.0'>";
const std::string kServerHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='example.org' id='s1' version='1.0'>";
const std::string kPlainFeatures =
    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
    "</mechanisms></stream:features>";
const std::string kBindFeatures =
    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
    "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>";
const std::string kPlainAuth = "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                               Base64Text::Encode(std::string("ann@example.org\0ann\0pw", 22)) + "</auth>";

class SessionTest : public ::testing::Test {
protected:
    int Connect(bool compression = false, bool allowPlain = true)
    {
        JabberHarness::Login login;
        login.user = "ann";
        login.password = "pw";
        login.server = "example.org";
        login.port = server.Port();
        login.compression = compression;
        login.allowPlain = allowPlain;
        int account = harness.AddAccount(login);
        EXPECT_GT(account, 0);
        harness.SetStatus(account, 2);
        EXPECT_TRUE(server.Accept());
        EXPECT_EQ(server.ReadUntil("version='1.0'>"), kClientHeader);
        return account;
    }

    // The id of the request read from the client, checked against the
    // pattern in which (ID) stands for the id.
    std::string ReadIq(const std::string& pattern)
    {
        std::string iq = server.ReadUntil("</iq>");
        std::string escaped = std::regex_replace(pattern, std::regex(R"([\[\]().*+?^$|{}\\])"), R"(\$&)");
        escaped = std::regex_replace(escaped, std::regex(R"(\\\(ID\\\))"), "(jux_[0-9]+_[0-9a-f]{8})");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(iq, match, std::regex(escaped))) << iq;
        return match.size() > 1 ? match[1].str() : std::string();
    }

    // PLAIN login up to the bound resource and the session.
    void LogIn(int account)
    {
        server.Send(kServerHeader + kPlainFeatures);
        EXPECT_EQ(server.ReadUntil("</auth>"), kPlainAuth);
        server.Send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        EXPECT_EQ(server.ReadUntil("version='1.0'>"), kClientHeader);
        server.Send(kServerHeader + kBindFeatures);
        std::string bind = ReadIq("<iq type='set' id='(ID)'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                                  "<resource>Jux PDA</resource></bind></iq>");
        // Answers with a wrong id or from someone else are not taken.
        server.Send("<iq type='result' id='" + bind.substr(0, bind.size() - 1) + "0'/>");
        server.Send("<iq type='result' id='" + bind + "' from='eve@evil.org'/>");
        server.Send("<iq type='result' id='" + bind + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>ann@example.org/Jux PDA</jid></bind></iq>");
        std::string session = ReadIq("<iq type='set' id='(ID)'><session xmlns='urn:ietf:params:xml:ns:xmpp-session'/>"
                                     "</iq>");
        EXPECT_NE(session, bind);
        server.Send("<iq type='result' id='" + session + "' from='example.org'/>");
        ASSERT_TRUE(harness.WaitForStatus(account, 2));
    }

    ScriptedServer server;
    JabberHarness harness;
};

TEST_F(SessionTest, LoginBytesIqAnswersAndRefusals)
{
    int account = Connect();
    ASSERT_NO_FATAL_FAILURE(LogIn(account));
    std::string roster = ReadIq("<iq type='get' id='(ID)'><query xmlns='jabber:iq:roster'/></iq>");
    server.Send("<iq type='result' id='" + roster + "' from='ann@example.org'><query xmlns='jabber:iq:roster'/></iq>");
    EXPECT_EQ(server.ReadUntil("<presence/>"), "<presence/>");

    // A request nobody serves is refused, its sender and id escaped.
    server.Send("<iq type='get' id='v&amp;1' from=\"x'@y/z\"><query xmlns='jabber:iq:version'/></iq>");
    EXPECT_EQ(server.ReadUntil("</iq>"),
              "<iq type='error' to='x&apos;@y/z' id='v&amp;1'><error type='cancel'><service-unavailable "
              "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    // A roster push from someone else is not answered; the server's is.
    server.Send("<iq type='set' id='p0' from='eve@evil.org'><query xmlns='jabber:iq:roster'/></iq>");
    server.Send("<iq type='result' id='zz' from='example.org'/>");
    server.Send("<iq type='set' id='p1'><query xmlns='jabber:iq:roster'><item jid='bo@b'/></query></iq>");
    EXPECT_EQ(server.ReadUntil("/>"), "<iq type='result' id='p1'/>");

    // The server drops the connection.
    server.Close();
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
    EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(harness.WaitForWarning("lost"));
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
    EXPECT_EQ(server.ReadUntil("</auth>"), kPlainAuth);
    harness.SetStatus(account, 0);
    ASSERT_TRUE(harness.WaitForStatus(account, 0));
}

TEST_F(SessionTest, EveryFailedLoginEndsOfflineWithAWarning)
{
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
            server.ReadUntil(">", 300);
        }
        ASSERT_TRUE(harness.WaitForStatus(account, 0));
        EXPECT_EQ(harness.Statuses(account), (std::vector<int>{1, 0}));
        EXPECT_TRUE(harness.WaitForWarning(c.warning)) << ::testing::PrintToString(harness.Warnings());
        EXPECT_TRUE(server.WaitForClose());
    }
}

TEST_F(SessionTest, SessionRefusedEndsOffline)
{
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

}  // namespace
