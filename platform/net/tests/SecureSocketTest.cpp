/*
 * Tests the secure-socket options of the Winsock-style layer against real openssl servers. The
 * fixture makes the certificates once for the suite and points JUX_TLS_CA_FILE at the accepted
 * roots. A test starts a TlsPeer with one of these certificates, calls Open to set the options and
 * connect, and then calls Handshake, whose result shows whether the peer was accepted. Where a
 * validation hook is installed, a HookRecord carries the wanted verdict in and the observed chain
 * length and flags out.
 */
#include "NetTestPeers.h"
#include "TestChain.h"
#include "sslsock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace jux::nettest;

namespace {

// openssl s_server in line-reversing mode, with a certificate of the test CA.
struct TlsPeer {
    // Chosen before the constructor body runs, because the server's command line needs it.
    int port = FreePort();
    std::unique_ptr<Process> process;

    TlsPeer(const TempDir& dir, const std::string& prefix, std::vector<std::string> extra = {})
    {
        std::vector<std::string> argv = {"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                         "-cert", dir.File(prefix + ".pem"), "-key", dir.File(prefix + ".key"),
                                         "-quiet", "-rev"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process = std::make_unique<Process>(argv, dir.File(prefix + ".log"));
        // The server needs time to start listening; without this wait the connect in Open could be
        // refused.
        WaitForPort(port);
    }
};

struct HookRecord {
    int calls = 0;
    DWORD chainLength = 0;
    DWORD flags = 0;
    int verdict = SSL_ERR_OKAY;
};

// The context is the HookRecord given to Open, so the record must live until the handshake is
// over. A missing or empty first certificate yields an error whatever the verdict, so a test
// expecting success also proves that a certificate was passed.
int RecordingHook(DWORD type, LPVOID context, DWORD chainLength, const SSL_CERT_BLOB* chain, DWORD flags)
{
    auto* record = static_cast<HookRecord*>(context);
    ++record->calls;
    record->chainLength = chainLength;
    record->flags = flags;
    return chainLength > 0 && chain[0].cbSize > 0 ? record->verdict : SSL_ERR_BAD_DATA;
}

class SecureSocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        s_dir = new TempDir();
        s_ca = new TestCa(*s_dir, "trusted");
        s_other = new TestCa(*s_dir, "untrusted");
        // The order counts: issuing needs the authorities' files, and MakeChains joins
        // trusted.pem, which s_ca wrote. The && chain stops at the first failure, and SetUp then
        // fails the tests with a clear message.
        s_ready = s_ca->Ok() && s_other->Ok() && s_ca->Issue("good", "jux.test") &&
                  s_other->Issue("stranger", "jux.test") && MakeChains();
        // The trust file holds "trusted" and "root" but neither "untrusted" nor "rogue", which
        // makes the certificates of those two the negative cases.
        setenv("JUX_TLS_CA_FILE", TestChain(s_dir->Path()).File("trust").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("JUX_TLS_CA_FILE");
        // The authorities refer to the folder, so they go before it.
        delete s_other;
        delete s_ca;
        delete s_dir;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << "cannot make test certificates"; }

    // A second trusted root with an expired intermediate under it; "honest"
    // is signed by that intermediate, "forged" only names it as its issuer
    // and is signed by an unrelated key. "rsa" is an RSA server certificate.
    static bool MakeChains()
    {
        using Spec = TestChain::Spec;
        TestChain chain(s_dir->Path());
        // An issuer must be made before what it signs, since Make reads the issuer's certificate
        // and the signing key back from their files. "expired-ca" is valid from 30 days ago until
        // yesterday, while "honest" and "forged" have current dates, so the intermediate is the
        // one certificate out of date.
        return chain.Make(Spec{"root", "", "", ""}) && chain.Make(Spec{"rogue", "", "", ""}) &&
               chain.Make(Spec{"expired-ca", "", "root", "", TestChain::Key::Ec, -30, -1}) &&
               chain.Make(Spec{"honest", "jux.test", "expired-ca", ""}) &&
               chain.Make(Spec{"forged", "jux.test", "expired-ca", "rogue"}) &&
               chain.Make(Spec{"rsa", "jux.test", "root", "", TestChain::Key::Rsa}) &&
               chain.Join("trust", {"trusted", "root"});
    }

