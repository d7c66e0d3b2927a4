// A Vup account against the scripted OSCAR server: the login byte by byte,
// login errors and sign-offs, pauses, keep-alive, reconnects and offline
// messages, on a clock the test moves.
#include "NetTestPeers.h"
#include "VupSessionFixture.h"

// Checks the whole exchange over two connections: the first for the password, the second for the
// session. Frames of channel 2 are named by family and subtype in hex, the others by their channel
// alone.
TEST_F(VupSession, LogsInFrameByFrameAndComesOnline)
{
    GoOnline();
    // GoOnline returns at the status report, which does not tell how many frames the server has
    // read by then. The second 15/02 is the last frame compared below, so waiting for it makes the
    // lists complete.
    ASSERT_TRUE(server->WaitForFrame("15/02", 2));
    EXPECT_EQ(NamesOf(1), (Names{"1", "17/06", "17/02"}));
    EXPECT_EQ(NamesOf(2), (Names{"1", "01/17", "01/06", "01/08", "13/02", "02/02", "03/02", "04/04", "09/02", "13/04",
                                 "02/04", "02/04", "04/02", "04/02", "04/02", "01/1E", "01/02", "13/07", "01/11",
                                 "15/02", "13/08", "15/02"}));
    const auto frames = server->Frames();
    // One account-wide sequence, each frame the previous plus one.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].sequence, static_cast<uint16_t>(frames[i - 1].sequence + 1)) << frames[i].Name();
    EXPECT_EQ(frames[0].data, (OscarServerFrames::Bytes{0, 0, 0, 1}));
    for (const auto& frame : frames) {
        if (frame.Name() == "13/02") {
            EXPECT_EQ(frame.data.size(), 16u);
            EXPECT_EQ(frame.RequestId(), 2u);
        }
        if (frame.Name() == "01/11") {
            EXPECT_EQ(frame.data.size(), 14u);
        }
    }
    // Offline messages asked for (0x3C), then deleted after their end (0x3E),
    // with the owner number little-endian.
    const auto& ask = frames[frames.size() - 3];
    // The session ends with 15/02, 13/08, 15/02, so the third frame from the end is the request
    // and the last one is the deletion.
    const auto& done = frames.back();
    ASSERT_EQ(ask.data.size(), 24u);
    EXPECT_EQ(ask.data[20], 0x3C);
    EXPECT_EQ(done.data[20], 0x3E);
    // 10001 is 0x2711, so the bytes are 0x11, 0x27, 0x00: 17 + 39 * 256 = 10001.
    EXPECT_EQ(ask.data[16] | ask.data[17] << 8 | ask.data[18] << 16, 10001);
    EXPECT_EQ(manager->Events(), (Names{"Status changed 1", "Status changed 2"}));
}

// The server still knows "secret", so only the account's side of the login is changed. A refusal
// for the password must be final, as a retry would fail the same way.
TEST_F(VupSession, WrongPasswordIsRefusedWithoutReconnect)
{
    CVupAccountSettings(settings, kAccount).SetPassword(Text("wrong"));
    SetStatus(11);
    ASSERT_TRUE(manager->WaitFor("Warning Mismatch UIN or password, re-enter"));
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    // No reconnect: nothing sleeps, nothing connects again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pause before this gives a mistaken reconnect time to start its sleep. Only then would
    // moving the clock wake it and show up as a second accepted connection.
    clock.Advance(VupAccount::ReconnectDelayMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->Accepted(), 1);
    // Raw gives an empty vector for a key that was never written: a refused password does not move
    // on to another server.
    EXPECT_EQ(settings.Raw(kAccount, "Last server index"), std::vector<BYTE>{});
}

