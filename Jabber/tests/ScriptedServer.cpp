/*
 * Runs a one-client TCP server on the loopback interface for tests. The constructor listens,
 * Accept takes a connection, and ReadUntil, Send and WaitForClose then work on it. Received bytes
 * gather in one buffer shared by ReadUntil and WaitForClose, so what arrives while waiting for the
 * close can still be read afterwards.
 */
#include "ScriptedServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>

// The port in the address stays zero, so bind picks a free one and getsockname reads it back;
// m_port remains 0 when a step fails.
ScriptedServer::ScriptedServer()
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listen, 4) == 0 &&
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

ScriptedServer::~ScriptedServer()
{
    Close();
    if (m_listen >= 0)
        close(m_listen);
}

bool ScriptedServer::Accept(int timeoutMs)
{
    pollfd wait{m_listen, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) != 1)
        return false;
    // The old client is dropped only once a new one is waiting, so a timeout leaves its connection
    // and buffer as they were.
    Close();
    m_client = accept(m_listen, nullptr, nullptr);
    m_pending.clear();
    return m_client >= 0;
}

std::string ScriptedServer::ReadUntil(const std::string& needle, int timeoutMs)
{
    // The deadline is fixed once, so a peer that trickles bytes cannot extend the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered bytes are searched before any wait: with "abcd" held, the needle "b" returns
        // "ab" at once and leaves "cd".
        size_t at = m_pending.find(needle);
        if (at != std::string::npos) {
            std::string taken = m_pending.substr(0, at + needle.size());
            m_pending.erase(0, at + needle.size());
            return taken;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd wait{m_client, POLLIN, 0};
        if (left <= 0 || m_client < 0 || poll(&wait, 1, left) != 1)
            break;
        char buffer[4096];
        ssize_t n = recv(m_client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        m_pending.append(buffer, static_cast<size_t>(n));
    }
    return std::exchange(m_pending, std::string());
}

void ScriptedServer::Send(const std::string& bytes)
{
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
    // which would end the test process.
    if (m_client >= 0)
        send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool ScriptedServer::WaitForClose(int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_client >= 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd wait{m_client, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, left) != 1)
            return false;
        char buffer[4096];
        ssize_t n = recv(m_client, buffer, sizeof buffer, 0);
        // A receive error, such as a connection reset, counts as closed too.
        if (n <= 0)
            return true;
        m_pending.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void ScriptedServer::Close()
{
    if (m_client >= 0) {
        close(m_client);
        m_client = -1;
    }
}