    // A secure socket connected to the peer, handshake deferred.
    static SOCKET Open(int port, const char* peerName, HookRecord* hook)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        DWORD secure = SO_SEC_SSL;
        EXPECT_EQ(0, setsockopt(s, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&secure), sizeof(secure)));
        // Deferring separates the two outcomes: connect must succeed even for a peer whose
        // certificate is bad, and the refusal then shows in Handshake.
        DWORD flags = SSL_FLAG_DEFER_HANDSHAKE;
        DWORD returned = 0;
        EXPECT_EQ(0, WSAIoctl(s, SO_SSL_SET_FLAGS, &flags, sizeof(flags), nullptr, 0, &returned, nullptr, nullptr));
        // The length includes the terminating zero.
        WSAIoctl(s, SO_SSL_SET_PEERNAME, const_cast<char*>(peerName), static_cast<DWORD>(strlen(peerName) + 1),
                 nullptr, 0, &returned, nullptr, nullptr);
        if (hook != nullptr) {
            SSLVALIDATECERTHOOK h{&RecordingHook, hook};
            EXPECT_EQ(0, WSAIoctl(s, SO_SSL_SET_VALIDATE_CERT_HOOK, &h, sizeof(h), nullptr, 0, &returned, nullptr,
                                  nullptr));
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = inet_addr("127.0.0.1");
        EXPECT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
        return s;
    }

    static int Handshake(SOCKET s)
    {
        DWORD returned = 0;
        return WSAIoctl(s, SO_SSL_PERFORM_HANDSHAKE, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr);
    }

    static TempDir* s_dir;
    static TestCa* s_ca;
    static TestCa* s_other;
    static bool s_ready;
};

TempDir* SecureSocketTest::s_dir = nullptr;
TestCa* SecureSocketTest::s_ca = nullptr;
TestCa* SecureSocketTest::s_other = nullptr;
bool SecureSocketTest::s_ready = false;

}  // namespace

TEST_F(SecureSocketTest, TrustedCertificateCarriesDataBothWays)
{
    TlsPeer peer(*s_dir, "good");
    SOCKET s = Open(peer.port, "jux.test", nullptr);
    ASSERT_EQ(0, Handshake(s));
    // The server reverses a line at a time, so the newline is needed to get a reply.
    ASSERT_EQ(6, send(s, "hello\n", 6, 0));
    std::string reply;
    char buffer[64];
    // TCP may deliver the reply in pieces, so the parts are gathered until the newline arrives.
    while (reply.find('\n') == std::string::npos) {
        int got = recv(s, buffer, sizeof(buffer), 0);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            continue;  // a session ticket, no application bytes yet
        }
        ASSERT_GT(got, 0);
        reply.append(buffer, static_cast<size_t>(got));
    }
    EXPECT_EQ("olleh\n", reply);
    closesocket(s);
}

TEST_F(SecureSocketTest, WithoutHookTheNameAndIssuerAreChecked)
{
    struct Case {
        const char* peerCert;
        const char* peerName;
    } cases[] = {{"good", "other.test"}, {"stranger", "jux.test"}};
    // Each case breaks one thing. The first has a trusted issuer but a certificate for jux.test
    // when other.test is asked for; the second has the right name from an issuer outside the trust
    // file.
    for (const Case& c : cases) {
        TlsPeer peer(*s_dir, c.peerCert);
        SOCKET s = Open(peer.port, c.peerName, nullptr);
        EXPECT_EQ(SOCKET_ERROR, Handshake(s)) << c.peerCert << " " << c.peerName;
        // After a refused handshake the socket must not carry data either.
        EXPECT_EQ(SOCKET_ERROR, send(s, "x", 1, 0));
        closesocket(s);
    }
}

