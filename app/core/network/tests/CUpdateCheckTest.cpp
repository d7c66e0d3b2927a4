/*
 * Runs CUpdateCheck against local servers and checks when a check is due, what is sent, which
 * answers count and which servers are refused. The fixture gives the checker a settings store, a
 * clock read from m_now and a callback that records announced builds. A test points the "Update
 * server" setting at a local port, runs a check, and then looks at the returned build, the stored
 * "VerCheckTime" and the recorded announcements. The time zone and the CA file are set through the
 * environment, so they must be in place before dates are computed or a server is contacted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CUpdateCheck.h"
#include "NetTestPeers.h"
#include "ServiceGuids.h"
#include "TlsHttpServer.h"

using namespace jux::nettest;

namespace {

// Local time of a zone three hours east of UTC, so local and UTC days differ.
time_t Local(int year, int month, int day, int hour, int minute)
{
    // mktime counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. It
    // reads the zone from TZ, so call this only after SetUp has run tzset.
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime decide itself whether daylight saving time applies.
    t.tm_isdst = -1;
    return mktime(&t);
}

// The update server's certificates: "server" for localhost from the trusted
// test CA; "elsewhere" from it for another name; "stranger" from a CA nobody
// trusts.
struct UpdateCertificates {
    TempDir dir;
    TestCa trusted{dir, "trusted"};
    TestCa untrusted{dir, "untrusted"};
    // Members are initialised in order of declaration, so the directory and both CAs exist before
    // certificates are issued. The chain stops at the first failure, and tests that need TLS
    // assert ok first.
    bool ok = trusted.Ok() && untrusted.Ok() && trusted.Issue("server", "localhost") &&
              trusted.Issue("elsewhere", "other.test") && untrusted.Issue("stranger", "localhost");
};

UpdateCertificates& Certificates()
{
    // Built on first use and shared by the whole run, so the certificates are issued once. It is
    // never deleted, so no destructor runs at exit.
    static UpdateCertificates* certificates = new UpdateCertificates;
    return *certificates;
}

class UpdateCheck : public ::testing::Test {
protected:
    // Makes the test CA the trust anchor for the suite; without it the "server" certificate would
    // be refused like the "stranger" one.
    static void SetUpTestSuite() { setenv("JUX_TLS_CA_FILE", Certificates().trusted.CertFile().c_str(), 1); }
    static void TearDownTestSuite() { unsetenv("JUX_TLS_CA_FILE"); }

    // An HTTPS update server answering body with the named certificate.
    static std::unique_ptr<TlsHttpServer> Server(const std::string& cert, const char* body)
    {
        const TempDir& dir = Certificates().dir;
        return std::make_unique<TlsHttpServer>(dir.File(cert + ".pem"), dir.File(cert + ".key"), body ? body : "");
    }

    void SetUp() override
    {
        // POSIX zone strings count westwards, so "-3" means three hours ahead of UTC.
        setenv("TZ", "JUX-3", 1);
        tzset();
        // The lambda reads m_now at each call, so a test moves the clock just by assigning to it.
        m_check.SetClock([this] { return m_now; });
        // Must follow tzset. One minute past midnight here is still 21:01 UTC on the 16th, which
        // tells a local-day comparison from a UTC one.
        m_now = Local(2026, 12, 17, 0, 1);
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }

    void SetServer(int port, const std::string& host = "localhost")
    {
        std::string text = host + ":" + std::to_string(port);
        m_store.WriteString(CoreGuid, CJuxString(u"Update server"), CJuxString(text.c_str(), 65001));
    }

    void SetLastCheck(time_t when)
    {
        int seconds = static_cast<int>(when);
        m_store.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds);
    }

    bool HasLastCheck()
    {
        // Tells whether the value exists at all; a stored 0 also counts as present.
        int seconds = 0;
        return m_store.ReadDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds);
    }

    TempDir m_dir;
    Services::CServicesManager m_services;
    // Depends on m_dir and m_services, which must stay declared above it.
    CSettingsManager m_store{m_services, CJuxString(m_dir.File("settings.jux").c_str(), 65001)};
    std::vector<int> m_announced;
    CUpdateCheck m_check{m_services, [this](int build) { m_announced.push_back(build); }};
    time_t m_now = 0;
};

}  // namespace

TEST_F(UpdateCheck, AtMostOncePerLocalDay)
{
    EXPECT_TRUE(m_check.IsUpdateCheckDue()) << "never checked";
    // Two minutes before m_now but on the previous local day, so a check is due. In UTC both times
    // fall on the 16th, and a UTC comparison would say no.
    SetLastCheck(Local(2026, 12, 16, 23, 59));
    EXPECT_TRUE(m_check.IsUpdateCheckDue());
    SetLastCheck(Local(2026, 12, 17, 0, 1));
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
    // Almost 24 hours after the last check, yet the same local day. The UTC date has changed from
    // the 16th to the 17th, which must not matter.
    m_now = Local(2026, 12, 17, 23, 59);
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
    // Local midnight alone makes the check due again, although it is still 21:00 on the 17th in
    // UTC.
    m_now = Local(2026, 12, 18, 0, 0);
    EXPECT_TRUE(m_check.IsUpdateCheckDue());
}

TEST_F(UpdateCheck, AnswersOfTheServer)
{
    // The running build is 2041, so 2042 is stored and announced, while 2041 is a valid answer
    // that stores the time but announces nothing. Text that is not a number gives 0 and leaves the
    // stored time alone.
    struct Case {
        const char* body;
        int latest;
        bool stored;
        std::vector<int> announced;
    } cases[] = {
        {"2042\n", 2042, true, {2042}},
        {"2041", 2041, true, {}},
        {"<html>junk</html>", 0, false, {}},
        {"", 0, false, {}},
    };
    ASSERT_TRUE(Certificates().ok);
    for (const Case& c : cases) {
        auto server = Server("server", c.body);
        SetServer(server->Port());
        // Clears the time left by the previous case; a case that stores nothing must then still
        // read 0.
        int zero = 0;
        m_store.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &zero);
        m_announced.clear();
        // Called directly rather than through StartUpdateCheck, so the result is there on return
        // and no Wait is needed.
        EXPECT_EQ(c.latest, m_check.UpdateCheckThread()) << (c.body ? c.body : "(no answer)");
        EXPECT_EQ(c.stored ? static_cast<int>(m_now) : 0, m_check.ReadLastUpdateCheck());
        EXPECT_EQ(c.announced, m_announced);
    }
}

TEST_F(UpdateCheck, RequestPathAndHeader)
{
    ASSERT_TRUE(Certificates().ok);
    auto server = Server("server", "2041");
    SetServer(server->Port());
    EXPECT_EQ(2041, m_check.QueryLatestBuild());
    std::string request = server->LastRequest();
    // Position 0 means that the request starts with this line.
    EXPECT_EQ(0u, request.find("GET /newpda_ppc.php HTTP/1.1\r\n")) << request;
    // The program's name and build, nothing about the system.
    EXPECT_NE(std::string::npos, request.find("User-Agent: Mozilla/4.0 (compatible; juxpdappc2041)\r\n")) << request;
    EXPECT_EQ(std::string::npos, request.find("Windows CE")) << request;
}

// Anyone on the way could fake the "new version" answer of a server that is
// not checked: plain HTTP, an unknown CA and another name are all refused.
TEST_F(UpdateCheck, OnlyAVerifiedHttpsServerIsBelieved)
{
    ASSERT_TRUE(Certificates().ok);
    // A plain server answers whatever it is sent with a newer build.
    Captured seen;
    // Keeps the first bytes it receives and then sends a well-formed answer in clear. A client
    // that accepted it would announce 2042.
    ScriptedServer plain([&seen](int fd) {
        char buffer[512];
        ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        seen.Set(got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string());
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n2042");
    });
    SetServer(plain.Port());
    EXPECT_EQ(0, m_check.UpdateCheckThread());
    EXPECT_EQ(std::string::npos, seen.Get().find("GET /")) << "no request in clear";
    m_store.WriteString(CoreGuid, CJuxString(u"Update server"),
                        CJuxString(("http://localhost:" + std::to_string(plain.Port())).c_str(), 65001));
    EXPECT_EQ(0, m_check.UpdateCheckThread());

    // Each certificate has one defect: "stranger" has the right name but an unknown CA,
    // "elsewhere" the trusted CA but another name.
    for (const char* cert : {"stranger", "elsewhere"}) {
        auto server = Server(cert, "2042");
        SetServer(server->Port());
        EXPECT_EQ(0, m_check.UpdateCheckThread()) << cert;
        EXPECT_EQ(0, server->Answered()) << cert;
    }
    EXPECT_TRUE(m_announced.empty());
    // A refused server must not leave a check time, or the rest of the day would pass without
    // another try.
    EXPECT_FALSE(HasLastCheck());

    auto server = Server("server", "2042");
    m_store.WriteString(CoreGuid, CJuxString(u"Update server"),
                        CJuxString(("https://localhost:" + std::to_string(server->Port())).c_str(), 65001));
    EXPECT_EQ(2042, m_check.UpdateCheckThread());
    EXPECT_EQ(std::vector<int>{2042}, m_announced);
}

TEST_F(UpdateCheck, UnreachableServerRetriesOneAtATime)
{
    EXPECT_EQ(0, m_check.QueryLatestBuild()) << "no server set: no request";
    // The port has no listener, so each attempt fails to connect.
    SetServer(FreePort());
    for (int i = 0; i < 3; ++i) {
        m_check.StartUpdateCheck();
        // Waiting lets each attempt end before the next start, which would otherwise be ignored.
        // All three must leave the check due.
        m_check.Wait();
        EXPECT_FALSE(HasLastCheck() && m_check.ReadLastUpdateCheck() != 0);
        EXPECT_TRUE(m_check.IsUpdateCheckDue());
    }
    // A slow answer: starts while it runs are ignored.
    ASSERT_TRUE(Certificates().ok);
    const TempDir& dir = Certificates().dir;
    TlsHttpServer server(dir.File("server.pem"), dir.File("server.key"), "2050", 300);
    SetServer(server.Port());
    // The starts are 20 ms apart and fall within one slow answer, so the server must count one
    // request and the build must be announced once.
    for (int i = 0; i < 3; ++i) {
        m_check.StartUpdateCheck();
        usleep(20000);
    }
    m_check.Wait();
    EXPECT_EQ(1, server.Answered());
    EXPECT_EQ(std::vector<int>{2050}, m_announced);
    // The successful answer stored the time, so no further check is due on this day.
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
}
