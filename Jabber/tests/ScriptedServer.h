// A scripted XMPP peer on 127.0.0.1: the test reads what the client sent and
// answers with exact bytes, so the client's bytes can be checked exactly.
#pragma once

#include <string>

class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return m_port; }
    bool Accept(int timeoutMs = 10000);
    // Reads until the received bytes hold the needle; gives everything up to
    // and including it (the rest stays for the next read), or what came
    // before the time ran out or the peer closed.
    std::string ReadUntil(const std::string& needle, int timeoutMs = 10000);
    void Send(const std::string& bytes);
    // True when the client closed its end within the time.
    bool WaitForClose(int timeoutMs = 10000);
    void Close();

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    std::string m_pending;
};
