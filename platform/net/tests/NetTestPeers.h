// Real peers for the network tests, all on 127.0.0.1 with free ports: a
// temporary folder, child processes, a test certificate authority, scripted
// one-shot servers and a small HTTP server.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jux::nettest {

int FreePort();
bool WaitForPort(int port, int timeoutMs = 5000);
bool HasProgram(const std::string& path);

// A folder removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

// A child process, ended (SIGTERM, then SIGKILL) and reaped at the end.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv, const std::string& logFile = "/dev/null");
    ~Process();
    bool Running() const { return m_pid > 0; }

private:
    int m_pid = -1;
};

// A certificate authority made with the openssl program, and certificates
// it signs for one DNS name.
class TestCa {
public:
    explicit TestCa(const TempDir& dir, const std::string& name = "ca");
    bool Ok() const { return m_ok; }
    const std::string& CertFile() const { return m_cert; }
    // Writes <prefix>.pem and <prefix>.key for dnsName; false on failure.
    bool Issue(const std::string& prefix, const std::string& dnsName) const;

private:
    const TempDir& m_dir;
    std::string m_name;
    std::string m_cert;
    std::string m_key;
    bool m_ok = false;
};

// Accepts connections on a free port and runs the script with each
// connected descriptor on its own thread; the descriptor is closed after.
class ScriptedServer {
public:
    using Script = std::function<void(int fd)>;
    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    int Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }

private:
    void Run();

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
    std::vector<std::thread> m_workers;
};

// Bytes a server script saw, handed safely to the test's thread.
class Captured {
public:
    void Set(std::string bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bytes = std::move(bytes);
    }
    std::string Get() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bytes;
    }

private:
    mutable std::mutex m_lock;
    std::string m_bytes;
};

// Reads until the text ends with the marker or the peer closes; the text read.
std::string ReadUntil(int fd, const std::string& marker, size_t limit = 65536);
// Reads exactly n bytes unless the peer closes first.
std::string ReadBytes(int fd, size_t n);
bool WriteAll(int fd, const std::string& bytes);

// An echo server: every byte that arrives is sent back.
ScriptedServer::Script EchoScript();

// A one-request HTTP server answering with the given body (or closing
// without an answer when the body is null); keeps the last request text.
class HttpServer {
public:
    explicit HttpServer(const char* body);
    int Port() const { return m_server.Port(); }
    std::string LastRequest() const;
    int Requests() const { return m_server.Accepted(); }

private:
    std::string m_body;
    bool m_answer;
    mutable std::mutex m_lock;
    std::string m_request;
    ScriptedServer m_server;
};

}  // namespace jux::nettest
