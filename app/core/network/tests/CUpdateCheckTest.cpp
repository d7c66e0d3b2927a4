#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CUpdateCheck.h"
#include "NetTestPeers.h"
#include "ServiceGuids.h"

using namespace jux::nettest;

namespace {

// Local time of a zone three hours east of UTC, so local and UTC days differ.
time_t Local(int year, int month, int day, int hour, int minute)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return mktime(&t);
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "JUX-3", 1);
        tzset();
        m_check.SetClock([this] { return m_now; });
        m_now = Local(2026, 12, 17, 0, 1);
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }

    void SetServer(int port)
    {
        std::string text = "127.0.0.1:" + std::to_string(port);
        m_store.WriteString(CoreGuid, CJuxString(u"Update server"), CJuxString(text.c_str(), 65001));
    }

    void SetLastCheck(time_t when)
    {
        int seconds = static_cast<int>(when);
        m_store.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds);
    }

    bool HasLastCheck()
    {
        int seconds = 0;
        return m_store.ReadDword(CoreGuid, CJuxString(u"VerCheckTime"), &seconds);
    }

    TempDir m_dir;
    Services::CServicesManager m_services;
    CSettingsManager m_store{m_services, CJuxString(m_dir.File("settings.jux").c_str(), 65001)};
    std::vector<int> m_announced;
    CUpdateCheck m_check{m_services, [this](int build) { m_announced.push_back(build); }};
    time_t m_now = 0;
};

}  // namespace

TEST_F(UpdateCheck, AtMostOncePerLocalDay)
{
    EXPECT_TRUE(m_check.IsUpdateCheckDue()) << "never checked";
    SetLastCheck(Local(2026, 12, 16, 23, 59));
    EXPECT_TRUE(m_check.IsUpdateCheckDue());
    SetLastCheck(Local(2026, 12, 17, 0, 1));
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
    m_now = Local(2026, 12, 17, 23, 59);
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
    m_now = Local(2026, 12, 18, 0, 0);
    EXPECT_TRUE(m_check.IsUpdateCheckDue());
}

TEST_F(UpdateCheck, AnswersOfTheServer)
{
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
        {nullptr, 0, false, {}},
    };
    for (const Case& c : cases) {
        HttpServer server(c.body);
        SetServer(server.Port());
        int zero = 0;
        m_store.WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &zero);
        m_announced.clear();
        EXPECT_EQ(c.latest, m_check.UpdateCheckThread()) << (c.body ? c.body : "(no answer)");
        EXPECT_EQ(c.stored ? static_cast<int>(m_now) : 0, m_check.ReadLastUpdateCheck());
        EXPECT_EQ(c.announced, m_announced);
    }
}

TEST_F(UpdateCheck, RequestPathAndHeader)
{
    HttpServer server("2041");
    SetServer(server.Port());
    EXPECT_EQ(2041, m_check.QueryLatestBuild());
    std::string request = server.LastRequest();
    EXPECT_EQ(0u, request.find("GET /newpda_ppc.php HTTP/1.1\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("User-Agent: Mozilla/4.0 (compatible; juxpdappc2041; Windows CE "));
    EXPECT_EQ("User-Agent: Mozilla/4.0 (compatible; juxpdappc2041; Windows CE 5.2)", CUpdateCheck::UserAgentHeader(5, 2));
}

TEST_F(UpdateCheck, UnreachableServerRetriesOneAtATime)
{
    EXPECT_EQ(0, m_check.QueryLatestBuild()) << "no server set: no request";
    SetServer(FreePort());
    for (int i = 0; i < 3; ++i) {
        m_check.StartUpdateCheck();
        m_check.Wait();
        EXPECT_FALSE(HasLastCheck() && m_check.ReadLastUpdateCheck() != 0);
        EXPECT_TRUE(m_check.IsUpdateCheckDue());
    }
    // A slow answer: starts while it runs are ignored.
    ScriptedServer server([](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        usleep(300000);
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n2050");
    });
    SetServer(server.Port());
    for (int i = 0; i < 3; ++i) {
        m_check.StartUpdateCheck();
        usleep(20000);
    }
    m_check.Wait();
    EXPECT_EQ(1, server.Accepted());
    EXPECT_EQ(std::vector<int>{2050}, m_announced);
    EXPECT_FALSE(m_check.IsUpdateCheckDue());
}