// A rate limit is a login error that is worth a retry, so the account steps to the next server
// index and waits on the clock before it connects again.
TEST_F(VupSession, RateLimitGoesOfflineAndRetriesTheNextServerTenSecondsLater)
{
    CScriptedOscarServer::Account limited;
    limited.password = "secret";
    limited.loginError = 0x18;
    server->SetAccount("10001", limited);
    // Starts from the last index, so that the step to the next server has to wrap to 0. The login
    // timeout test covers the plain step from 0 to 1.
    settings.SetByte(kAccount, Text("Last server index"), 7);
    SetStatus(2);
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    EXPECT_TRUE(manager->WaitFor("Warning Rate limit exceeded (reservation). Please try to reconnect in a few minutes"));
    EXPECT_EQ(settings.Raw(kAccount, "Last server index"), std::vector<BYTE>{0}) << "7 wraps to the first server";
    EXPECT_EQ(server->Accepted(), 1);

    // The server's answer is changed while the account still waits, so the retry meets a login
    // that succeeds.
    CScriptedOscarServer::Account fine;
    fine.password = "secret";
    server->SetAccount("10001", fine);
    // Stops one millisecond short. The sleep ends when the clock reaches its due time, so the
    // single millisecond added below is what must start the retry.
    AdvanceReconnect(VupAccount::ReconnectDelayMs - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server->Accepted(), 1) << "not before ten seconds";
    clock.Advance(1);
    EXPECT_TRUE(manager->WaitFor("Status changed 2"));
}

