/*
 * Checks the WinInet-style calls against the small local HTTP server. Get runs the whole chain of
 * session, connection, request and read, and turns a failure into a fixed text so that the tests
 * can compare plain strings. The last test passes handles to calls that must refuse them.
 */
#include "NetTestPeers.h"
#include "wininet.h"

#include <gtest/gtest.h>

#include <string>

using namespace jux::nettest;

namespace {

// GET /path on 127.0.0.1:port the way the update check does; the body read,
// or "<failed>".
std::string Get(int port, const char16_t* headers)
{
    std::string body = "<failed>";
    HINTERNET session = InternetOpen(u"Test agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                           INTERNET_SERVICE_HTTP, 0, 1234);
    HINTERNET request = HttpOpenRequest(connection, u"GET", u"/check.php", nullptr, nullptr, nullptr,
                                        INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE, 4321);
    DWORD available = 0;
    // A header length of -1 means that the text is zero-terminated and the call measures it.
    if (request != nullptr && HttpSendRequest(request, headers, static_cast<DWORD>(-1), nullptr, 0) &&
        InternetQueryDataAvailable(request, &available, 0, 0)) {
        // One read of the available amount is enough for these tiny bodies; the string is then cut
        // to what was really read.
        body.assign(available, '\0');
        DWORD read = 0;
        InternetReadFile(request, body.data(), available, &read);
        body.resize(read);
    }
    // Closed from the innermost handle outwards, also after a failure.
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return body;
}

}  // namespace

TEST(WinInet, GetReadsTheBodyAndSendsTheHeaders)
{
    HttpServer server("2042\n");
    EXPECT_EQ("2042\n", Get(server.Port(), u"User-Agent: Test/1.0 (x)\r\n"));
    std::string request = server.LastRequest();
    // Position 0 proves that this is the request line and not text found further on.
    EXPECT_EQ(0u, request.find("GET /check.php HTTP/1.1\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("User-Agent: Test/1.0 (x)\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("Pragma: no-cache\r\n")) << request;
}

TEST(WinInet, FailuresAreReported)
{
    // FreePort has closed its socket again, so nothing should be listening there.
    int closedPort = FreePort();
    EXPECT_EQ("<failed>", Get(closedPort, nullptr));
    HttpServer silent(nullptr);
    EXPECT_EQ("<failed>", Get(silent.Port(), nullptr));
    // An empty answer is a success and must give "", unlike the silent server, which closes
    // without any reply.
    HttpServer empty("");
    EXPECT_EQ("", Get(empty.Port(), nullptr));
}

TEST(WinInet, HandlesOfTheWrongKindAreRefused)
{
    HINTERNET session = InternetOpen(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
    // A session stands here where a connection is needed.
    EXPECT_EQ(nullptr, HttpOpenRequest(session, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(nullptr, InternetConnect(session, u"bad host/x", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    EXPECT_FALSE(HttpSendRequest(session, nullptr, 0, nullptr, 0));
    DWORD n = 0;
    EXPECT_FALSE(InternetQueryDataAvailable(session, &n, 0, 0));
    EXPECT_TRUE(InternetCloseHandle(session));
    // The first close ends the handle, so a second one must report failure.
    EXPECT_FALSE(InternetCloseHandle(session));
}
