/*
 * Opens connections through HTTP, SOCKS4 and SOCKS5 proxies and checks either that bytes travel
 * both ways or that the failure is reported with the right code and warning. The ProxyPeers tests
 * use real proxy programs started once for the suite, with an echo server behind them. The
 * ScriptedProxy tests play the proxy themselves, to send exact, cut off or missing replies and to
 * capture what the client sent. Via builds the settings, and ExpectTunnel and ExpectRefused each
 * run one connection on a fresh NetTestOwner.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "CNetWorker.h"
#include "NetTestOwner.h"
#include "NetTestPeers.h"
#include "winsock2.h"

using namespace jux::nettest;

namespace {

constexpr const char* kSocksUser = "juxtest";

ConnectionSettings Via(int type, int proxyPort, int destinationPort, const char16_t* login = nullptr,
                       const char16_t* password = nullptr)
{
    ConnectionSettings s = NetTestOwner::To(destinationPort);
    s.proxyType = type;
    s.proxyHost = CJuxString(u"127.0.0.1");
    s.proxyPort = proxyPort;
    // Without a login, proxyAuthentication keeps its default, and the handshake must run without
    // credentials.
    if (login != nullptr) {
        s.proxyAuthentication = 1;
        s.proxyLogin = CJuxString(login);
        s.proxyPassword = CJuxString(password);
    }
    return s;
}

// Connects and checks that bytes go through to the echo server and back.
void ExpectTunnel(const ConnectionSettings& settings)
{
    NetTestOwner owner;
    NetEvent connect;
    CNetConnection* c = owner.Connect(settings, &connect);
    // After a time-out the name is empty, so this also catches a connection that never reported. A
    // failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ("Connect", connect.name);
    // Success is a "Connect" without a second argument; an error code would come as its value.
    ASSERT_FALSE(connect.hasValue) << "Connect error " << connect.value;
    owner.Net().SendData(c, "ping", 4);
    ASSERT_TRUE(owner.WaitReceived(4));
    EXPECT_EQ("ping", owner.Received());
    owner.Net().DestroyConnection(c);
}

// Connects and expects "Connect" with the result and one warning, which
// names the proxy (or, atProxy false, the destination).
void ExpectRefused(const ConnectionSettings& settings, intptr_t result, const std::string& text, bool atProxy = true)
{
    // Most failures are blamed on the proxy's address. A destination name that is refused
    // beforehand is reported with the destination's address instead.
    const std::string where = atProxy ? NetTestOwner::Utf8(settings.proxyHost) + ":" + std::to_string(settings.proxyPort)
                                      : NetTestOwner::Utf8(settings.host) + ":" + std::to_string(settings.port);
    const std::string warning = text + " (" + where + ")";
    NetTestOwner owner;
    NetEvent connect;
    CNetConnection* c = owner.Connect(settings, &connect);
    ASSERT_EQ("Connect", connect.name);
    EXPECT_TRUE(connect.hasValue);
    EXPECT_EQ(result, connect.value);
    // One failure must give one warning, not one for each handshake step. The ASSERT also guards
    // the index below.
    ASSERT_EQ(1u, owner.Warnings().size());
    EXPECT_EQ(warning, owner.Warnings()[0]);
    owner.Net().DestroyConnection(c);
}

// dante checks SOCKS logins against the system's users: the test makes one
// (no shell, no home) and removes it at the end. True when it exists now.
bool CreateSystemUser(bool& created)
{
    created = false;
    // An existing user only gets the expected password. created stays false, so the teardown does
    // not delete an account that this run did not make.
    if (getpwnam(kSocksUser) != nullptr) {
        return std::system("echo 'juxtest:pw1234' | chpasswd >/dev/null 2>&1") == 0;
    }
    // useradd needs root, so without it this returns false and only the checks that need the login
    // are skipped.
    created = getuid() == 0 && std::system("useradd -M -s /usr/sbin/nologin juxtest >/dev/null 2>&1") == 0;
    return created && std::system("echo 'juxtest:pw1234' | chpasswd >/dev/null 2>&1") == 0;
}

// tinyproxy (plain and with basic authentication), dante and microsocks, all
// on 127.0.0.1, and an echo server as the destination.
class ProxyPeers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        // The destination behind the real proxies; it sends back what it gets, which is how
        // ExpectTunnel sees its "ping" again.
        s_echo = new ScriptedServer(EchoScript());
        std::string tinyproxy = "Listen 127.0.0.1\nTimeout 30\nMaxClients 20\nLogLevel Info\n";
        s_dir->Write("open.conf", "Port " + std::to_string(s_httpPort) + "\n" + tinyproxy);
        // The same settings as the open proxy plus BasicAuth, so any difference between the two
        // comes from the login alone.
        s_dir->Write("auth.conf", "Port " + std::to_string(s_httpAuthPort) + "\n" + tinyproxy + "BasicAuth alice s3cret\n");
        // Listens and connects out on loopback only. Listing both "username" and "none" lets one
        // server take clients with and without a login.
        s_dir->Write("sockd.conf", "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(s_dantePort) +
                                       "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: username none\n"
                                       "user.privileged: root\nuser.unprivileged: nobody\n"
                                       "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                                       "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n"
                                       "  protocol: tcp\n}\n");
        // Done before dante starts, so the account is there for its login checks.
        s_userReady = CreateSystemUser(s_userCreated);
        // With "-d" tinyproxy stays in the foreground, so the Process object keeps hold of the
        // server itself and not of a parent that exits.
        s_peers.push_back(std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", s_dir->File("open.conf")}, s_dir->File("open.log")));
        s_peers.push_back(std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", s_dir->File("auth.conf")}, s_dir->File("auth.log")));
        s_peers.push_back(std::make_unique<Process>(
            std::vector<std::string>{"/usr/sbin/danted", "-f", s_dir->File("sockd.conf"), "-N", "1"}, s_dir->File("sockd.log")));
        // Given a user and a password, microsocks refuses clients that offer no login, which the
        // last check of its test relies on.
        s_peers.push_back(std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(s_microPort), "-u",
                                     "carol", "-P", "m1cro"},
            s_dir->File("microsocks.log")));
        for (int port : {s_httpPort, s_httpAuthPort, s_dantePort, s_microPort}) {
            // WaitForPort stands first in the condition, so each port is waited for even after one
            // has failed.
            s_ready = WaitForPort(port) && s_ready;
        }
    }
    static void TearDownTestSuite()
    {
        // Ends the proxies before the user, the echo server and the directory with their
        // configuration files go away.
        s_peers.clear();
        if (s_userCreated) {
            std::system("userdel juxtest >/dev/null 2>&1");
        }
        delete s_echo;
        delete s_dir;
    }
    // A failed ASSERT here keeps the test body from running, so a missing program gives this
    // message instead of misleading connection errors.
    void SetUp() override { ASSERT_TRUE(s_ready) << "a proxy peer did not start (scripts/packages/net.txt)"; }

    static int Echo() { return s_echo->Port(); }

    static inline TempDir* s_dir = nullptr;
    static inline ScriptedServer* s_echo = nullptr;
    static inline std::vector<std::unique_ptr<Process>> s_peers;
    // The ports are picked during static initialisation, before the suite writes them into the
    // configuration files.
    static inline int s_httpPort = FreePort();
    static inline int s_httpAuthPort = FreePort();
    static inline int s_dantePort = FreePort();
    static inline int s_microPort = FreePort();
    // Starts true and is cleared by the first port that does not answer.
    static inline bool s_ready = true;
    static inline bool s_userReady = false;
    static inline bool s_userCreated = false;
};

}  // namespace

TEST_F(ProxyPeers, HttpConnectThroughTinyproxy)
{
    ExpectTunnel(Via(ConnectionSettings::ProxyHttp, s_httpPort, Echo()));
    ExpectTunnel(Via(ConnectionSettings::ProxyHttp, s_httpAuthPort, Echo(), u"alice", u"s3cret"));
    // tinyproxy answers a wrong login with 401 and a missing one with 407.
    ExpectRefused(Via(ConnectionSettings::ProxyHttp, s_httpAuthPort, Echo(), u"alice", u"wrong"), 401,
                  "HTTP proxy server error 401");
    ExpectRefused(Via(ConnectionSettings::ProxyHttp, s_httpAuthPort, Echo()), 407, "HTTP proxy server error 407");
}

TEST_F(ProxyPeers, SocksThroughDante)
{
    // These two need no system user, so they run before the possible skip below.
    ExpectTunnel(Via(ConnectionSettings::ProxySocks4, s_dantePort, Echo()));
    ExpectTunnel(Via(ConnectionSettings::ProxySocks5, s_dantePort, Echo()));
    if (!s_userReady) {
        GTEST_SKIP() << "cannot create the system user that dante checks logins against";
    }
    ExpectTunnel(Via(ConnectionSettings::ProxySocks5, s_dantePort, Echo(), u"juxtest", u"pw1234"));
    // A refused login gives -1 and not a status code as with HTTP, so only the warning text tells
    // the reasons apart.
    ExpectRefused(Via(ConnectionSettings::ProxySocks5, s_dantePort, Echo(), u"juxtest", u"nope"), -1,
                  "SOCKS5 proxy server error: auth error");
}

TEST_F(ProxyPeers, Socks5ThroughMicrosocksWithLogin)
{
    ExpectTunnel(Via(ConnectionSettings::ProxySocks5, s_microPort, Echo(), u"carol", u"m1cro"));
    ExpectRefused(Via(ConnectionSettings::ProxySocks5, s_microPort, Echo(), u"carol", u"wrong"), -1,
                  "SOCKS5 proxy server error: auth error");
    // Without a login the client offers only "no authentication", which this server does not
    // accept. The failure is therefore about the method and not about a wrong password.
    ExpectRefused(Via(ConnectionSettings::ProxySocks5, s_microPort, Echo()), -1,
                  "SOCKS5 proxy server error: auth type not supported");
}

// Proxies that misbehave, played by scripted servers.

TEST(ScriptedProxy, HttpReplyIsReadUpToTheBlankLine)
{
    ScriptedServer proxy([](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        // "HELLO" follows the blank line in the same write. The handshake must take the header
        // only, and those five bytes must reach the owner as received data.
        WriteAll(fd, "HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\nHELLO");
        // Waits for a byte that is not sent, which keeps the socket open until the client closes
        // it.
        ReadBytes(fd, 1);
    });
    NetTestOwner owner;
    NetEvent connect;
    CNetConnection* c = owner.Connect(Via(ConnectionSettings::ProxyHttp, proxy.Port(), 5190), &connect);
    EXPECT_FALSE(connect.hasValue);
    ASSERT_TRUE(owner.WaitReceived(5));
    EXPECT_EQ("HELLO", owner.Received());
    owner.Net().DestroyConnection(c);
}

TEST(ScriptedProxy, ProxiesThatCloseOrRefuse)
{
    // Each script reads the client's message and then refuses, breaks off or closes. When a script
    // returns without a full reply, the client must report an error and not wait for the rest.
    struct Case {
        int type;
        ScriptedServer::Script script;
        intptr_t result;
        const char* warning;
    } cases[] = {
        {ConnectionSettings::ProxyHttp, [](int fd) { ReadUntil(fd, "\r\n\r\n"); }, -1, "HTTP proxy server error 0"},
        {ConnectionSettings::ProxySocks4,
         [](int fd) {
             // A SOCKS4 request without a user name has 9 bytes: version, command, two for the
             // port, four for the address and the closing zero.
             ReadBytes(fd, 9);
             // 0x5B in the second byte means that the request was rejected; 0x5A would grant it.
             WriteAll(fd, std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8));
         },
         -1, "SOCKS4 proxy server error"},
        {ConnectionSettings::ProxySocks4,
         [](int fd) {
             ReadBytes(fd, 9);
             // The code says granted, but only 3 of the 8 reply bytes arrive, so the connection
             // must still fail.
             WriteAll(fd, std::string("\x00\x5A\x00", 3));
         },
         -1, "SOCKS4 proxy server error"},
        {ConnectionSettings::ProxySocks5,
         [](int fd) {
             ReadBytes(fd, 3);
             WriteAll(fd, std::string("\x05\x00", 2));
             // The request has 10 bytes: four of header, four of IPv4 address and two of port.
             ReadBytes(fd, 10);
             // Reports success but stops after the first address byte, 5 bytes into a reply of 10.
             // A cut off reply counts as a failure.
             WriteAll(fd, std::string("\x05\x00\x00\x01\x7f", 5));
         },
         -1, "SOCKS5 proxy server error: can't connect to destination host"},
        {ConnectionSettings::ProxySocks5,
         [](int fd) {
             ReadBytes(fd, 3);
             // 0xFF is the SOCKS5 answer for "none of the offered methods".
             WriteAll(fd, std::string("\x05\xFF", 2));
         },
         -1, "SOCKS5 proxy server error: auth type not supported"},
    };
    for (Case& k : cases) {
        ScriptedServer proxy(k.script);
        // Nothing needs to listen on port 5190, since no script connects onwards.
        ExpectRefused(Via(k.type, proxy.Port(), 5190), k.result, k.warning);
    }
}

TEST(ScriptedProxy, SocksRequestsWithoutAuthentication)
{
    Captured socks4Request;
    Captured socks5Greeting;
    ScriptedServer socks4([&](int fd) {
        socks4Request.Set(ReadBytes(fd, 9));
        WriteAll(fd, std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8));
        // After granting the request the script plays the destination itself and echoes the bytes.
        EchoScript()(fd);
    });
    // A SOCKS5 reply with a domain-name bound address, then tunnelled bytes
    // in the same segment.
    ScriptedServer socks5([&](int fd) {
        socks5Greeting.Set(ReadBytes(fd, 3));
        WriteAll(fd, std::string("\x05\x00", 2));
        ReadBytes(fd, 10);
        // Type 3 is a domain name with its length in front: 5 bytes up to and including the length
        // 9, 9 of name and 2 of port make 16. A client that assumed a 4-byte address would pass
        // the rest of the name on as data.
        WriteAll(fd, std::string("\x05\x00\x00\x03\x09proxy.lan\x04\x38", 16) + "HI");
        ReadBytes(fd, 1);
    });
    // 0x1446 is 5190, written in hex so that its bytes can be recognised in the expected request
    // below.
    ExpectTunnel(Via(ConnectionSettings::ProxySocks4, socks4.Port(), 0x1446));
    EXPECT_EQ(std::string("\x04\x01\x14\x46\x7f\x00\x00\x01\x00", 9), socks4Request.Get());

    NetTestOwner owner;
    NetEvent connect;
    CNetConnection* c = owner.Connect(Via(ConnectionSettings::ProxySocks5, socks5.Port(), 5190), &connect);
    EXPECT_FALSE(connect.hasValue);
    // Version 5, one method offered, and that method is 0, no authentication.
    EXPECT_EQ(std::string("\x05\x01\x00", 3), socks5Greeting.Get());
    ASSERT_TRUE(owner.WaitReceived(2));
    EXPECT_EQ("HI", owner.Received());
    owner.Net().DestroyConnection(c);
}

TEST(ScriptedProxy, SilentProxyTimesOut)
{
    // Accepts and reads but never replies, so only the client's own time limit can end the
    // handshake.
    ScriptedServer silent([](int fd) { ReadBytes(fd, 1 << 20); });
    // exchange sets 300 ms and returns the old limit in one step. The limit is shared by all
    // workers, so it must be put back for the tests that follow.
    int saved = CNetWorker::HandshakeTimeoutMs.exchange(300);
    // A time-out is reported as WSAEWOULDBLOCK, unlike the -1 of a proxy that answers badly or
    // closes.
    ExpectRefused(Via(ConnectionSettings::ProxySocks5, silent.Port(), 5190), WSAEWOULDBLOCK,
                  "Can't connect to proxy server");
    CNetWorker::HandshakeTimeoutMs = saved;
}

TEST(ScriptedProxy, OverlongSocks5LoginIsRefusedBeforeSending)
{
    Captured received;
    // A marker that the script overwrites once a client has connected and closed. It tells "nobody
    // came" from "came but sent nothing".
    received.Set("none");
    ScriptedServer proxy([&](int fd) { received.Set(ReadBytes(fd, 1)); });
    // SOCKS5 sends the login's length in one byte, so 255 is the longest possible and 256 is the
    // first that does not fit.
    std::u16string longLogin(256, u'a');
    ExpectRefused(Via(ConnectionSettings::ProxySocks5, proxy.Port(), 5190, longLogin.c_str(), u"pw"), -1,
                  "SOCKS5 proxy server error: auth error");
    // Gives the proxy's script time to notice the closed connection and store its result.
    usleep(50000);
    // Empty and not "none": the proxy was reached, but the login was refused before even the
    // greeting was sent.
    EXPECT_EQ("", received.Get());
}

TEST(ScriptedProxy, HostWithControlCharactersNeverReachesTheProxy)
{
    ScriptedServer proxy([](int fd) { ReadBytes(fd, 1); });
    ConnectionSettings s = Via(ConnectionSettings::ProxyHttp, proxy.Port(), 80);
    // Placed unchecked into a CONNECT line, this name would end the request early, add a header
    // and start a second request.
    s.host = CJuxString(u"example.org:80 HTTP/1.0\r\nX-Injected: 1\r\n\r\nCONNECT x");
    // The name is treated as one that cannot be resolved: 11001 is WSAHOST_NOT_FOUND, and the
    // warning names the destination.
    ExpectRefused(s, WSAHOST_NOT_FOUND, "Name resolution error: 11001", false);
    // Not even a connection is opened, so the name is checked before the proxy is contacted.
    EXPECT_EQ(0, proxy.Accepted());
}

TEST(ScriptedProxy, ProxyOfferedByTheConnectionManager)
{
    Captured greeting;
    ScriptedServer socks5([&](int fd) {
        greeting.Set(ReadBytes(fd, 3));
        WriteAll(fd, std::string("\x05\x00", 2));
        ReadBytes(fd, 10);
        WriteAll(fd, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        // The proxy answers as the destination too, so nothing has to listen on port 5190.
        EchoScript()(fd);
    });
    // Must be set before the connection is opened. The settings used below name no proxy, so this
    // variable is the only source of one.
    setenv("JUX_CONNMGR_PROXY", ("socks5:127.0.0.1:" + std::to_string(socks5.Port())).c_str(), 1);
    ExpectTunnel(NetTestOwner::To(5190));
    // Removed at once so that later connections go direct again. This line is reached even if a
    // check in ExpectTunnel fails, because its ASSERTs return only from that helper.
    unsetenv("JUX_CONNMGR_PROXY");
    EXPECT_EQ(std::string("\x05\x01\x00", 3), greeting.Get());
    // Exactly one connection shows that the traffic really went through the offered proxy.
    EXPECT_EQ(1, socks5.Accepted());
}
