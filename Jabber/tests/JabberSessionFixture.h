// The fixture of the tests against a scripted XMPP peer: the harness, the
// peer, and a PLAIN login up to the bound resource and the session. Base is
// the test class it builds on (a dialog test's, for tests with dialogs).
#pragma once

#include <gtest/gtest.h>

#include <regex>

#include "Base64Text.h"
#include "CEventArgInt.h"
#include "CContactList.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "CProtocolsManager.h"
#include "JabberAccount.h"
#include "MessageRecord.h"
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

const std::string kCaps =
    "<priority>0</priority><c xmlns='http://jabber.org/protocol/caps' node='http://jux.example.net/caps' "
    "ver='0.1.1.1'/>";

template <class Base>
class SessionTestOn : public Base {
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
        std::string wrong = bind;
        wrong.back() = wrong.back() == '0' ? '1' : '0';
        server.Send("<iq type='result' id='" + wrong + "'/>");
        server.Send("<iq type='result' id='" + bind + "' from='eve@evil.org'/>");
        server.Send("<iq type='result' id='" + bind + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>ann@example.org/Jux PDA</jid></bind></iq>");
        std::string session = ReadIq("<iq type='set' id='(ID)'><session xmlns='urn:ietf:params:xml:ns:xmpp-session'/>"
                                     "</iq>");
        EXPECT_NE(session, bind);
        server.Send("<iq type='result' id='" + session + "' from='example.org'/>");
        ASSERT_TRUE(harness.WaitForStatus(account, 2)) << ::testing::PrintToString(harness.Warnings());
    }

    // Answers the roster request with these items; the account then sends
    // its presence.
    void AnswerRoster(const std::string& items)
    {
        std::string roster = ReadIq("<iq type='get' id='(ID)'><query xmlns='jabber:iq:roster'/></iq>");
        server.Send("<iq type='result' id='" + roster + "'><query xmlns='jabber:iq:roster'>" + items + "</query></iq>");
        server.ReadUntil("</presence>");
    }

    // Logs in with a roster of the given contacts, each "<jid> <alias>",
    // and reads the initial presence.
    int Online(const std::vector<std::pair<std::string, std::string>>& roster)
    {
        int account = Connect();
        LogIn(account);
        std::string query = ReadIq("<iq type='get' id='(ID)'><query xmlns='jabber:iq:roster'/></iq>");
        std::string items;
        for (const auto& [jid, alias] : roster)
            items += "<item jid='" + jid + "' name='" + alias + "' subscription='both'><group>G</group></item>";
        server.Send("<iq type='result' id='" + query + "'><query xmlns='jabber:iq:roster'>" + items + "</query></iq>");
        EXPECT_EQ(server.ReadUntil("</presence>"), "<presence>" + kCaps + "</presence>");
        return account;
    }
    // What the account sent up to its answer to a marker request: the
    // stanzas it sent before, in order, for everything sent before the marker.
    std::string SentBeforeMarker()
    {
        static int marker = 0;
        const std::string id = "mark" + std::to_string(++marker);
        server.Send("<iq type='get' id='" + id + "' from='x@y/z'><query xmlns='jabber:iq:version'/></iq>");
        std::string sent = server.ReadUntil("id='" + id + "'>");
        server.ReadUntil("</iq>");
        const std::string error = "<iq type='error' to='x@y/z' id='" + id + "'>";
        return sent.substr(0, sent.size() - error.size());
    }

    ScriptedServer server;
    JabberHarness harness;
};

using SessionTest = SessionTestOn<::testing::Test>;

}  // namespace
