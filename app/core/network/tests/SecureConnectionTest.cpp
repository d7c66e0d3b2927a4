/*
 * Connects to real TLS servers and checks which certificates the connection code accepts. The
 * suite first makes all certificates and the trust file; each test then starts a server with one
 * of them and connects through a NetTestOwner. A Connect event without a value means success, and
 * the value -1 means failure. Where the connect succeeds, a line is sent and its reversed echo
 * compared, which proves that data flows both ways.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "NetTestOwner.h"
#include "NetTestPeers.h"
#include "TestChain.h"

using namespace jux::nettest;

namespace {

// openssl s_server (lines come back reversed) with certificates of a test
// authority that the platform is told to trust, and one of a stranger.
class SecureConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Shared by all tests of the suite and freed in TearDownTestSuite, since the servers read
        // their certificates and write their logs here.
        s_dir = new TempDir();
        TestCa trusted(*s_dir, "trusted");
        TestCa stranger(*s_dir, "stranger");
        // A second trusted root whose intermediate has expired: "honest" is
        // signed by it, "forged" only names it and is signed by another key.
        using Cert = TestChain::Cert;
        TestChain chain(s_dir->Path());
        // The steps are chained with &&, so the first failure skips the rest and leaves s_ready
        // false.
        s_ready = trusted.Ok() && stranger.Ok() && trusted.Issue("localhost", "localhost") &&
                  trusted.Issue("othername", "other.example") && stranger.Issue("untrusted", "localhost") &&
                  chain.Make(Cert{"root", "", "", ""}) && chain.Make(Cert{"rogue", "", "", ""}) &&
                  chain.Make(Cert{"expired-ca", "", "root", "", TestChain::Key::Ec, -30, -1}) &&
                  chain.Make(Cert{"honest", "localhost", "expired-ca", ""}) &&
                  chain.Make(Cert{"forged", "localhost", "expired-ca", "rogue"}) &&
                  chain.Join("trust", {"trusted", "root"});
        // The trust file holds "trusted" and "root" but neither "stranger" nor "rogue", which is
        // why the "untrusted" certificate must be refused.
        setenv("JUX_TLS_CA_FILE", chain.File("trust").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("JUX_TLS_CA_FILE");
        delete s_dir;
    }
    // A fatal failure here keeps the test body from running. Otherwise a test that expects a
    // failed connect could pass merely because there was no server.
    void SetUp() override { ASSERT_TRUE(s_ready) << "cannot make test certificates"; }

    static std::unique_ptr<Process> Serve(const std::string& cert, int port, std::vector<std::string> extra = {})
    {
        std::vector<std::string> argv = {"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                         "-cert", s_dir->File(cert + ".pem"), "-key", s_dir->File(cert + ".key"),
                                         "-quiet", "-rev"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto process = std::make_unique<Process>(argv, s_dir->File(cert + ".log"));
        // The server needs a moment to open its port, and a connect made too early would look like
        // a refused certificate.
        WaitForPort(port);
        return process;
    }

    static ConnectionSettings Secure(int port)
    {
        // Connects by name and not by address, because the name is compared with the one in the
        // certificate.
        ConnectionSettings s = NetTestOwner::To(port, u"localhost");
        s.secureMode = ConnectionSettings::SecureTls;
        return s;
    }

    static inline TempDir* s_dir = nullptr;
    static inline bool s_ready = false;
};

}  // namespace

TEST_F(SecureConnection, RightNameConnectsAndCarriesData)
{
    for (int mode : {ConnectionSettings::SecureSsl, ConnectionSettings::SecureTls}) {
        int port = FreePort();
        auto server = Serve("localhost", port);
        ConnectionSettings s = Secure(port);
        s.secureMode = mode;
        NetTestOwner owner;
        NetEvent connect;
        CNetConnection* c = owner.Connect(s, &connect);
        ASSERT_EQ("Connect", connect.name);
        ASSERT_FALSE(connect.hasValue) << connect.value;
        // Seven bytes are six letters and the newline. The server reverses the letters and keeps
        // the newline last, so seven bytes come back.
        owner.Net().SendData(c, "secret\n", 7);
        ASSERT_TRUE(owner.WaitReceived(7));
        EXPECT_EQ("terces\n", owner.Received());
        owner.Net().DestroyConnection(c);
    }
}

TEST_F(SecureConnection, WrongNameOrUntrustedIssuerFailsTheConnect)
{
    // Each certificate breaks one rule: "othername" has a trusted issuer but names other.example,
    // while "untrusted" names localhost but comes from the stranger.
    for (const char* cert : {"othername", "untrusted"}) {
        int port = FreePort();
        auto server = Serve(cert, port);
        NetTestOwner owner;
        NetEvent connect;
        CNetConnection* c = owner.Connect(Secure(port), &connect);
        ASSERT_EQ("Connect", connect.name) << cert;
        EXPECT_TRUE(connect.hasValue);
        EXPECT_EQ(-1, connect.value);
        // A refused certificate must be reported exactly once.
        EXPECT_EQ(1u, owner.Warnings().size());
        owner.Net().DestroyConnection(c);
    }
}

// An issuer out of its dates must not open the way for a certificate it
// never signed, nor count as a trusted issuer.
TEST_F(SecureConnection, ExpiredIntermediateFailsTheConnect)
{
    // In "honest" only the dates of the issuer are wrong; "forged" also carries a signature made
    // with another key.
    for (const char* cert : {"forged", "honest"}) {
        int port = FreePort();
        // The server sends the intermediate along, so the chain up to the trusted root is complete
        // and the failure cannot be blamed on a missing link.
        auto server = Serve(cert, port, {"-cert_chain", s_dir->File("expired-ca.pem")});
        NetTestOwner owner;
        NetEvent connect;
        CNetConnection* c = owner.Connect(Secure(port), &connect);
        ASSERT_EQ("Connect", connect.name) << cert;
        EXPECT_TRUE(connect.hasValue) << cert;
        EXPECT_EQ(-1, connect.value) << cert;
        owner.Net().DestroyConnection(c);
    }
}

TEST_F(SecureConnection, HandshakeRunsInsideAnHttpTunnel)
{
    int port = FreePort();
    auto server = Serve("localhost", port);
    // Picked while the server already listens on its own port, which keeps the two apart.
    int proxyPort = FreePort();
    s_dir->Write("tp.conf", "Port " + std::to_string(proxyPort) + "\nListen 127.0.0.1\nTimeout 30\n");
    Process proxy({"/usr/bin/tinyproxy", "-d", "-c", s_dir->File("tp.conf")}, s_dir->File("tp.log"));
    ASSERT_TRUE(WaitForPort(proxyPort));
    ConnectionSettings s = Secure(port);
    s.proxyType = ConnectionSettings::ProxyHttp;
    // Only the proxy is reached by this address. The certificate names localhost, so the name
    // check must use the far end of the tunnel and not the proxy.
    s.proxyHost = CJuxString(u"127.0.0.1");
    s.proxyPort = proxyPort;
    NetTestOwner owner;
    NetEvent connect;
    CNetConnection* c = owner.Connect(s, &connect);
    ASSERT_FALSE(connect.hasValue) << connect.value;
    owner.Net().SendData(c, "abc\n", 4);
    ASSERT_TRUE(owner.WaitReceived(4));
    EXPECT_EQ("cba\n", owner.Received());
    owner.Net().DestroyConnection(c);
}
