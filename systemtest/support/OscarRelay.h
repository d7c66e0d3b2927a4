// Makes the scripted OSCAR server carry messages between the accounts that
// are logged in to it: a channel-1 message (04/06) from one account to
// another arrives at the other as 04/07 with the same message block, and
// each account can be told that another one is online.
//
// Threads: a worker watches the server's recorded frames.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "CScriptedOscarServer.h"

class OscarRelay {
public:
    explicit OscarRelay(CScriptedOscarServer& server);
    ~OscarRelay();
    OscarRelay(const OscarRelay&) = delete;
    OscarRelay& operator=(const OscarRelay&) = delete;

    // Tells `to` that `who` is online (status word 0).
    void ShowOnline(const std::string& to, const std::string& who);
    int Relayed() const { return m_relayed.load(); }

    // The 04/07 that carries a sent 04/06 body from `sender`; false when the
    // body is not a channel-1 message. *recipient gets its addressee.
    static bool Forward(const OscarServerFrames::Bytes& sent, const std::string& sender, std::string* recipient,
                        OscarServerFrames::Bytes* incoming);

private:
    void Run();

    CScriptedOscarServer& m_server;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_relayed{0};
    std::thread m_thread;
};
