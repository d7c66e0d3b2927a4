// A scripted OSCAR server for tests, on 127.0.0.1 at a free port. One port
// plays both the login server and the service server: a connection whose
// first frame is the bare hello (value 1) is a login connection, one whose
// first frame carries a cookie is a service connection.
//
// It answers the client's frames in order as the login and start-up
// exchange goes, records every frame it receives, and lets the test push
// frames to a connection (a sign-off, a pause, messages) or drop it. What it
// answers is set beforehand through the setters.
//
// Once told to (SetRelaying), it relays between the accounts' service
// sessions as a network would:
// messages (04/06 in, 04/07 out) and client responses (04/0B), authorization
// requests and answers (13/18 -> 13/19, 13/1A -> 13/1B), and presence: a
// status set with 01/1E, with the capabilities of 02/04 and the connection
// block, goes to every other session as 03/0B (03/0C while invisible or once
// the session ends); a session that says it is ready (01/02) learns who else
// is online.
//
// Threads: one worker runs every connection with poll(); the test's calls
// are queued to it and the recorded frames are read under a lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OscarServerFrames.h"
#include "OscarServerSearch.h"

class CScriptedOscarServer {
public:
    // One frame the client sent.
    struct Frame {
        int connection = 0;  // 1, 2, ... in order of acceptance
        bool service = false;
        std::string account;  // the connection's account, once known
        uint8_t channel = 0;
        uint16_t sequence = 0;
        OscarServerFrames::Bytes data;  // after the FLAP header
        // "1", "4", "5", or "FF/SS" (hex) for a SNAC.
        std::string Name() const;
        uint16_t Family() const;
        uint16_t Subtype() const;
        uint32_t RequestId() const;
    };

    // One account the server knows: its password and what it answers.
    struct Account {
        std::string password;
        // Users found by the meta searches, by number.
        std::map<uint32_t, OscarServerFrames::FoundUser> directory;
        uint16_t loginError = 0;  // answer the MD5 login with this error
        std::vector<OscarServerFrames::ListItem> list;
        size_t listPackets = 1;   // the list split in this many 13/06
        std::vector<OscarServerFrames::OfflineMessage> offline;
        bool reportStatus = true; // answer 01/1E with 01/0F
        // Results of the list edits (13/08, 13/09, 13/0A) other than the
        // privacy item's, in order; success after the last.
        std::vector<uint16_t> editResults;
        // Details of numbers, answered to full-details requests (15/02).
        std::map<uint32_t, OscarServerFrames::UserDetails> details;
    };

    CScriptedOscarServer();
    ~CScriptedOscarServer();
    CScriptedOscarServer(const CScriptedOscarServer&) = delete;
    CScriptedOscarServer& operator=(const CScriptedOscarServer&) = delete;

    bool IsListening() const { return m_port != 0; }
    int Port() const { return m_port; }

    void SetAccount(const std::string& name, const Account& account);
    // Messages, presence and authorization carried between sessions.
    void SetRelaying(bool on);
    // Forgets the frames, the connections' count and the accounts' state.
    void Reset();

    std::vector<Frame> Frames();
    std::vector<std::string> FrameNames();
    int Accepted();
    // Connections the server still holds open.
    int OpenConnections();
    // Waits until the predicate holds over the recorded frames.
    bool WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, int ms = 5000);
    // Waits until a frame of that name was received count times.
    bool WaitForFrame(const std::string& name, size_t count = 1, int ms = 5000);

    // To the newest connection of that kind (service when true).
    void Push(bool service, uint8_t channel, const OscarServerFrames::Bytes& data);
    // To the newest service connection of that account.
    void PushTo(const std::string& account, uint8_t channel, const OscarServerFrames::Bytes& data);
    // Bytes as they stand, not framed.
    void PushRaw(bool service, const OscarServerFrames::Bytes& bytes);
    void Drop(bool service);
    // Closes the connection of that number (1 is the first accepted).
    void DropNumber(int number);
    // Connections of that number and later get no hello (0: all get one).
    void HoldHelloFrom(int number);
    // Holds back what the server would answer to a frame of that name.
    void Mute(const std::string& name, bool mute);

private:
    struct Connection;

    void Run();
    void Accept();
    bool ReadFrom(Connection& c);
    void Handle(Connection& c, const Frame& frame);
    void HandleLogin(Connection& c, const Frame& frame);
    void HandleService(Connection& c, const Frame& frame);
    void Send(Connection& c, uint8_t channel, const OscarServerFrames::Bytes& data);
    void Write(Connection& c, const OscarServerFrames::Bytes& bytes);
    void Close(Connection& c);
    Connection* Newest(bool service);
    Connection* Session(const std::string& account);
    // Presence and relaying between sessions.
    void SetPresence(Connection& c, const Frame& frame);
    OscarServerFrames::Bytes Presence(const Connection& c) const;
    void Broadcast(const Connection& from);
    void Relay(Connection& from, const Frame& frame);
    void RunCommands();

    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    bool m_stop = false;  // under m_lock

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    std::map<std::string, Account> m_accounts;
    std::vector<std::function<void()>> m_commands;
    std::map<std::string, bool> m_muted;
    int m_accepted = 0;
    int m_holdHelloFrom = 0;
    int m_open = 0;
    bool m_relaying = false;

    // Worker thread only.
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::map<std::string, std::string> m_cookies;  // cookie -> account name
    std::map<std::string, size_t> m_editsAnswered;  // account -> edits answered
};