TEST_F(SecureSocketTest, HookSeesTheChainAndDecides)
{
    struct Case {
        const char* peerCert;
        int verdict;
        DWORD flags;
        int result;
    } cases[] = {
        {"good", SSL_ERR_OKAY, 0, 0},
        {"good", SSL_ERR_CERT_UNKNOWN, 0, SOCKET_ERROR},
        {"stranger", SSL_ERR_OKAY, SSL_CERT_FLAG_ISSUER_UNKNOWN, 0},
    };
    // The hook is called once even for a good certificate, and its verdict wins both ways: it can
    // refuse a trusted chain and accept an unknown issuer. The flags tell it what the built-in
    // check found, 0 for "good".
    for (const Case& c : cases) {
        TlsPeer peer(*s_dir, c.peerCert);
        HookRecord hook;
        hook.verdict = c.verdict;
        SOCKET s = Open(peer.port, "jux.test", &hook);
        EXPECT_EQ(c.result, Handshake(s)) << c.peerCert;
        EXPECT_EQ(1, hook.calls);
        EXPECT_GE(hook.chainLength, 1u);
        EXPECT_EQ(c.flags, hook.flags) << c.peerCert;
        closesocket(s);
    }
}

TEST_F(SecureSocketTest, OldProtocolsAreNotOffered)
{
    // Security level 0 makes the server itself willing to speak TLS 1.1, so the failure comes from
    // the client not offering it.
    TlsPeer peer(*s_dir, "good", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
    SOCKET s = Open(peer.port, "jux.test", nullptr);
    EXPECT_EQ(SOCKET_ERROR, Handshake(s));
    closesocket(s);
    // An empty protocol set is refused when it is set, without waiting for a handshake.
    DWORD none = 0, returned = 0;
    SOCKET t = Open(peer.port, "jux.test", nullptr);
    EXPECT_EQ(SOCKET_ERROR, WSAIoctl(t, SO_SSL_SET_PROTOCOLS, &none, sizeof(none), nullptr, 0, &returned, nullptr,
                                     nullptr));
    closesocket(t);
}

TEST_F(SecureSocketTest, ExpiredIntermediateStillHasEverySignatureChecked)
{
    std::string intermediate = TestChain(s_dir->Path()).File("expired-ca");
    struct Case {
        const char* peerCert;
        bool withHook;
        int result;
        int hookCalls;
    } cases[] = {
        {"forged", true, SOCKET_ERROR, 0},
        {"forged", false, SOCKET_ERROR, 0},
        {"honest", true, 0, 1},  // only dates are wrong: the hook decides, seeing an untrusted issuer
        {"honest", false, SOCKET_ERROR, 0},
    };
    // "forged" must fail before the hook is asked, hence 0 calls: the date problem in the
    // intermediate must not hide a wrong signature below it. "honest" has correct signatures, so
    // the hook may accept it, but without a hook the expired date is enough to refuse.
    for (const Case& c : cases) {
        TlsPeer peer(*s_dir, c.peerCert, {"-cert_chain", intermediate});
        HookRecord hook;
        SOCKET s = Open(peer.port, "jux.test", c.withHook ? &hook : nullptr);
        EXPECT_EQ(c.result, Handshake(s)) << c.peerCert << " hook " << c.withHook;
        EXPECT_EQ(c.hookCalls, hook.calls) << c.peerCert;
        if (hook.calls > 0) {
            // The two are the server's certificate and the intermediate sent through -cert_chain.
            EXPECT_EQ(2u, hook.chainLength);
            EXPECT_EQ(static_cast<DWORD>(SSL_CERT_FLAG_ISSUER_UNKNOWN), hook.flags);
        }
        closesocket(s);
    }
}

TEST_F(SecureSocketTest, Tls12OffersOnlyForwardSecretAeadSuites)
{
    struct Case {
        std::vector<std::string> server;
        int result;
    } cases[] = {
        {{"-no_tls1_3"}, 0},
        {{"-no_tls1_3", "-cipher", "AES128-SHA"}, SOCKET_ERROR},
        {{"-no_tls1_3", "-cipher", "AES128-GCM-SHA256"}, SOCKET_ERROR},
        {{"-no_tls1_3", "-cipher", "ECDHE-RSA-AES128-SHA"}, SOCKET_ERROR},
    };
    // TLS 1.3 is switched off because its own suites would otherwise be chosen and hide the
    // result. The RSA certificate lets the server really use the listed suites. AES128-SHA has
    // neither property, AES128-GCM-SHA256 is AEAD without forward secrecy, and
    // ECDHE-RSA-AES128-SHA is forward secret but not AEAD.
    for (const Case& c : cases) {
        TlsPeer peer(*s_dir, "rsa", c.server);
        SOCKET s = Open(peer.port, "jux.test", nullptr);
        EXPECT_EQ(c.result, Handshake(s)) << c.server.back();
        closesocket(s);
    }
}
