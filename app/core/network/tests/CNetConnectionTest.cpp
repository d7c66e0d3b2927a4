/*
 * Exercises CNetworkManager and its connections over real sockets, with scripted servers as the
 * peers. NetTestOwner plays the owner: it supplies the queue, opens connections, and collects the
 * events, received bytes and warnings that the tests wait for or count. Some checks that an event
 * does not come sleep first, since absence shows only with time. A Close without a value follows
 * the owner's own close; one with a value carries 0 for a close by the peer, or the status that
 * ended the connection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "CNetWorker.h"
#include "connmgr.h"
#include "NetTestOwner.h"
#include "NetTestPeers.h"

using namespace jux::nettest;
using Clock = std::chrono::steady_clock;

namespace {

// The term i / 251 keeps the bytes from repeating every 256 positions, as i * 7 alone would: byte
// 0 is 0, but byte 256 is 1792 + 1, which gives 1. A block that is lost or out of place therefore
// shows up in the comparison.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

}  // namespace

TEST(NetConnection, UnknownConnectionsAreRefused)
{
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    CNetConnection* destroyed = net.CreateConnection(owner.Queue());
    ASSERT_EQ(0, net.DestroyConnection(destroyed));
    // This was never a connection at all. The test can pass it because the manager looks up the
    // address without dereferencing it.
    CNetConnection* never = reinterpret_cast<CNetConnection*>(&owner);
    for (CNetConnection* c : {destroyed, never}) {
        char buffer[4];
        EXPECT_FALSE(net.HasConnection(c));
        // -2 is the answer of the calls that act; the two size queries give 0, and CloseConnection
        // simply returns.
        EXPECT_EQ(-2, net.DestroyConnection(c));
        EXPECT_EQ(-2, net.OpenConnection(c, NetTestOwner::To(1)));
        EXPECT_EQ(-2, net.SendData(c, "x", 1));
        EXPECT_EQ(-2, net.ReadData(c, buffer, 4));
        EXPECT_EQ(-2, net.SetKeepAlive(c, 1));
        EXPECT_EQ(0, net.GetBytesAvailable(c));
        EXPECT_EQ(0, net.GetReceiveBufferSize(c));
        net.CloseConnection(c);
    }
}

TEST(NetConnection, LifeOfAnEchoConnection)
{
    ScriptedServer echo(EchoScript());
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    NetEvent connect;
    CNetConnection* c = owner.Connect(NetTestOwner::To(echo.Port()), &connect);
    EXPECT_EQ(reinterpret_cast<intptr_t>(c), connect.connection);
    EXPECT_FALSE(connect.hasValue);
    EXPECT_EQ(0, net.SetKeepAlive(c, 1));
    EXPECT_GT(net.GetReceiveBufferSize(c), 0);

    // TCP keeps no message borders, so the two sends of 6 and 5 bytes may come back in any split;
    // the test waits for the sum of 11.
    ASSERT_EQ(0, net.SendData(c, "hello ", 6));
    ASSERT_EQ(0, net.SendData(c, "world", 5));
    ASSERT_TRUE(owner.WaitReceived(11));
    EXPECT_EQ("hello world", owner.Received());
    NetEvent write = owner.WaitFor("Write", 1000, 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(c), write.connection);
    EXPECT_FALSE(write.hasValue);
    NetEvent receive = owner.WaitFor("Receive");
    EXPECT_GT(receive.value, 0);

    net.CloseConnection(c);
    NetEvent close = owner.WaitFor("Close");
    EXPECT_EQ("Close", close.name);
    EXPECT_FALSE(close.hasValue);
    EXPECT_EQ(0u, owner.Count("wrong sender: Close"));

    // It can be opened again after it was closed.
    ASSERT_EQ(0, net.OpenConnection(c, NetTestOwner::To(echo.Port())));
    EXPECT_EQ("Connect", owner.WaitFor("Connect", 5000, 1).name);
    net.SendData(c, "again", 5);
    // Received still holds the 11 bytes of the first round, and 5 more make 16.
    ASSERT_TRUE(owner.WaitReceived(16));
    EXPECT_EQ(0, net.DestroyConnection(c));
    EXPECT_EQ("Close", owner.WaitFor("Close", 5000, 1).name);
}

TEST(NetConnection, PartialReadsKeepTheRestAtTheFront)
{
    // The client sends nothing here, so the read after the write keeps the script waiting and the
    // socket open. Without it the peer would close, and a Close event would mix into the test.
    ScriptedServer server([](int fd) {
        WriteAll(fd, "0123456789");
        ReadBytes(fd, 1);
    });
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    std::vector<int> results;
    std::string read;
    owner.SetReceiveHandler([&](CNetConnection* c, int) {
        char buffer[64];
        // Of the ten bytes the first read takes 4 and leaves 6; the second asks for 64, gets those
        // 6 and leaves 0. That is the 4, 6, 6, 0 checked below.
        int n = net.ReadData(c, buffer, 4);
        read.append(buffer, static_cast<size_t>(std::max(n, 0)));
        results.push_back(n);
        results.push_back(net.GetBytesAvailable(c));
        n = net.ReadData(c, buffer, sizeof(buffer));
        read.append(buffer, static_cast<size_t>(std::max(n, 0)));
        results.push_back(n);
        results.push_back(net.GetBytesAvailable(c));
    });
    CNetConnection* c = owner.Connect(NetTestOwner::To(server.Port()));
    NetEvent receive = owner.WaitFor("Receive");
    ASSERT_EQ(10, receive.value) << "the bytes came in two segments";
    EXPECT_EQ((std::vector<int>{4, 6, 6, 0}), results);
    EXPECT_EQ("0123456789", read);
    net.DestroyConnection(c);
}

TEST(NetConnection, PeerCloseEndsWithCloseZero)
{
    // The script ends after three bytes, and with it the peer's side. The bytes must still reach
    // the owner, and Close must come once, with value 0.
    ScriptedServer server([](int fd) { WriteAll(fd, "bye"); });
    NetTestOwner owner;
    CNetConnection* c = owner.Connect(NetTestOwner::To(server.Port()));
    NetEvent close = owner.WaitFor("Close");
    ASSERT_EQ("Close", close.name);
    EXPECT_TRUE(close.hasValue);
    EXPECT_EQ(0, close.value);
    EXPECT_EQ("bye", owner.Received());
    EXPECT_EQ(1u, owner.Count("Close"));
    owner.Net().DestroyConnection(c);
}

TEST(NetConnection, MessageLargerThanTheBufferStillArrives)
{
    const std::string frame = Pattern(50000);
    ScriptedServer server([&](int fd) {
        WriteAll(fd, frame);
        ReadBytes(fd, 1);
    });
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    // Like a framed protocol: reads only once the whole frame is there.
    owner.SetReceiveHandler([&](CNetConnection* c, int) {
        // Shorter arrivals are left unread, so the connection has to go on collecting up to 50000
        // bytes and raising Receive. If it stopped while bytes were unread, the wait below would
        // run out.
        if (net.GetBytesAvailable(c) >= static_cast<int>(frame.size())) {
            std::string got(frame.size(), '\0');
            net.ReadData(c, got.data(), static_cast<int>(got.size()));
            owner.AppendReceived(got.data(), got.size());
        }
    });
    CNetConnection* c = owner.Connect(NetTestOwner::To(server.Port()));
    ASSERT_TRUE(owner.WaitReceived(frame.size()));
    EXPECT_TRUE(owner.Received() == frame);
    EXPECT_EQ(0u, owner.Count("Close"));
    net.DestroyConnection(c);
}

TEST(NetConnection, FullBufferPausesReadingWithoutLoss)
{
    // Three times the limit, so two thirds cannot be buffered and have to wait in the sockets or
    // with the sender until there is room.
    const std::string stream = Pattern(3 * CNetWorker::MaxReceiveBuffer);
    ScriptedServer server([&](int fd) {
        WriteAll(fd, stream);
        ReadBytes(fd, 1);
    });
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    owner.SetReceiveHandler([](CNetConnection*, int) {});  // reads later, outside the handler
    CNetConnection* c = owner.Connect(NetTestOwner::To(server.Port()));
    for (int i = 0; i < 500 && net.GetBytesAvailable(c) < CNetWorker::MaxReceiveBuffer; ++i) {
        usleep(10000);
    }
    ASSERT_EQ(CNetWorker::MaxReceiveBuffer, net.GetBytesAvailable(c));
    // Still exactly the limit 200 ms later: the worker has paused, and it neither grows the buffer
    // nor takes the pause for an error.
    usleep(200000);
    EXPECT_EQ(CNetWorker::MaxReceiveBuffer, net.GetBytesAvailable(c));
    EXPECT_EQ(0u, owner.Count("Close"));

    std::string got;
    std::vector<char> chunk(100000);
    for (int i = 0; i < 2000 && got.size() < stream.size(); ++i) {
        // Each read makes room, and the worker has to notice that and go on reading, or the stream
        // stays short.
        int n = net.ReadData(c, chunk.data(), static_cast<int>(chunk.size()));
        if (n == 0) {
            usleep(2000);
        }
        got.append(chunk.data(), static_cast<size_t>(n));
    }
    EXPECT_TRUE(got == stream) << got.size();
    EXPECT_EQ(0u, owner.Count("Close"));
    net.DestroyConnection(c);
}

TEST(NetConnection, CloseDuringTheWaitEndsPromptly)
{
    ScriptedServer silent([](int fd) { ReadBytes(fd, 1); });
    NetTestOwner owner;
    CNetConnection* c = owner.Connect(NetTestOwner::To(silent.Port()));
    usleep(150000);  // the worker is waiting for bytes
    auto start = Clock::now();
    owner.Net().CloseConnection(c);
    // Shows that the close woke the waiting worker and did not just run out its time limit.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CNetConnection::CloseWaitMs));
    NetEvent close = owner.WaitFor("Close");
    EXPECT_EQ("Close", close.name);
    EXPECT_FALSE(close.hasValue);
    owner.Net().DestroyConnection(c);
}

TEST(NetConnection, CloseFromInsideTheReceiveHandler)
{
    ScriptedServer server([](int fd) {
        WriteAll(fd, "data");
        ReadBytes(fd, 1);
    });
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    std::atomic<long long> destroyMs{-1};
    owner.SetReceiveHandler([&](CNetConnection* c, int) {
        // The worker waits for this handler: the close must not wait for it.
        auto start = Clock::now();
        net.DestroyConnection(c);
        destroyMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    });
    CNetConnection* c = owner.Connect(NetTestOwner::To(server.Port()));
    EXPECT_EQ("Close", owner.WaitFor("Close").name);
    EXPECT_FALSE(net.HasConnection(c));
    EXPECT_GE(destroyMs.load(), 0);
    EXPECT_LT(destroyMs.load(), CNetConnection::CloseWaitMs);
}

// The warnings name the connection's owner (the name of its owner queue's
// account, when there is one), the host and the port, in the program's
// language when it has the text.
TEST(NetConnection, ConnectFailuresWarnAndReport)
{
    const int closed = FreePort();
    const std::string port = std::to_string(closed);
    // An empty owner drops the name and its colon from the warning. With translated set, each text
    // becomes # and its id, so the expected warnings show which ids were asked for. #27911001 is
    // text 279 with the error 11001 right behind it: the English text ends in a space, the
    // replacement does not. A host with a space and an empty host fail with the same error as an
    // unknown name.
    struct Case {
        const char16_t* host;
        int port;
        const char16_t* owner;
        bool translated;
        int result;
        std::string warning;
    } cases[] = {
        {u"127.0.0.1", closed, u"", false, WSAECONNREFUSED, "Can't connect to destination host (127.0.0.1:" + port + ")"},
        {u"127.0.0.1", closed, u"10001", true, WSAECONNREFUSED, "10001: #280 (127.0.0.1:" + port + ")"},
        {u"no-such-host.invalid", 80, u"10001", false, WSAHOST_NOT_FOUND,
         "10001: Name resolution error: 11001 (no-such-host.invalid:80)"},
        {u"bad host", 80, u"me@example.org", true, WSAHOST_NOT_FOUND, "me@example.org: #27911001 (bad host:80)"},
        {u"", 80, u"", false, WSAHOST_NOT_FOUND, "Name resolution error: 11001 (:80)"},
    };
    for (const Case& k : cases) {
        NetTestOwner owner;
        if (k.translated)
            owner.Net().SetTextSource([](int id, CJuxString& text) {
                text = CJuxString(("#" + std::to_string(id)).c_str(), 65001);
                return true;
            });
        const int queue = owner.Queue();
        const CJuxString name(k.owner);
        // Answers only for this test's queue, so a warning made with another queue number would
        // lack the name.
        owner.Net().SetOwnerNames([queue, name](int ownerQueue) { return ownerQueue == queue ? name : CJuxString(); });
        NetEvent connect;
        CNetConnection* c = owner.Connect(NetTestOwner::To(k.port, k.host), &connect);
        EXPECT_EQ("Connect", connect.name);
        EXPECT_TRUE(connect.hasValue);
        EXPECT_EQ(k.result, connect.value);
        ASSERT_EQ(1u, owner.Warnings().size());
        EXPECT_EQ(k.warning, owner.Warnings()[0]);
        usleep(50000);
        EXPECT_EQ(0u, owner.Count("Close")) << "no Close after a failed Connect";
        owner.Net().DestroyConnection(c);
    }
}

TEST(NetConnection, DataLinkSuspendedThenLost)
{
    ScriptedServer echo(EchoScript());
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    CNetConnection* c = owner.Connect(NetTestOwner::To(echo.Port()));
    ConnMgrSimulateStatus(CONNMGR_STATUS_SUSPENDED);
    usleep(150000);
    // The data is queued and not refused. No Write has come 300 ms later, and once the status is
    // back at 0 the 4 bytes are sent and echoed.
    net.SendData(c, "held", 4);
    usleep(300000);
    EXPECT_EQ(0u, owner.Count("Write")) << "nothing is sent while the link is suspended";
    ConnMgrSimulateStatus(0);
    ASSERT_TRUE(owner.WaitReceived(4));

    ConnMgrSimulateStatus(CONNMGR_STATUS_CONNECTIONLINKFAILED);
    NetEvent close = owner.WaitFor("Close");
    // Put back before the checks, as a failed ASSERT leaves the test and the status would stay for
    // the next one.
    ConnMgrSimulateStatus(0);
    EXPECT_TRUE(close.hasValue);
    EXPECT_EQ(CONNMGR_STATUS_CONNECTIONLINKFAILED, close.value);
    ASSERT_EQ(1u, owner.Warnings().size());
    EXPECT_EQ("Internet connection error: Connection link disconnected prematurely (127.0.0.1:" +
                  std::to_string(echo.Port()) + ")",
              owner.Warnings()[0]);
    net.DestroyConnection(c);
}

// The connection manager's statuses are told in the program's language: one
// that keeps the data link from coming up (the connection goes on without
// it), and one that ends it under a connection.
TEST(NetConnection, DataLinkStatusesAreToldInTheUsersLanguage)
{
    // Restores the status however the test is left, failed asserts included. Being declared first
    // it is destroyed last, after the owners.
    struct StatusReset {
        ~StatusReset() { ConnMgrSimulateStatus(0); }
    } reset;
    ScriptedServer echo(EchoScript());
    const std::string where = " (127.0.0.1:" + std::to_string(echo.Port()) + ")";
    auto translated = [](int id, CJuxString& text) {
        text = CJuxString(("#" + std::to_string(id)).c_str(), 65001);
        return true;
    };
    {
        NetTestOwner owner;
        owner.Net().SetTextSource(translated);
        // Set before connecting, so the link cannot come up. The connection is made all the same,
        // which Connect without a value shows, and the user gets a warning.
        ConnMgrSimulateStatus(CONNMGR_STATUS_NOPATHTODESTINATION);
        NetEvent connect;
        CNetConnection* c = owner.Connect(NetTestOwner::To(echo.Port()), &connect);
        ConnMgrSimulateStatus(0);
        EXPECT_EQ("Connect", connect.name);
        EXPECT_FALSE(connect.hasValue);
        // 281 is the general text and the second number belongs to the status: 295 for no path
        // here, 300 for failed authentication below.
        EXPECT_EQ(owner.Warnings(), std::vector<std::string>{"#281: #295" + where});
        owner.Net().DestroyConnection(c);
    }
    NetTestOwner owner;
    owner.Net().SetTextSource(translated);
    CNetConnection* c = owner.Connect(NetTestOwner::To(echo.Port()));
    ConnMgrSimulateStatus(CONNMGR_STATUS_AUTHENTICATIONFAILED);
    EXPECT_EQ(CONNMGR_STATUS_AUTHENTICATIONFAILED, owner.WaitFor("Close").value);
    ConnMgrSimulateStatus(0);
    EXPECT_EQ(owner.Warnings(), std::vector<std::string>{"#281: #300" + where});
    owner.Net().DestroyConnection(c);
}

// A keep-alive thread keeps sending and reading while the owner closes and
// reopens the connection: every call sees either a worker or none, never a
// freed one.
TEST(NetConnection, CallsFromAnotherThreadDuringReconnects)
{
    ScriptedServer echo(EchoScript());
    NetTestOwner owner;
    CNetworkManager& net = owner.Net();
    CNetConnection* c = owner.Connect(NetTestOwner::To(echo.Port()));
    std::atomic<bool> done{false};
    std::thread keepAlive([&] {
        char buffer[64];
        while (!done.load()) {
            // The results are not checked, since they depend on whether the connection is open at
            // that moment; what counts is that the calls return.
            net.SendData(c, "ping", 4);
            net.ReadData(c, buffer, sizeof buffer);
            net.GetBytesAvailable(c);
            net.SetKeepAlive(c, 1);
            net.GetReceiveBufferSize(c);
        }
    });
    for (int round = 0; round < 20; ++round) {
        net.CloseConnection(c);
        ASSERT_EQ(0, net.OpenConnection(c, NetTestOwner::To(echo.Port())));
    }
    done = true;
    // The thread uses net and c by reference, so it is joined before c is destroyed.
    keepAlive.join();
    // The last open still works.
    size_t before = owner.Received().size();
    ASSERT_EQ(0, net.SendData(c, "last", 4));
    EXPECT_TRUE(owner.WaitReceived(before + 4));
    EXPECT_EQ(0, net.DestroyConnection(c));
}
