/*
 * Compares what CProxyHandshake builds and parses with fixed expected values, without opening a
 * connection. The request tests build the bytes first without a login and then with one, so the
 * second comparison shows what authentication adds. The other two tests feed tables of good and
 * bad input to the status parser and the host name check.
 */
#include <gtest/gtest.h>

#include "CProxyHandshake.h"

namespace {

ConnectionSettings Destination(const char16_t* host, int port)
{
    ConnectionSettings s;
    s.host = CJuxString(host);
    s.port = port;
    return s;
}

}  // namespace

TEST(ProxyHandshake, HttpRequestText)
{
    ConnectionSettings s = Destination(u"login.example.org", 5190);
    EXPECT_EQ("CONNECT login.example.org:5190 HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-agent: Mozilla/4.0\r\n\r\n",
              CProxyHandshake::HttpRequest(s));
    s.proxyAuthentication = 1;
    s.proxyLogin = CJuxString(u"alice");
    s.proxyPassword = CJuxString(u"s3cret");
    // The login and password, joined by a colon and base64-encoded, add one header before the
    // blank line that ends the request.
    EXPECT_EQ("CONNECT login.example.org:5190 HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-agent: Mozilla/4.0\r\n"
              "Proxy-Authorization: basic YWxpY2U6czNjcmV0\r\n\r\n",
              CProxyHandshake::HttpRequest(s));
}

TEST(ProxyHandshake, HttpStatusOfTheFirstLine)
{
    // Input without a usable three-digit status gives -1: no text, no status field, a non-digit,
    // or a number too big for an int.
    struct Case {
        const char* reply;
        int status;
    } cases[] = {
        {"HTTP/1.0 200 Connection established\r\n\r\n", 200},
        {"HTTP/1.1 407 Proxy Authentication Required\r\n", 407},
        {"HTTP/1.1 200\r\n\r\n", 200},
        {"", -1},
        {"garbage", -1},
        {"HTTP/1.0 2x0 OK\r\n", -1},
        {"HTTP/1.0 99999999999 OK\r\n", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, CProxyHandshake::HttpStatus(c.reply)) << c.reply;
    }
}

TEST(ProxyHandshake, Socks4RequestBytes)
{
    sockaddr_in destination;
    ASSERT_EQ(0, CProxyHandshake::ResolveIPv4(CJuxString(u"10.1.2.3"), 5190, destination));
    ConnectionSettings s = Destination(u"10.1.2.3", 5190);
    // Port 5190 is 0x1446 and goes high byte first. The explicit length 9 keeps the final zero,
    // which ends an empty user name.
    EXPECT_EQ(std::string("\x04\x01\x14\x46\x0a\x01\x02\x03\x00", 9), CProxyHandshake::Socks4Request(destination, s));
    s.proxyAuthentication = 1;
    s.proxyLogin = CJuxString(u"bob");
    // The literal is split because "\x03b" would be read as one longer hex escape.
    EXPECT_EQ(std::string("\x04\x01\x14\x46\x0a\x01\x02\x03" "bob\x00", 12),
              CProxyHandshake::Socks4Request(destination, s));
}

TEST(ProxyHandshake, HostNamesThatWouldChangeARequestAreRefused)
{
    for (const char16_t* bad : {u"", u"a b", u"host\r\nX-Injected: 1", u"tab\there", u"nul\x01"}) {
        EXPECT_FALSE(CProxyHandshake::IsValidHostName(CJuxString(bad)));
    }
    // The last name is Cyrillic, so letters outside ASCII must pass.
    for (const char16_t* good : {u"login.example.org", u"10.0.0.1", u"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"}) {
        EXPECT_TRUE(CProxyHandshake::IsValidHostName(CJuxString(good)));
    }
}