// Compares two sign-offs: one that must leave the account offline, and one after which it must
// come back by itself.
TEST_F(VupSession, SignOffWhileOnline)
{
    GoOnline();
    // Another login elsewhere: a reason, no reconnect.
    server->Push(true, 4, OscarServerFrames::SignOff(0, 1));
    ASSERT_TRUE(manager->WaitFor("Warning Your account used on another computer"));
    EXPECT_EQ(account->GetStatus(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The count takes in sleeps of any length, so the keep-alive's must have ended as well as no
    // reconnect's having begun.
    EXPECT_EQ(clock.Sleepers(), 0) << "nothing waits to reconnect";

    // A rate-limit sign-off after being online keeps the server.
    GoOnline();
    // Taken before the sign-off, because a full login makes two connections, one for the login and
    // one for the service. One reconnect therefore raises the count by exactly 2.
    const int accepted = server->Accepted();
    server->Push(true, 4, OscarServerFrames::SignOff(0x1D, 0));
    ASSERT_TRUE(WaitUntil([&] { return account->GetStatus() == 0; }));
    AdvanceReconnect();
    ASSERT_TRUE(WaitUntil([&] { return server->Accepted() == accepted + 2 && account->GetStatus() == 2; }));
    // Still unwritten, in contrast to the rate limit met during login, which stores the next
    // index.
    EXPECT_EQ(settings.Raw(kAccount, "Last server index"), std::vector<BYTE>{});
}

TEST_F(VupSession, ServerPauseWarnsAndReconnects)
{
    GoOnline();
    // Drops the lines of the first login, so the last wait can be met only by the status of the
    // reconnect.
    manager->Clear();
    server->Push(true, 2, OscarServerFrames::ServerPause());
    ASSERT_TRUE(manager->WaitFor("Warning Server pause"));
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    AdvanceReconnect();
    EXPECT_TRUE(manager->WaitFor("Status changed 2"));
}

TEST_F(VupSession, ChoosingOfflineCancelsAPendingReconnect)
{
    GoOnline();
    server->Drop(true);
    ASSERT_TRUE(WaitUntil([&] { return account->GetStatus() == 0; }));
    // Exactly one sleeper means that the keep-alive has left its sleep and only the reconnect
    // waits. With both still counted, the check after SetStatus(0) would not be about the
    // reconnect alone.
    ASSERT_TRUE(WaitUntil([&] { return clock.Sleepers() == 1; }));
    const int accepted = server->Accepted();
    SetStatus(0);
    // Read with no wait in between: the sleep must already be over when the request for offline
    // returns.
    EXPECT_EQ(clock.Sleepers(), 0);
    // Had the reconnect survived, this would make it due, and the real pause after it leaves time
    // for its connection to arrive.
    clock.Advance(VupAccount::ReconnectDelayMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->Accepted(), accepted);
}

TEST_F(VupSession, KeepAliveEveryTwoMinutes)
{
    GoOnline();
    ASSERT_TRUE(server->WaitForFrame("15/02", 2));
    Advance(VupAccount::KeepAlivePeriodMs - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A timeout of 0 only looks at the frames already there; the pause above gave a frame sent too
    // early the time to arrive.
    EXPECT_FALSE(server->WaitForFrame("5", 1, 0));
    clock.Advance(1);
    ASSERT_TRUE(server->WaitForFrame("5", 1));
    Advance(VupAccount::KeepAlivePeriodMs);
    ASSERT_TRUE(server->WaitForFrame("5", 2));
    const auto frames = server->Frames();
    // A keep-alive is a bare frame of channel 5 without data, yet it uses up a sequence number
    // like the others.
    EXPECT_TRUE(frames.back().data.empty());
    EXPECT_EQ(frames.back().sequence, static_cast<uint16_t>(frames[frames.size() - 2].sequence + 1));
}

TEST_F(VupSession, OfflineMessagesKeepTheirDateAndPassTheScreening)
{
    CScriptedOscarServer::Account withMessages;
    withMessages.password = "secret";
    // Each entry holds the sender, year, month, day, hour, minute and text. Two come from one
    // sender to test that the contact is reused, and the third has no text.
    withMessages.offline = {{20002, 2024, 3, 5, 14, 30, "hello there"}, {20002, 2024, 3, 5, 14, 31, "again"},
                            {30003, 2024, 3, 6, 9, 0, ""}};
    server->SetAccount("10001", withMessages);
    GoOnline();
    ASSERT_TRUE(server->WaitForFrame("15/02", 2));
    ASSERT_TRUE(WaitUntil([&] { return messages->Messages().size() >= 2; }));
    // The wait above ends at two messages. This pause lets a third one turn up, so that the exact
    // count means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(messages->Messages().size(), 2u) << "the empty one is dropped";
    const auto got = messages->Messages();
    EXPECT_EQ(Utf8(got[0].text), "hello there");
    EXPECT_EQ(Utf8(got[1].text), "again");
    EXPECT_EQ(got[0].kind, 1);
    EXPECT_EQ(got[0].time.GetUnixTime(), 1709649000u);  // 2024-03-05 14:30 UTC
    EXPECT_EQ(got[1].contact, got[0].contact) << "the stranger's second message finds the same contact";
    CJuxString name;
    // The contact made for the sender carries the sender's number as its account name.
    EXPECT_TRUE(list->GetString(got[0].contact, Text("Account name"), name));
    EXPECT_EQ(Utf8(name), "20002");
    EXPECT_FALSE(list->IsNotInList(got[0].contact));
}

TEST_F(VupSession, StrangersAreDroppedWhenOnlyTheListMayWrite)
{
    list->SetAcceptOnlyFromList(true);
    CScriptedOscarServer::Account withMessages;
    withMessages.password = "secret";
    withMessages.offline = {{20002, 2024, 3, 5, 14, 30, "spam"}};
    server->SetAccount("10001", withMessages);
    GoOnline();
    // The second 15/02 follows the end of the offline messages, so by then the server has
    // delivered them and the empty list below is not just an early look.
    ASSERT_TRUE(server->WaitForFrame("15/02", 2)) << "the end of the offline messages is still answered"
                                                  << ::testing::PrintToString(server->FrameNames());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(messages->Messages().empty());
}

TEST_F(VupSession, ALateCloseOfTheLoginConnectionDoesNotEndTheSession)
{
    // The server closes the login connection right after its redirect; the
    // session on the service connection carries on.
    GoOnline();
    // Real time, not the fake clock: the close comes through a real socket and needs a moment to
    // reach the account.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(account->GetStatus(), 2);
    EXPECT_EQ(manager->Events(), (Names{"Status changed 1", "Status changed 2"}));
}

TEST_F(VupSession, OnlyAReportedEndOfTheConnectionEndsTheSession)
{
    GoOnline();
    manager->Clear();
    // Posts the event that the network service would send, with the address of the latest
    // connection as an integer. The second argument carries the difference under test: null or a
    // value.
    auto close = [&](CEventArg* value) {
        services->PostEvent(account->GetQueueId(), NetworkServiceGuid, CJuxString(u"Close"),
                            new CEventArgInt(reinterpret_cast<intptr_t>(network->Last())), value, false);
    };
    // The report of the account's own close (no value) can come after a new
    // connection took the closed one's address: it must not end that session.
    close(nullptr);
    Request(Protocols::Events::GetStatus);  // the report was handled before this
    EXPECT_EQ(account->GetStatus(), 2);
    EXPECT_TRUE(manager->Events().empty());
    // The peer's close (value 0) ends it.
    close(new CEventArgInt(0));
    EXPECT_TRUE(manager->WaitFor("Status changed 0"));
}

TEST_F(VupSession, ServiceConnectionClosedBeforeItsHelloEndsOfflineWithAWarning)
{
    server->HoldHelloFrom(2);  // the service connection is never greeted
    SetStatus(2);
    // The second accepted connection is the service connection. Dropping it any sooner would find
    // nothing to close.
    ASSERT_TRUE(WaitUntil([&] { return server->Accepted() == 2; }));
    server->DropNumber(2);
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    EXPECT_TRUE(manager->WaitFor("Warning 10001: Socket connect error (127.0.0.1:" + std::to_string(server->Port()) + ")"))
        << ::testing::PrintToString(manager->Events());
}

TEST_F(VupSession, ALoginWithoutAnswerIsGivenUpAfterThirtySeconds)
{
    // The server still records the 17/06 but does not answer it, so the login hangs with its
    // connection open and only the account's own timeout can end it.
    server->Mute("17/06", true);
    SetStatus(2);
    ASSERT_TRUE(server->WaitForFrame("17/06"));
    Advance(VupAccount::LoginTimeoutMs - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Status 1 is the connecting state: one millisecond before the limit the login must still be
    // running.
    EXPECT_EQ(account->GetStatus(), 1);
    clock.Advance(1);
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    EXPECT_TRUE(manager->WaitFor("Warning 10001: Socket connect error (127.0.0.1:" + std::to_string(server->Port()) + ")"))
        << ::testing::PrintToString(manager->Events());
    // The index was unset and counts as 0, so the step gives 1.
    EXPECT_EQ(settings.Raw(kAccount, "Last server index"), std::vector<BYTE>{1}) << "the next login tries the next server";
}

TEST_F(VupSession, BytesThatAreNotFramesEndTheSessionAndReconnect)
{
    GoOnline();
    // An OSCAR frame starts with the byte 0x2A. 'H' is 0x48, so the first byte already shows that
    // the stream can't be split into frames.
    server->PushRaw(true, {'H', 'T', 'T', 'P', '/', '1', '.', '1'});
    ASSERT_TRUE(WaitUntil([&] { return account->GetStatus() == 0; }));
    AdvanceReconnect();
    // Asks the account and not the recorder, which still holds the "Status changed 2" of the first
    // login.
    EXPECT_TRUE(WaitUntil([&] { return account->GetStatus() == 2; }));
}

// The empty name must be caught before a socket is opened, hence the check that the server
// accepted nothing.
TEST_F(VupSession, MissingAccountDataIsReported)
{
    settings.SetString(kAccount, Text("Account name"), CJuxString());
    SetStatus(2);
    EXPECT_TRUE(manager->WaitFor("Warning Please enter account data"));
    EXPECT_EQ(account->GetStatus(), 0);
    EXPECT_EQ(server->Accepted(), 0);
}


// The network service's warning says where the account could not connect
// (whose account it is comes from the program's protocols manager, which
// this fixture has not).
TEST_F(VupSession, AConnectionThatFailsIsReportedWithTheHostAndPort)
{
    // The handler may run on another thread than the test, so the list is guarded both when it is
    // filled and when it is compared.
    std::mutex lock;
    std::vector<std::string> warnings;
    network->SetWarningHandler([&](const CJuxString& text) {
        std::lock_guard<std::mutex> guard(lock);
        warnings.push_back(Utf8(text));
    });
    // A port on which nothing listens makes the connection fail at once, without a timeout.
    const int port = jux::nettest::FreePort();
    ASSERT_NE(port, 0);
    settings.SetWord(kAccount, Text("Server port"), static_cast<WORD>(port));
    SetStatus(2);
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    std::lock_guard<std::mutex> guard(lock);
    // Comparing the whole list also proves that the failure is reported once and not repeated.
    EXPECT_EQ(warnings, (Names{"Can't connect to destination host (127.0.0.1:" + std::to_string(port) + ")"}));
}
