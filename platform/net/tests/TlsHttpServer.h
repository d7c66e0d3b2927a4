// A one-answer HTTPS server on 127.0.0.1 with a certificate and key from
// files: every request gets the same body; the last request text is kept.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "NetTestPeers.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace jux::nettest {

class TlsHttpServer {
public:
    // delayMs: how long each answer waits after the request.
    TlsHttpServer(const std::string& certFile, const std::string& keyFile, std::string body, int delayMs = 0);
    ~TlsHttpServer();
    int Port() const { return m_server->Port(); }
    // Requests received and answered.
    int Answered() const;
    std::string LastRequest() const;
    // Runs on the connection's thread when a request is in, before the answer.
    void SetBeforeAnswer(std::function<void()> hold);

private:
    void Serve(int fd);

    SSL_CTX* m_ctx = nullptr;
    std::string m_body;
    int m_delayMs = 0;
    mutable std::mutex m_lock;
    std::string m_request;
    std::function<void()> m_beforeAnswer;
    int m_answered = 0;
    std::unique_ptr<ScriptedServer> m_server;
};

}  // namespace jux::nettest
