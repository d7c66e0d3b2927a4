/*
 * Answers HTTPS requests by running a TLS session as the script of a ScriptedServer. On the
 * connection's thread, Serve does the handshake, reads up to the blank line, waits the delay, runs
 * the optional hold, records the request and then replies. The lock guards the request, the count
 * and the hold, which the test's thread also uses.
 */
#include "TlsHttpServer.h"

#include <openssl/ssl.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace jux::nettest {

TlsHttpServer::TlsHttpServer(const std::string& certFile, const std::string& keyFile, std::string body, int delayMs)
    : m_body(std::move(body)), m_delayMs(delayMs)
{
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    m_ctx = SSL_CTX_new(TLS_server_method());
    // If the certificate or key does not load, the context becomes null; the server still accepts
    // connections, but Serve returns at once and they are closed without a handshake.
    if (m_ctx != nullptr && (SSL_CTX_use_certificate_chain_file(m_ctx, certFile.c_str()) != 1 ||
                             SSL_CTX_use_PrivateKey_file(m_ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)) {
        SSL_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
    m_server = std::make_unique<ScriptedServer>([this](int fd) { Serve(fd); });
}

TlsHttpServer::~TlsHttpServer()
{
    m_server.reset();  // joins the connections first
    // Safe to free only now, since Serve uses the context; a null one is ignored.
    SSL_CTX_free(m_ctx);
}

int TlsHttpServer::Answered() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_answered;
}

std::string TlsHttpServer::LastRequest() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_request;
}

void TlsHttpServer::SetBeforeAnswer(std::function<void()> hold)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_beforeAnswer = std::move(hold);
}

void TlsHttpServer::Serve(int fd)
{
    if (m_ctx == nullptr) {
        return;
    }
    SSL* ssl = SSL_new(m_ctx);
    // SSL_free does not close a descriptor set this way; ScriptedServer closes it after the
    // script.
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            int got = SSL_read(ssl, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        if (request.find("\r\n\r\n") == std::string::npos) {
            SSL_free(ssl);
            return;  // the client gave up after the handshake
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        std::function<void()> hold;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Copied so that it runs without the lock. A hold may then block, or call Answered,
            // without a deadlock.
            hold = m_beforeAnswer;
        }
        if (hold) {
            hold();
        }
        {
            // Counted before the client can read the answer and look.
            std::lock_guard<std::mutex> guard(m_lock);
            m_request = request;
            ++m_answered;
        }
        std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

}  // namespace jux::nettest
