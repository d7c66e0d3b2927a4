/*
 * Runs the Winsock-style socket calls against peers on the loopback address and checks both
 * results and the codes left in WSAGetLastError. The fixture starts Winsock before each test, and
 * ConnectTo then opens the client socket. In three tests a ScriptedServer plays the other end, and
 * it is built before the client so that its port is known. The resolver test needs no connection
 * and checks a plain code mapping.
 */
#include "NetTestPeers.h"
#include "winsock2.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jux::nettest;

namespace {

// The caller owns the returned socket and must close it. On failure the socket is closed here, so
// a test that reads WSAGetLastError afterwards relies on closesocket keeping the code that connect
// set.
SOCKET ConnectTo(int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

class WinSock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &m_data)); }
    WSADATA m_data{};
};

}  // namespace

TEST_F(WinSock, ConnectRefusedGivesTheDeviceErrorCode)
{
    int port = FreePort();
    EXPECT_EQ(INVALID_SOCKET, ConnectTo(port));
    EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
}

TEST_F(WinSock, SendRecvAndPendingCount)
{
    ScriptedServer echo(EchoScript());
    SOCKET s = ConnectTo(echo.Port());
    ASSERT_NE(INVALID_SOCKET, s);
    ASSERT_EQ(5, send(s, "hello", 5, 0));
    char buffer[16] = {};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait{2, 0};
    ASSERT_EQ(1, select(s + 1, &readable, nullptr, nullptr, &wait));
    // select reports readiness as soon as some data is there. The pause gives the rest of the five
    // bytes time to arrive before FIONREAD counts them.
    usleep(20000);
    ULONG pending = 0;
    ASSERT_EQ(0, ioctlsocket(s, FIONREAD, &pending));
    EXPECT_EQ(5u, pending);
    ASSERT_EQ(5, recv(s, buffer, sizeof(buffer), 0));
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(SOCKET_ERROR, recv(s, nullptr, 4, 0));
    EXPECT_EQ(WSAEFAULT, WSAGetLastError());
    closesocket(s);
}

TEST_F(WinSock, SendToAClosedPeerFailsWithoutASignal)
{
    ScriptedServer closer([](int) {});
    SOCKET s = ConnectTo(closer.Port());
    ASSERT_NE(INVALID_SOCKET, s);
    usleep(100000);
    std::string block(65536, 'x');
    int result = 0;
    // The first sends after the peer has gone can still succeed, because the data goes into local
    // buffers before the reset is noticed. The loop therefore offers up to 50 blocks of 65536
    // bytes and stops at the first error.
    for (int i = 0; i < 50 && result != SOCKET_ERROR; ++i) {
        result = send(s, block.data(), static_cast<int>(block.size()), 0);
    }
    EXPECT_EQ(SOCKET_ERROR, result);
    int error = WSAGetLastError();
    EXPECT_TRUE(error == WSAECONNRESET || error == WSAECONNABORTED) << error;
    closesocket(s);
}

TEST_F(WinSock, KeepAliveValuesReachTheSocket)
{
    ScriptedServer echo(EchoScript());
    SOCKET s = ConnectTo(echo.Port());
    ASSERT_NE(INVALID_SOCKET, s);
    // Times are given in milliseconds but the TCP options read back seconds: 120000 becomes 120
    // and 10000 becomes 10.
    tcp_keepalive values{1, 120000, 10000};
    DWORD returned = 0;
    ASSERT_EQ(0, WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof(values), nullptr, 0, &returned, nullptr, nullptr));
    int on = 0, idle = 0, interval = 0;
    int len = sizeof(int);
    getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &len);
    getsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, reinterpret_cast<char*>(&idle), &len);
    getsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, reinterpret_cast<char*>(&interval), &len);
    EXPECT_EQ(1, on);
    EXPECT_EQ(120, idle);
    EXPECT_EQ(10, interval);
    // Secure-socket codes on a plain socket are refused.
    EXPECT_EQ(SOCKET_ERROR, WSAIoctl(s, 0x0873000Du, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr));
    closesocket(s);
}

TEST_F(WinSock, ResolverErrorsMapToDeviceCodes)
{
    EXPECT_EQ(0, WSAErrorFromAddrInfo(0));
    EXPECT_EQ(WSAHOST_NOT_FOUND, WSAErrorFromAddrInfo(EAI_NONAME));
    EXPECT_EQ(WSATRY_AGAIN, WSAErrorFromAddrInfo(EAI_AGAIN));
    EXPECT_EQ(WSANO_RECOVERY, WSAErrorFromAddrInfo(EAI_FAIL));
}
